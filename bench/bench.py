#!/usr/bin/env python3
"""Measures the game against an I/O floor and prints a table.

Usage: python3 bench/bench.py [GAME]   (default: build/zgadywanka; use a release build)
Exits with status 1, naming each, when a figure misses its goal.
Needs cc, strace, valgrind and GNU time. The sizes of the shipped programs are
those of the build folders next to the game's that exist: build-PRESET for
each static Linux and Windows target's preset (the game's build lists them in
targets.json) that was built. The rate of guesses depends mostly on what a
system call costs on the machine, which varies several times over between
machines of one kind; the ratio to the floor does not.
"""

import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from player import peak_kib, tool, write_calls  # noqa: E402  (the tests' own helpers)

GUESSES = 1_000_000
REPEATS = 5


def cpu_and_wall(command, source):
    """CPU seconds (user + system) and wall seconds of one run, output discarded."""
    with open(source, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        proc = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        _, _, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    return usage.ru_utime + usage.ru_stime, wall


def best_of(command, source):
    runs = [cpu_and_wall(command, source) for _ in range(REPEATS)]
    return min(cpu for cpu, _ in runs), min(wall for _, wall in runs)


def shipped_size(build, tmp):
    """Size in bytes of the program as the packages ship it: installed and stripped."""
    prefix = os.path.join(tmp, "install-" + os.path.basename(build))
    subprocess.run(["cmake", "--install", build, "--strip", "--prefix", prefix],
                   capture_output=True, check=True)
    [program] = [os.path.join(folder, name) for folder, _, names in os.walk(prefix)
                 for name in names if name in ("zgadywanka", "zgadywanka.exe")]
    return os.path.getsize(program)


def instructions(command):
    """Instructions from start to exit at end of input, counted by callgrind."""
    done = subprocess.run([tool("valgrind"), "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                          + command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          check=False)
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1))


def main():
    game = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/zgadywanka")
    with tempfile.TemporaryDirectory() as tmp:
        floor = os.path.join(tmp, "floor")
        subprocess.run([tool("cc"), "-O2", "-o", floor, os.path.join(HERE, "floor.c")], check=True)

        # Wrong guesses only (never above 0), so neither program wins.
        rng = random.Random(1)
        stream = os.path.join(tmp, "guesses")
        with open(stream, "w") as f:
            f.write("".join(f"{rng.randint(-999, 0)}\n" for _ in range(GUESSES)))
        short = os.path.join(tmp, "short")
        with open(short, "w") as f:
            f.write("".join(f"{rng.randint(-999, 0)}\n" for _ in range(1000)))
        letters = os.path.join(tmp, "letters")
        with open(letters, "wb") as f:
            f.write(b"a" * (64 << 20) + b"\n")

        game_cpu, game_wall = best_of([game], stream)
        floor_cpu, _ = best_of([floor], stream)
        with open(short, "rb") as f:
            out, calls = write_calls([game], f.read())
        writes = len(calls) / out.count(b"\n")
        peaks = (peak_kib([game], letters)[0], peak_kib([game], short)[0])
        # Each row: the measure, its figure, its goal and whether it is met
        # (None: no goal).
        rows = [
            ("guesses per second", f"{GUESSES / game_wall:,.0f}", "", None),
            ("CPU time / I/O floor", f"{game_cpu:.3f} s / {floor_cpu:.3f} s = "
             f"{game_cpu / floor_cpu:.3f}", "<= 1.05", game_cpu / floor_cpu <= 1.05),
            ("write calls per line", f"{writes:.3f}", "1", writes == 1),
            ("peak memory, 64 MiB line / 1,000 guesses", f"{peaks[0]} KiB / {peaks[1]} KiB",
             "within 2 MiB", max(peaks) <= 2048),
            ("instructions to end of input, game / floor",
             f"{instructions([game]):,} / {instructions([floor]):,}", "", None),
        ]
        with open(os.path.join(os.path.dirname(game), "targets.json"), encoding="utf-8") as f:
            programs = [target["preset"] for target in json.load(f)["targets"]
                        if target["system"] in ("Linux", "Windows")]
        builds = [os.path.join(os.path.dirname(os.path.dirname(game)), f"build-{preset}")
                  for preset in programs]
        sizes = [f"{os.path.basename(build)} {shipped_size(build, tmp):,}"
                 for build in builds if os.path.exists(os.path.join(build, "cmake_install.cmake"))]
        rows.append(("shipped program, bytes", ", ".join(sizes) or "none built", "", None))
    sys.exit(report(rows))


def report(rows):
    """Prints the table, each goal marked met or missed, and names each
    missed goal on standard error; returns the exit status, 1 if any was."""
    width = max(len(r[0]) for r in rows)
    vwidth = max(len(r[1]) for r in rows)
    print(f"{'measure':<{width}}  {'figure':<{vwidth}}  target")
    for name, value, target, met in rows:
        mark = "" if met is None else " (met)" if met else " (MISSED)"
        print(f"{name:<{width}}  {value:<{vwidth}}  {target}{mark}")
    missed = [f"{name}: {value}, goal {target}" for name, value, target, met in rows
              if met is False]
    for line in missed:
        print(f"bench: goal missed: {line}", file=sys.stderr)
    return 1 if missed else 0


if __name__ == "__main__":
    main()
