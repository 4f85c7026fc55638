#!/usr/bin/env python3
"""Whole-process figures for the container readers on the two-hour films of
bench/make_container_bench_films.sh (and of bench/make_stream_films.sh, the
transport stream, M2TS, WMV, FLV and Ogg films, where they have been made):
klippvy-check on one film next to
`ffprobe -show_streams` and `mediainfo` on it, and klippvy-check (default
-j) on 1,000 such films (hard links to the two) next to mediainfo given all
1,000. The commands run in turn, round after round, so that a machine whose
speed drifts affects all alike; each figure is the median of the rounds.
The films are read from the page cache (each command runs once before the
rounds).

  bench/container_figures.py [--rounds N] [--check build/klippvy-check] [--films DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))


def seconds(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def medians(commands, rounds):
    for command in commands.values():
        seconds(command)
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(seconds(command))
    return {name: statistics.median(t) for name, t in times.items()}


def report(title, figures, ours):
    print(title)
    for name, value in figures.items():
        ratio = "" if name == ours else f"  ({value / figures[ours]:.1f}x klippvy-check)"
        print(f"  {name:<32} {value * 1000:9.1f} ms{ratio}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "klippvy-check"))
    parser.add_argument("--films", default=os.path.join(here, "..", "build", "container-bench-films"))
    args = parser.parse_args()
    for tool in ("ffprobe", "mediainfo"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed for the comparison (apt-get install ffmpeg mediainfo)")
    codecs = os.path.join(here, "..", "data", "Codecs.dat")
    check = [args.check, "--codecs", codecs]
    films = [os.path.join(args.films, n) for n in ("two_hours.mp4", "two_hours.mkv")]
    for film in films:
        if not os.path.exists(film):
            sys.exit(f"no {film}: run bench/make_container_bench_films.sh first")

    streams = [os.path.join(args.films, n) for n in
               ("two_hours.ts", "two_hours.m2ts", "two_hours.wmv", "two_hours.flv", "two_hours.ogv")]
    for film in films + [f for f in streams if os.path.exists(f)]:
        size = os.path.getsize(film) / 1e6
        figures = medians({
            "klippvy-check": check + [film],
            "ffprobe -show_streams": ["ffprobe", "-v", "error", "-show_streams", film],
            "mediainfo": ["mediainfo", film],
        }, args.rounds)
        report(f"{os.path.basename(film)} ({size:.0f} MB), one film, whole process:", figures, "klippvy-check")

    with tempfile.TemporaryDirectory(dir=args.films) as batch:
        names = []
        for i in range(1000):
            name = os.path.join(batch, f"film{i:04}{os.path.splitext(films[i % 2])[1]}")
            os.link(films[i % 2], name)
            names.append(name)
        figures = medians({
            "klippvy-check (default -j)": check + ["-q"] + names,
            "mediainfo": ["mediainfo"] + names,
        }, max(3, args.rounds // 3))
        report("1,000 two-hour films (500 MP4, 500 Matroska), whole process:", figures,
               "klippvy-check (default -j)")


if __name__ == "__main__":
    main()
