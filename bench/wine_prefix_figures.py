#!/usr/bin/env python3
"""Whole-process figures for what a real Wine prefix costs klippvy-check:
one small AVI, whose codec name needs the registry, and one small MPEG film,
which needs none, each checked with a prefix made by wineboot and with an
empty one. The two runs of a pair follow each other, in alternating order,
round after round, so that a machine whose speed drifts affects both alike;
each figure is the median of the rounds, and the ratio is that of the medians
(with the median of the pairs' own ratios beside it).

  bench/wine_prefix_figures.py [--rounds N] [--check build/klippvy-check]
                               [--prefix DIR]

Without --prefix a prefix is made for the run (WINEARCH=win32 wineboot -i)
and removed after it.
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
fixtures = os.path.join(here, "..", "tests", "fixtures")
films = [("small AVI", os.path.join(fixtures, "xvid_mp3.avi")),
         ("small MPEG", os.path.join(fixtures, "mpeg2_720x576_25.mpg"))]


def wine_environment(prefix):
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def make_prefix(directory):
    env = wine_environment(directory)
    subprocess.run(["wineboot", "-i"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The registry files are written when the server ends.
    subprocess.run(["wineserver", "-w"], env=env, check=True)


def timed(check, film, prefix, home):
    env = dict(os.environ, WINEPREFIX=prefix, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    start = time.perf_counter()
    subprocess.run([check, film], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "klippvy-check"))
    parser.add_argument("--prefix")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="klippvy-prefix-bench.") as work:
        prefix = args.prefix
        if prefix is None:
            if shutil.which("wineboot") is None:
                sys.exit("wineboot is needed to make a prefix (tools/setup.sh installs wine)")
            prefix = os.path.join(work, "prefix")
            make_prefix(prefix)
        empty = os.path.join(work, "empty")
        home = os.path.join(work, "home")
        os.makedirs(empty)
        os.makedirs(home)
        system_reg = os.path.join(prefix, "system.reg")
        size = os.path.getsize(system_reg) if os.path.exists(system_reg) else 0
        print(f"prefix {prefix}: system.reg {size / 1e6:.2f} MB; {args.rounds} rounds, whole process")

        for name, film in films:
            timed(args.check, film, prefix, home)  # into the page cache
            with_prefix, without = [], []
            for r in range(args.rounds):
                pair = [(with_prefix, prefix), (without, empty)]
                for times, where in (pair if r % 2 == 0 else reversed(pair)):
                    times.append(timed(args.check, film, where, home))
            a, b = statistics.median(with_prefix), statistics.median(without)
            paired = statistics.median(x / y for x, y in zip(with_prefix, without))
            print(f"{name}: with the prefix {a * 1e3:.2f} ms, without {b * 1e3:.2f} ms, "
                  f"ratio {a / b:.2f} (pairs {paired:.2f})")


if __name__ == "__main__":
    main()
