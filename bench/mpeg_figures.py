#!/usr/bin/env python3
"""Whole-process figures for the MPEG scan of the films that
bench/make_bench_films.sh makes: klippvy-check on each film, next to a plain
read of it in 1 MiB pieces (dd) and to ffprobe counting its packets. The
commands run in turn, round after round, so that a machine whose speed
drifts affects all alike; each figure is the median of the rounds.

  bench/mpeg_figures.py [--rounds N] [--check build/klippvy-check] [FILM...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))


def seconds(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "klippvy-check"))
    parser.add_argument("films", nargs="*")
    args = parser.parse_args()
    films = args.films
    if not films:
        directory = os.path.join(here, "..", "build", "bench-films")
        films = sorted(os.path.join(directory, f) for f in os.listdir(directory) if not f.endswith(".part"))
    ffprobe = shutil.which("ffprobe")

    print(f"{'film':<12} {'MB':>6} {'check s':>8} {'GB/s':>6} {'dd s':>7} {'check/dd':>9} {'ffprobe s':>10} {'x ffprobe':>10}")
    for film in films:
        size = os.path.getsize(film)
        commands = {
            "check": [args.check, film],
            "dd": ["dd", f"if={film}", "of=/dev/null", "bs=1M"],
        }
        if ffprobe:
            commands["ffprobe"] = [ffprobe, "-v", "error", "-count_packets", "-show_entries",
                                   "stream=nb_read_packets", film]
        for command in commands.values():  # warm-up: the film into the page cache
            seconds(command)
        times = {name: [] for name in commands}
        for _ in range(args.rounds):
            for name, command in commands.items():
                if name == "ffprobe" and len(times[name]) >= 3:
                    continue  # slow; three rounds are enough for its median
                times[name].append(seconds(command))
        median = {name: statistics.median(values) for name, values in times.items()}
        check, dd = median["check"], median["dd"]
        line = (f"{os.path.basename(film):<12} {size / 1e6:>6.0f} {check:>8.3f} {size / check / 1e9:>6.2f} "
                f"{dd:>7.3f} {dd / check:>9.2f}")
        if ffprobe:
            line += f" {median['ffprobe']:>10.2f} {median['ffprobe'] / check:>10.1f}"
        print(line, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
