#!/usr/bin/env python3
"""The checker's batch of 1,000 small AVIs (made by bench/make_batch_films.sh
in build/bench-batch/avi) checked by klippvy-check on Linux and by
klippvy-check.exe under Wine, on the same files, in one run: each with the
default -j and with -j 1, output to /dev/null, and each on the batch's first
file alone (the start-up). The commands run in turn, round after round, so
that a machine whose speed drifts affects all alike; each figure is the
median of the rounds. Wine runs in a prefix made for the run, its server
kept running between the commands, as on Windows the system is.

  bench/wine_batch_figures.py [--rounds N] [--check build/klippvy-check]
                              [--check-exe build-win32/klippvy-check.exe] [FOLDER]

"x linux" is the Windows time over the Linux time of the same kind; "per
file" takes the start-up off and divides by the files after the first.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))


def seconds(command, env=None):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(command[:3])} ... ended with status {result.returncode}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "klippvy-check"))
    parser.add_argument("--check-exe", default=os.path.join(here, "..", "build-win32", "klippvy-check.exe"))
    parser.add_argument("folder", nargs="?", default=os.path.join(here, "..", "build", "bench-batch", "avi"))
    args = parser.parse_args()
    films = sorted(glob.glob(os.path.join(args.folder, "*.avi")))
    if not films:
        sys.exit(f"No AVIs in {args.folder}: run bench/make_batch_films.sh first.")
    check, check_exe = os.path.abspath(args.check), os.path.abspath(args.check_exe)
    os.chdir(args.folder)
    names = [os.path.basename(f) for f in films]

    prefix = tempfile.mkdtemp(prefix="klippvy-wine-bench.")
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    try:
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        # Kept running (wineboot has started it): the runs do not pay its start.
        subprocess.run(["wineserver", "-p"], env=env, check=False)
        commands = {}
        for system, program, run_env in (("linux", [check], None),
                                          ("wine", ["wine", check_exe], env)):
            commands[(system, "default -j")] = (program + names, run_env)
            commands[(system, "-j 1")] = (program + ["-j", "1"] + names, run_env)
            commands[(system, "one file")] = (program + names[:1], run_env)
        for command, run_env in commands.values():  # warm-up: files cached, Wine's DLLs loaded
            seconds(command, run_env)
        times = {key: [] for key in commands}
        for _ in range(args.rounds):
            for key, (command, run_env) in commands.items():
                times[key].append(seconds(command, run_env))
        median = {key: statistics.median(values) for key, values in times.items()}
    finally:
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        shutil.rmtree(prefix, ignore_errors=True)

    count = len(names)
    print(f"{count} AVIs, median of {args.rounds} rounds")
    print(f"{'run':<12} {'linux s':>8} {'wine s':>8} {'x linux':>8} {'linux us/file':>14} {'wine us/file':>13} {'x linux':>8}")
    for kind in ("default -j", "-j 1", "one file"):
        linux, wine = median[("linux", kind)], median[("wine", kind)]
        line = f"{kind:<12} {linux:>8.3f} {wine:>8.3f} {wine / linux:>8.1f}"
        if kind != "one file":
            per_linux = (linux - median[("linux", "one file")]) / (count - 1) * 1e6
            per_wine = (wine - median[("wine", "one file")]) / (count - 1) * 1e6
            line += f" {per_linux:>14.1f} {per_wine:>13.1f} {per_wine / per_linux:>8.1f}"
        print(line)


if __name__ == "__main__":
    main()
