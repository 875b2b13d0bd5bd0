#!/usr/bin/env python3
"""Writes a busy scripted session (docs/script-input.md) to standard output.

busy_script.py [SECONDS]: every second each facility and car part is offered its start, a unit
of glass and of metal goes to every facility each quarter second, every two seconds the building
car part is finished by a reward and the showcase is left when it can be, and focus is lost and
regained every minute. The save crash test plays the same session (five minutes of it); an hour
of it is the busy hour the save store is measured on.
"""
import json
import sys


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3600.0
    out = sys.stdout
    k = 0
    t = 0.25
    while t < seconds:
        def emit(**fields):
            out.write(json.dumps(dict({"at": round(t, 3)}, **fields), separators=(",", ":")) + "\n")

        if k % 4 == 0:
            for f in range(1000, 1010):
                emit(do="StartBuild", facility=f)
            for p in range(1001, 1009):
                emit(do="StartCarPart", part=p)
        for f in range(1000, 1010):
            for m in ("Glass", "Metal"):
                emit(do="Deliver", facility=f, currency=m, count=1)
        if k % 8 == 7:
            emit(do="RewardCarPart")
            emit(do="LeaveShowcase")
        if k % 240 == 239:
            emit(do="Focus", focused=False)
            emit(do="Focus", focused=True)
        k += 1
        t += 0.25
    out.write(json.dumps({"at": round(seconds, 3), "do": "Quit"}) + "\n")


if __name__ == "__main__":
    main()
