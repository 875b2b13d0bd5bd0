#!/usr/bin/env python3
"""Instructions per steady frame of the eager player's full factory, against a budget.

Plays on from the save a steady bench_sim run left behind (CW_SIM_KEEP_SAVE) under callgrind,
which counts only the measured frames (BM_SimContinuedFrame starts the instrumentation, and only
MeasuredFrame is collected). An instruction count is the same on every run of the same binary,
where time is not, so a budget a little above today's figure catches a real regression.

  steady_budget.py --bench build/ci/bench/bench_sim --save DIR --budget 90000

Exit status: 0 within the budget, 1 over it (or a failed run), 77 when valgrind is missing (the
suite counts that as skipped, not passed).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", required=True, help="the bench_sim executable")
    ap.add_argument("--save", required=True, help="the data folder a steady run left (DIR/data)")
    ap.add_argument("--budget", type=int, required=True, help="most instructions per frame")
    ap.add_argument("--valgrind", default=shutil.which("valgrind"), help="valgrind executable")
    args = ap.parse_args()

    if not args.valgrind:
        print("steady_budget: valgrind is not installed; skipped")
        return SKIPPED
    if not os.path.exists(os.path.join(args.save, "save.db")):
        print(f"steady_budget: no save.db in {args.save} (the steady run leaves it: CW_SIM_KEEP_SAVE)")
        return 1
    with tempfile.TemporaryDirectory(prefix="steady-budget-") as tmp:
        out = os.path.join(tmp, "callgrind.out")
        cmd = [args.valgrind, "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
               "--toggle-collect=*MeasuredFrame*", f"--callgrind-out-file={out}", args.bench,
               "--benchmark_filter=BM_SimContinuedFrame", "--benchmark_format=json"]
        env = dict(os.environ, CW_SIM_CONTINUE=args.save)
        run = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.stdout.write(run.stdout + run.stderr)
            print(f"steady_budget: the run failed with status {run.returncode}")
            return 1
        result = json.loads(run.stdout)["benchmarks"][0]
        if result.get("error_occurred"):
            print(f"steady_budget: {result.get('error_message')}")
            return 1
        frames = int(result["iterations"])
        with open(out) as f:
            totals = re.search(r"^totals: (\d+)", f.read(), re.M)
        if not totals or frames <= 0:
            print("steady_budget: callgrind reported no instruction count")
            return 1
    per_frame = int(totals.group(1)) // frames
    print(f"steady frame: {per_frame} instructions over {frames} frames (budget {args.budget})")
    if per_frame > args.budget:
        print("steady_budget: the steady frame costs more than its budget")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
