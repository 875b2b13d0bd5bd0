#!/usr/bin/env python3
"""Drops each game port's and each start-up step's registration in turn and shows what follows.

For every line that fills a port (src/game/Ports.cpp) or gives a start-up step its work
(src/game/LaunchOrder.cpp) it removes that line, builds carworks and test_game in the build tree,
starts the game headless and runs the wiring and start-up order tests, then puts the line back.
Each row says what the game printed (it must refuse, naming the port or step) and which tests
failed (at least one must). A row saying "(started)" or "NO TEST FAILED" is a hole.

    tools/wiring_mutations.py [--build build/ci] [NAME ...]   (NAME: a member, e.g. tip, initParking)

It edits those two sources while it runs: do not edit or build them meanwhile. About 4 s a row
once the tree is built; not part of the test suite.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = [("src/game/Ports.cpp", r"^  ports\.(\w+) = "), ("src/game/LaunchOrder.cpp", r"^    \.(\w+) = ")]


def registrations():
    """(file, member, first line, last line) of every registration, a multi-line lambda whole."""
    for path, rx in SOURCES:
        lines = open(os.path.join(ROOT, path)).read().split("\n")
        for i, line in enumerate(lines):
            m = re.match(rx, line)
            if not m:
                continue
            end = i
            if line.rstrip().endswith("{"):
                while not lines[end].startswith("    },"):
                    end += 1
            yield path, m.group(1), i, end


def mutate(build, path, first, last, data):
    full = os.path.join(ROOT, path)
    original = open(full).read()
    lines = original.split("\n")
    try:
        open(full, "w").write("\n".join(lines[:first] + lines[last + 1:]))
        made = subprocess.run(["cmake", "--build", build, "--target", "carworks", "test_game"], capture_output=True, text=True)
        if made.returncode:
            why = next((l.strip() for l in made.stdout.split("\n") if "error:" in l), "see the build log")
            return f"build refused: {why}", ""
        shutil.rmtree(data, ignore_errors=True)
        game = subprocess.run([os.path.join(build, "carworks"), "--headless", "--frames", "5", "--data-dir", data,
                               "--clock", "1800000000", "--log-level", "off"], capture_output=True, text=True)
        said = next((l for l in game.stderr.split("\n") if "cannot start" in l), "(started)")
        tests = subprocess.run([os.path.join(build, "tests", "test_game"), "--gtest_filter=Wiring.*:LaunchOrder.*", "--gtest_brief=1"],
                               capture_output=True, text=True)
        failed = sorted(set(re.findall(r"\[  FAILED  \] (\S+)", tests.stdout)))
        return f"exit {game.returncode}: {said}", " ".join(failed) or "NO TEST FAILED"
    finally:
        open(full, "w").write(original)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "ci"))
    ap.add_argument("names", nargs="*")
    o = ap.parse_args()
    holes = 0
    with tempfile.TemporaryDirectory(prefix="cw-mutations-") as tmp:
        for path, name, first, last in registrations():
            if o.names and name not in o.names:
                continue
            game, tests = mutate(os.path.abspath(o.build), path, first, last, os.path.join(tmp, "data"))
            holes += "(started)" in game or tests == "NO TEST FAILED"
            print(f"{name}\t{game}\t{tests}", flush=True)
    # Put the build back on the real sources.
    subprocess.run(["cmake", "--build", o.build, "--target", "carworks", "test_game"], capture_output=True)
    return 1 if holes else 0


if __name__ == "__main__":
    sys.exit(main())
