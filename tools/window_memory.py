#!/usr/bin/env python3
"""The window's memory and frames per second at 540 x 960 under Mesa's llvmpipe, build against build.

window_memory.py BUILD [BUILD ...] [--seconds S] [--repeat R] [--core C] [--save FILE] [--heap]
                 [--msaa auto|on|off] [--empty BUILD] [--out DIR]

Each BUILD is a build tree (its `carworks`). Every run plays the same busy save in a window of its
own Xvfb (1280 x 1130 screen, so the game's window is 540 x 960), with multisampling as --msaa
says (default auto: off under llvmpipe), for S seconds (default 20) of game time, pinned with
everything it starts (the X server included) to core C (default 1). Builds are interleaved R
times (default 2) so the machine's load falls on each alike. One second before a run ends its
/proc/PID/smaps_rollup is read: RSS and PSS, and the anonymous part (heap, driver buffers,
textures; the rest is mapped code and data). The log gives the frames per second; the CPU per
frame is the game's process (every thread) from a third of the run to the memory reading. On
one core llvmpipe rasterises on the game's own thread, so that is nearly all rasteriser: the
game's own frame is tens of microseconds.

The baseline is `empty_window` (tools/memory, from --empty BUILD, default the last BUILD): a GLFW
window with an OpenGL ES 3.0 context of the same size, cleared and swapped, linked to nothing else.
The game's own memory is RSS(game) - RSS(empty): everything the game adds to such a window, the
driver's copies of its textures, buffers and compiled shaders included, and the pages of its own
code and of the libraries only it links (SQLite, OpenAL, fontconfig, ...).

--heap runs each build once more under heaptrack and adds its peak heap and what was still held at
exit (heaptrack counts every malloc of the process, Mesa's too).

The save is `carworks sim --hours 8 --player eager --seed 7` (the first BUILD's), made once into
the output folder unless --save names one; each run starts on a fresh copy, 30 s after the
simulated play ended (too soon for the offline window, so the site shows), with seed 1.
"""
import argparse
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN = "1280x1130x24"  # the game's window is 85 % of the height, 9:16: 540 x 960
WIDTH, HEIGHT = 540, 960


def make_save(build, out):
    save = out / "busy-save.db"
    if save.exists():
        return save
    report = out / "sim"
    print(f"making the busy save: {build / 'carworks'} sim --hours 8 --player eager --seed 7", file=sys.stderr)
    subprocess.run([str(build / "carworks"), "sim", "--hours", "8", "--player", "eager", "--seed", "7", "--report", str(report)],
                   check=True, stdout=subprocess.DEVNULL)
    shutil.copy(report / "data" / "save.db", save)
    shutil.rmtree(report, ignore_errors=True)
    return save


def offline_date(save):
    with sqlite3.connect(f"file:{save}?mode=ro", uri=True) as db:
        row = db.execute("select value from prefs where key = 'OfflineDate'").fetchone()
    return int(float(row[0]))


# Runs COMMAND in its own Xvfb, pinned to `core`, and reads its memory one second before
# `seconds` are up. The wrapper script records the pid so the game, not xvfb-run, is measured.
WRAPPER = r"""
"$@" & pid=$!
sleep "$CW_FIRST_AT"
cat /proc/$pid/stat > "$CW_OUT/stat-first" 2>/dev/null
sleep "$CW_SAMPLE_WAIT"
cat /proc/$pid/stat > "$CW_OUT/stat-last" 2>/dev/null
cat /proc/$pid/smaps_rollup > "$CW_OUT/smaps" 2>/dev/null
cat /proc/$pid/smaps > "$CW_OUT/smaps-full" 2>/dev/null
grep -E '^(VmHWM|VmRSS)' /proc/$pid/status > "$CW_OUT/status" 2>/dev/null
for t in /proc/$pid/task/*; do echo "$(cat $t/comm 2>/dev/null)|$(cat $t/stat 2>/dev/null)"; done > "$CW_OUT/threads"
wait $pid
"""


def run_in_xvfb(command, core, seconds, run_dir, env_extra=None):
    run_dir.mkdir(parents=True, exist_ok=True)
    # CPU is counted from a third of the run (start-up and first uploads done) to a second before
    # its end, where the memory is read.
    first = max(1.0, seconds / 3.0)
    env = dict(os.environ, CW_OUT=str(run_dir), CW_FIRST_AT=str(first), CW_SAMPLE_WAIT=str(max(0.5, seconds - 1.0 - first)))
    env.update(env_extra or {})
    cmd = ["taskset", "-c", str(core), "xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}", "bash", "-c", WRAPPER, "wrapper"] + command
    with (run_dir / "stdout").open("w") as so, (run_dir / "stderr").open("w") as se:
        p = subprocess.run(cmd, env=env, stdout=so, stderr=se, timeout=seconds * 20 + 120)
    if p.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({p.returncode}); see {run_dir}")


def read_kib(path, keys):
    values = {}
    for line in path.read_text().splitlines():
        name, _, rest = line.partition(":")
        if name.strip() in keys:
            values[name.strip()] = int(rest.split()[0])
    return values


def cpu_seconds(stat_file):
    fields = stat_file.read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime of every thread


def memory_figures(run_dir):
    m = read_kib(run_dir / "smaps", {"Rss", "Pss", "Pss_Anon", "Pss_File", "Anonymous"})
    m.update(read_kib(run_dir / "status", {"VmHWM"}))
    return m


def game_run(build, save, seconds, core, run_dir, msaa, heap=False):
    data = run_dir / "data"
    data.mkdir(parents=True, exist_ok=True)
    shutil.copy(save, data / "save.db")
    clock = offline_date(save) + 30
    command = [str(build / "carworks"), "--data-dir", str(data), "--seconds", str(seconds), "--seed", "1", "--clock", str(clock),
               "--msaa", msaa]
    if heap:
        command = ["heaptrack", "-o", str(run_dir / "heaptrack")] + command
    run_in_xvfb(command, core, seconds, run_dir)
    # The window opens before the log file does: the console has every line.
    log = (run_dir / "stderr").read_text(errors="replace") + (run_dir / "stdout").read_text(errors="replace")
    fps = re.findall(r"window: (\d+) frames in ([\d.]+) s \(([\d.]+) fps\)", log)
    window = re.findall(r"window: (\d+)x(\d+) pixels, .*?, (no multisampling|\d+x multisampling)", log)
    if not fps or not window:
        sys.exit(f"{build}: no window figures in {run_dir / 'stderr'}")
    if (int(window[-1][0]), int(window[-1][1])) != (WIDTH, HEIGHT):
        sys.exit(f"{build}: the window was {window[-1][0]} x {window[-1][1]}, not {WIDTH} x {HEIGHT}")
    frames = int(fps[-1][0])
    figures = {"fps": float(fps[-1][2]), "frames": frames, "msaa": window[-1][2]}
    if heap:
        figures.update(heaptrack_figures(run_dir))
    else:
        figures.update(memory_figures(run_dir))
        # Between the two CPU readings, at the run's mean rate of frames.
        interval = max(0.5, seconds - 1.0 - max(1.0, seconds / 3.0))
        cpu = cpu_seconds(run_dir / "stat-last") - cpu_seconds(run_dir / "stat-first")
        figures["cpu_ms"] = cpu * 1000.0 / max(figures["fps"] * interval, 1.0)
    return figures


def heaptrack_figures(run_dir):
    files = sorted(run_dir.glob("heaptrack*.zst")) + sorted(run_dir.glob("heaptrack*.gz"))
    if not files:
        sys.exit(f"no heaptrack file in {run_dir}")
    text = subprocess.run(["heaptrack_print", "--print-peaks", "0", "--print-allocators", "0", "--print-leaks", "0",
                           "--print-temporary", "0", str(files[0])],
                          capture_output=True, text=True).stdout
    def size(label):
        m = re.search(label + r": ([\d.]+)([KMG]?)B?", text)
        if not m:
            return None
        return float(m.group(1)) * {"": 1 / 1024, "K": 1, "M": 1024, "G": 1024 * 1024}[m.group(2)]
    return {"heap_peak": size("peak heap memory consumption"), "heap_leaked": size("total memory leaked")}


def empty_run(program, seconds, core, run_dir):
    run_in_xvfb([str(program), "--width", str(WIDTH), "--height", str(HEIGHT), "--seconds", str(seconds)],
                core, seconds, run_dir)
    m = re.search(r"\(([\d.]+) fps\)", (run_dir / "stdout").read_text())
    figures = memory_figures(run_dir)
    figures["fps"] = float(m.group(1)) if m else 0.0
    return figures


def mib(kib):
    return f"{kib / 1024:.1f}" if kib is not None else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("builds", type=Path, nargs="+")
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--repeat", type=int, default=2)
    ap.add_argument("--core", default="1")
    ap.add_argument("--save", type=Path)
    ap.add_argument("--heap", action="store_true")
    ap.add_argument("--empty", type=Path)
    ap.add_argument("--out", type=Path)
    ap.add_argument("--msaa", choices=("auto", "on", "off"), default="auto", help="the game's --msaa (default auto)")
    a = ap.parse_args()
    if a.heap and not shutil.which("heaptrack"):
        sys.exit("--heap needs heaptrack (apt-get install heaptrack)")
    for program in ("xvfb-run", "taskset"):
        if not shutil.which(program):
            sys.exit(f"{program} is missing (tools/setup.sh installs it)")
    builds = [b.resolve() for b in a.builds]
    for b in builds:
        if not (b / "carworks").exists():
            sys.exit(f"{b}: no carworks here")
    empty_build = (a.empty or builds[-1]).resolve()
    empty_program = empty_build / "tools" / "memory" / "empty_window"
    if not empty_program.exists():
        sys.exit(f"{empty_build}: no empty_window here (tools/memory)")
    out = (a.out or Path(tempfile.mkdtemp(prefix="window-memory-"))).resolve()
    out.mkdir(parents=True, exist_ok=True)
    save = a.save.resolve() if a.save else make_save(builds[0], out)

    runs = {str(b): [] for b in builds}
    empties = []
    for r in range(a.repeat):
        empties.append(empty_run(empty_program, a.seconds, a.core, out / f"empty-{r}"))
        for i, b in enumerate(builds):
            runs[str(b)].append(game_run(b, save, a.seconds, a.core, out / f"build{i}-{r}", a.msaa))
    heaps = {str(b): game_run(b, save, a.seconds, a.core, out / f"build{i}-heap", a.msaa, heap=True) for i, b in enumerate(builds)} if a.heap else {}

    def med(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    empty = {k: med([e.get(k) for e in empties]) for k in ("Rss", "Pss", "Anonymous", "fps")}
    names = [b.name if b.name not in ("ci", "release", "play") else str(b) for b in builds]
    print(f"Window {WIDTH} x {HEIGHT}, llvmpipe under Xvfb, --msaa {a.msaa}, {a.seconds:g} s per run, median of {a.repeat} runs, "
          f"pinned to core {a.core}")
    print(f"save: {save}")
    print()
    print("| figure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(builds))
    rows = [
        ("multisampling", lambda rs: rs[0]["msaa"]),
        ("frames per second", lambda rs: f"{med([x['fps'] for x in rs]):.1f}"),
        ("CPU per frame (ms, every thread of the game)", lambda rs: f"{med([x['cpu_ms'] for x in rs]):.1f}"),
        ("RSS (MiB)", lambda rs: mib(med([x.get("Rss") for x in rs]))),
        ("PSS (MiB)", lambda rs: mib(med([x.get("Pss") for x in rs]))),
        ("anonymous (MiB)", lambda rs: mib(med([x.get("Anonymous") for x in rs]))),
        ("peak RSS (MiB)", lambda rs: mib(med([x.get("VmHWM") for x in rs]))),
        ("game's own: RSS - empty window's (MiB)", lambda rs: mib(med([x.get("Rss") for x in rs]) - empty["Rss"])),
        ("game's own anonymous - empty window's (MiB)", lambda rs: mib(med([x.get("Anonymous") for x in rs]) - empty["Anonymous"])),
    ]
    for label, cell in rows:
        print(f"| {label} | " + " | ".join(cell(runs[str(b)]) for b in builds) + " |")
    if heaps:
        print("| heap peak, heaptrack (MiB) | " + " | ".join(mib(heaps[str(b)]["heap_peak"]) for b in builds) + " |")
        print("| heap held at exit, heaptrack (MiB) | " + " | ".join(mib(heaps[str(b)]["heap_leaked"]) for b in builds) + " |")
    print()
    print(f"empty window: RSS {mib(empty['Rss'])} MiB, PSS {mib(empty['Pss'])} MiB, anonymous {mib(empty['Anonymous'])} MiB, "
          f"{empty['fps']:.1f} fps")
    print(f"runs kept in {out}")


if __name__ == "__main__":
    main()
