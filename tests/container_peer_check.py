#!/usr/bin/env python3
"""Holds klippvy-check's rows of the container fixtures to ffprobe's view of
the same films: picture size, frame rate (the nominal or the average one),
running time within a second, and whether there is sound.

    container_peer_check.py KLIPPVY_CHECK CODECS_DAT FIXTURE...
"""
import json
import subprocess
import sys
from fractions import Fraction


def ffprobe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path],
        check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def rate(text):
    try:
        value = Fraction(text)
    except (ValueError, ZeroDivisionError):
        return None
    return float(value) if value > 0 else None


def main():
    checker, codecs, fixtures = sys.argv[1], sys.argv[2], sys.argv[3:]
    out = subprocess.run([checker, "-j1", "-q", "--json", "--codecs", codecs, *fixtures],
                         capture_output=True, text=True).stdout
    rows = {f["FilNamn"]: f for f in json.loads(out)["files"]}
    faults = []
    for path in fixtures:
        ours = rows[path]
        peer = ffprobe(path)
        video = [s for s in peer["streams"] if s["codec_type"] == "video"
                 and not s.get("disposition", {}).get("attached_pic")]
        audio = [s for s in peer["streams"] if s["codec_type"] == "audio"]

        def fault(what, mine, theirs):
            faults.append(f"{path}: {what}: klippvy-check {mine!r}, ffprobe {theirs!r}")

        if ours["container"] is None:
            fault("container", None, peer["format"]["format_name"])
            continue
        if video:
            v = video[0]
            if (ours["Bredd"], ours["Hojd"]) != (v["width"], v["height"]):
                fault("picture size", (ours["Bredd"], ours["Hojd"]), (v["width"], v["height"]))
            nominal, average = rate(v.get("r_frame_rate", "")), rate(v.get("avg_frame_rate", ""))
            rates = [r for r in (nominal, average) if r]
            # A variable rate's average depends on where the film is taken
            # to end (ffprobe leaves out the last frame's duration): 10 %.
            variable = nominal and average and abs(nominal - average) > 0.005 * average
            close = (lambda r: abs((ours["Fps"] or 0) - r) <= (0.1 if variable else 0.005) * r)
            if rates and not any(close(r) for r in ([average] if variable else rates)):
                fault("frame rate", ours["Fps"], rates)
        elif ours["Bredd"] is not None:
            fault("picture size", (ours["Bredd"], ours["Hojd"]), None)
        # The film's running time, or the video stream's own where the two
        # differ (a stream that ffprobe finds to start hours late).
        durations = [float(d) for d in (peer["format"].get("duration"),
                                        video[0].get("duration") if video else None) if d is not None]
        if durations and not any(abs((ours["duration"] or 0) - d) <= 1.0 for d in durations):
            fault("running time", ours["duration"], durations)
        if (ours["Rad"][6] == "Ja") != bool(audio):
            fault("sound", ours["Rad"][6], len(audio))
        if (ours["AntalLjud"] or 0) != len(audio):
            fault("audio tracks", ours["AntalLjud"], len(audio))
    for f in faults:
        print(f)
    print(f"{len(fixtures)} films compared, {len(faults)} differences")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
