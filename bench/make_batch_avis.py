#!/usr/bin/env python3
"""Writes the 1,000 small AVI files of the checker's batch benchmarks into the
given folder: the headers that common tools write (RIFF "AVI ", LIST "hdrl"
with "avih" and one LIST "strl" per stream, then LIST "movi" of 4 KiB),
differing as a folder's films do in codec, picture size, running time and
sound, as bench/check_batch_bench makes them in its own run.
    bench/make_batch_avis.py FOLDER [COUNT]"""
import os
import struct
import sys

CODECS = [b"XVID", b"DIVX", b"DX50", b"MJPG", b"H264", b"cvid"]


def chunk(ident, data):
    return ident + struct.pack("<I", len(data)) + data


def strh(kind, handler):
    return chunk(b"strh", (kind + handler).ljust(56, b"\0"))


def avi(codec, width, height, frames, sound):
    streams = 2 if sound else 1
    avih = struct.pack("<10I4I", 40000, 0, 0, 0x10, frames, 0, streams, 0, width, height, 0, 0, 0, 0)
    bih = struct.pack("<IiiHH", 40, width, height, 1, 24) + codec + bytes(20)
    hdrl = chunk(b"avih", avih) + chunk(b"LIST", b"strl" + strh(b"vids", codec) + chunk(b"strf", bih))
    if sound:
        wfx = struct.pack("<HHIIHHH", 85, 2, 44100, 16000, 4, 16, 0)
        hdrl += chunk(b"LIST", b"strl" + strh(b"auds", bytes(4)) + chunk(b"strf", wfx))
    riff = b"AVI " + chunk(b"LIST", b"hdrl" + hdrl) + chunk(b"LIST", b"movi" + bytes(4096))
    return chunk(b"RIFF", riff)


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        data = avi(CODECS[i % len(CODECS)], 160 + 32 * (i % 20), 120 + 24 * (i % 15), 25 * (1 + i % 600), i % 4 != 3)
        with open(os.path.join(folder, "film%04d.avi" % i), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
