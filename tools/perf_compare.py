#!/usr/bin/env python3
"""Measures the headless frame figures of two builds side by side and prints a Markdown table.

perf_compare.py OLD_BUILD NEW_BUILD [--hours H] [--cores A,B,C] [--out DIR]

OLD_BUILD and NEW_BUILD are build trees (their `carworks`). For each build, interleaved so the
machine's load falls on both alike: `carworks sim` of every player for H hours (default 24: worst
frame after start-up in thread CPU, frames over 5 ms, start-up to the first frame in CPU and wall
ms, simulated seconds per second) and the busy scripted hour (tools/busy_script.py 3600, played
headless: real time over CPU time and over wall time, peak RSS). Each run is pinned to one of the
cores given (default 2,3,4), one player per core at a time. The instruction counts of the steady
frame come from callgrind (docs/performance.md), not from here.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PLAYERS = ("eager", "idle", "casual")


def run_sims(build, hours, cores, out):
    procs = []
    for player, core in zip(PLAYERS, cores):
        report = out / f"{build.name}-{player}"
        cmd = ["taskset", "-c", core, str(build / "carworks"), "sim", "--hours", str(hours), "--player", player,
               "--report", str(report)]
        procs.append((player, report, subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
    figures = {}
    for player, report, p in procs:
        if p.wait() != 0:
            sys.exit(f"{build}: the {player} simulation failed")
        figures[player] = json.loads((report / "perf.json").read_text())
    return figures


def busy_hour(build, script, core, out):
    data = Path(tempfile.mkdtemp(dir=out))
    start = time.monotonic()
    cmd = ["taskset", "-c", core, str(build / "carworks"), "--headless", "--script", str(script), "--data-dir", str(data),
           "--clock", "1767254400", "--seed", "1"]
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - start
    if p.returncode != 0:
        sys.exit(f"{build}: the busy hour failed")
    cpu = usage.ru_utime + usage.ru_stime
    after = usage
    return {"cpu": cpu, "wall": wall, "peak_mib": after.ru_maxrss / 1024}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old", type=Path)
    ap.add_argument("new", type=Path)
    ap.add_argument("--hours", type=float, default=24.0)
    ap.add_argument("--cores", default="2,3,4")
    ap.add_argument("--out", type=Path, default=None)
    a = ap.parse_args()
    cores = a.cores.split(",")
    if len(cores) < len(PLAYERS):
        sys.exit("give a core for each of the three players")
    out = a.out or Path(tempfile.mkdtemp(prefix="perf-compare-"))
    out.mkdir(parents=True, exist_ok=True)
    script = out / "busy.jsonl"
    with script.open("w") as f:
        subprocess.run([sys.executable, str(Path(__file__).with_name("busy_script.py")), "3600"], stdout=f, check=True)
    builds = {"old": a.old.resolve(), "new": a.new.resolve()}
    sims, busy = {}, {}
    for key in ("old", "new"):
        busy[key] = busy_hour(builds[key], script, cores[0], out)
    for key in ("old", "new"):
        sims[key] = run_sims(builds[key], a.hours, cores, out)

    rows = []
    for player in PLAYERS:
        o, n = sims["old"][player], sims["new"][player]
        rows.append((f"worst frame after start-up, {player}, {a.hours:g} h (ms CPU)", o["worst_frame_cpu_ms"], n["worst_frame_cpu_ms"]))
        rows.append((f"frames over 5 ms, {player}", o["frames_over_5ms_cpu"], n["frames_over_5ms_cpu"]))
        rows.append((f"start-up to first frame, {player} (ms CPU)", o["startup_to_first_frame_cpu_ms"], n["startup_to_first_frame_cpu_ms"]))
        rows.append((f"simulated s per s, {player}", o["sim_seconds_per_wall_second"], n["sim_seconds_per_wall_second"]))
    for key in ("cpu", "wall"):
        rows.append((f"busy hour, times real time ({key})", round(3600 / busy["old"][key]), round(3600 / busy["new"][key])))
    rows.append(("busy hour peak RSS (MiB)", round(busy["old"]["peak_mib"], 1), round(busy["new"]["peak_mib"], 1)))
    print("| figure | old | new |\n|---|---|---|")
    for name, o, n in rows:
        print(f"| {name} | {o} | {n} |")
    print(f"\nruns kept in {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
