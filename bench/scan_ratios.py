#!/usr/bin/env python3
"""Whole-process ratios of klippvy-check against the programs it should be
compared with, on a film that bench/make_bench_films.sh makes:

  read      the checker next to dd bs=1M, an 8-thread pread of the same
            film (bench/parallel_read, the read ceiling), ffprobe counting
            packets and MediaInfo; on all cores and pinned to cores 0 and
            0,1 (taskset), each program pinned alike;
  prefix    one small AVI with a real wineboot prefix against an empty one;
  wine      the Windows checker under Wine against the Linux one, both
            scanning the film several times in one process (-j 1).

The commands of a comparison run in turn, round after round, so that a
machine whose load drifts affects them alike; every ratio is the median of
the ratios of one round. The machine's load is printed with the figures.

  bench/scan_ratios.py [--rounds N] [--build build] [--build-win32 build-win32]
                       [--prefix WINEPREFIX] [--only read,prefix,wine]
                       [--against OTHER-CHECKER] [FILM]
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
source = os.path.dirname(here)


def seconds(command, env=None):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, env=env)
    return time.perf_counter() - start


def compare(label, commands, rounds, env=None):
    """commands: name -> argv, the first is the one measured. Prints the
    median time of each and the median of the paired ratios to the first."""
    for command in commands.values():  # warm-up: the film into the page cache
        seconds(command, env)
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(seconds(command, env))
    first = next(iter(commands))
    parts = [f"{first} {statistics.median(times[first]) * 1000:.1f} ms"]
    for name in list(commands)[1:]:
        ratios = [a / b for a, b in zip(times[first], times[name])]
        parts.append(f"{name} {statistics.median(times[name]) * 1000:.1f} ms: "
                     f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})")
    print(f"{label:<22} " + "; ".join(parts), flush=True)


def pinned(cores, argv):
    return (["taskset", "-c", cores] if cores else []) + argv


def read_figures(args, film):
    ceiling = os.path.join(args.build, "bench", "parallel_read")
    for cores in ["", "0,1", "0"]:
        commands = {
            "check": pinned(cores, [args.check, film]),
            "dd": pinned(cores, ["dd", f"if={film}", "of=/dev/null", "bs=1M"]),
        }
        if args.against:
            commands["other check"] = pinned(cores, [args.against, film])
        if os.path.exists(ceiling) and not cores:
            commands["pread x8"] = [ceiling, "8", film]
        if shutil.which("ffprobe"):
            commands["ffprobe"] = pinned(cores, ["ffprobe", "-v", "error", "-count_packets", "-show_streams", film])
        if shutil.which("mediainfo"):
            commands["mediainfo"] = pinned(cores, ["mediainfo", film])
        compare(f"cores {cores or 'all'}", commands, args.rounds)


def prefix_figures(args):
    avi = os.path.join(source, "tests", "fixtures", "xvid_mp3.avi")
    prefix = args.prefix
    made = None
    if not prefix:
        made = tempfile.mkdtemp(prefix="klippvy-bench-prefix.")
        prefix = made
        env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all")
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, check=False)
    empty = tempfile.mkdtemp(prefix="klippvy-bench-empty.")
    # One command per prefix: the environment is part of the command here.
    commands = {
        "real prefix": ["env", f"WINEPREFIX={prefix}", args.check, avi],
        "empty prefix": ["env", f"WINEPREFIX={empty}", args.check, avi],
    }
    compare("small AVI", commands, args.rounds)
    os.rmdir(empty)
    if made:
        shutil.rmtree(made)


def wine_figures(args, film):
    exe = os.path.join(args.build_win32, "klippvy-check.exe")
    if not (os.path.exists(exe) and shutil.which("wine")):
        print("wine: no Windows checker or no Wine", flush=True)
        return
    prefix = tempfile.mkdtemp(prefix="klippvy-bench-wine.")
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    subprocess.run(["wineboot", "-i"], env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The server stays up between the runs, as it does for a user.
    server = subprocess.Popen(["wineserver", "-p"], env=env)
    passes = [film] * args.passes
    commands = {
        "wine": ["wine", exe, "-j", "1"] + passes,
        "linux": [args.check, "-j", "1"] + passes,
    }
    compare(f"{args.passes} passes", commands, args.rounds, env)
    subprocess.run(["wineserver", "-k"], env=env, check=False)
    server.wait()
    shutil.rmtree(prefix, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--passes", type=int, default=8)
    parser.add_argument("--build", default=os.path.join(source, "build"))
    parser.add_argument("--build-win32", default=os.path.join(source, "build-win32"))
    parser.add_argument("--check", default=None, help="the Linux checker (default: BUILD/klippvy-check)")
    parser.add_argument("--prefix", default=None, help="a wineboot prefix (default: one is made)")
    parser.add_argument("--against", default=None, help="another build of the checker, timed in the same rounds")
    parser.add_argument("--only", default="read,prefix,wine")
    parser.add_argument("film", nargs="?", default=os.path.join(source, "build", "bench-films", "dvd.vob"))
    args = parser.parse_args()
    args.check = args.check or os.path.join(args.build, "klippvy-check")
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(f"film {os.path.basename(args.film)} {os.path.getsize(args.film) / 1e6:.0f} MB, "
          f"{os.cpu_count()} processors, load {' '.join(load)}", flush=True)
    only = args.only.split(",")
    if "read" in only:
        read_figures(args, args.film)
    if "prefix" in only:
        prefix_figures(args)
    if "wine" in only:
        wine_figures(args, args.film)
    with open("/proc/loadavg") as f:
        print(f"load after: {' '.join(f.read().split()[:3])}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
