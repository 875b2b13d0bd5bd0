#!/usr/bin/env python3
"""Every committed file that a generator under tools/ makes, made again and compared.

    tools/generated_assets.py           rewrite every generated asset in place
    tools/generated_assets.py --check   make them in a temporary folder; exit 1 and name each file
                                        that differs from the committed one (or is missing)

Each generator takes the same command line, `tools/make_X.py --out FOLDER`, FOLDER standing for
the committed folder below. Generators are plain Python with fixed seeds, so their output is the
same byte for byte on every machine; a difference means someone edited an output by hand or
changed a generator without running it.
"""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# (generator, the folder its --out stands for, further arguments)
GENERATORS = [
    ("make_car_assets.py", "assets", []),
    ("make_reward_ui.py", "assets", []),
    ("make_site_prefabs.py", "assets/Prefab", []),
    ("make_sprites.py", "assets/Atlas/UI", []),
    # After the sprites: it packs the committed ones.
    ("make_ui_atlas.py", "assets/Atlas", []),
    ("make_ui_windows.py", "assets/ui", []),
    ("make_icons.py", "assets/icons", ["--sizes", "16,24,32,48,64,128,256,512"]),
    ("make_icons.py", "web/icons", ["--sizes", "192,512"]),
    ("make_sounds.py", "assets/sounds", []),
]


def run(generator, out, extra):
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", generator), "--out", out, *extra],
                   check=True, stdout=subprocess.DEVNULL)


def differences(generator, committed, extra):
    """The committed files (relative to the repository) that differ from a fresh run."""
    with tempfile.TemporaryDirectory(prefix="cw-generated-") as tmp:
        run(generator, tmp, extra)
        bad = []
        for folder, _, files in os.walk(tmp):
            for name in files:
                fresh = os.path.join(folder, name)
                rel = os.path.join(committed, os.path.relpath(fresh, tmp))
                kept = os.path.join(ROOT, rel)
                if not os.path.exists(kept):
                    bad.append(rel + " (not committed)")
                elif not filecmp.cmp(fresh, kept, shallow=False):
                    bad.append(rel)
        if not os.listdir(tmp):
            bad.append(committed + " (" + generator + " wrote nothing)")
        return bad


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare instead of rewriting")
    check = ap.parse_args().check
    failed = False
    for generator, committed, extra in GENERATORS:
        if not check:
            run(generator, os.path.join(ROOT, committed), extra)
            continue
        for rel in differences(generator, committed, extra):
            print(f"{rel}: differs from what tools/{generator} makes", file=sys.stderr)
            failed = True
    if failed:
        print("run tools/generated_assets.py and commit the result (or the generator's change)", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
