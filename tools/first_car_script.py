#!/usr/bin/env python3
"""Writes a script (docs/script-input.md) that plays the first car with the player's own
operations only, as a player who checks the game every TICK seconds would: try to start (or
upgrade) one facility, taking them in turn, try to start every car part in order, and press the
showcase's button. Refused operations change nothing, as a tap on a disabled button.

  python3 tools/first_car_script.py OUT.jsonl [--tick 2] [--until 1800] [--parts-until S] [--quit S]

--parts-until stops starting car parts after S seconds (so a run can end with the next car not yet
begun); --quit ends the run at S seconds (default: --until).
"""
import argparse
import json

FACILITIES = list(range(1000, 1010))
PARTS = list(range(1001, 1009))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--tick", type=float, default=2.0)
    ap.add_argument("--until", type=float, default=1800.0)
    ap.add_argument("--parts-until", type=float, default=None)
    ap.add_argument("--quit", type=float, default=None)
    a = ap.parse_args()
    lines = ["# the first car by the player's own operations (tools/first_car_script.py)"]
    k = 0
    t = a.tick
    while t <= a.until:
        lines.append(json.dumps({"at": round(t, 3), "do": "StartBuild", "facility": FACILITIES[k % len(FACILITIES)]}))
        if a.parts_until is None or t <= a.parts_until:
            for p in PARTS:
                lines.append(json.dumps({"at": round(t, 3), "do": "StartCarPart", "part": p}))
        lines.append(json.dumps({"at": round(t, 3), "do": "LeaveShowcase"}))
        k += 1
        t += a.tick
    lines.append(json.dumps({"at": a.quit if a.quit is not None else a.until, "do": "Quit"}))
    with open(a.out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
