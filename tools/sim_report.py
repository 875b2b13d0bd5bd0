#!/usr/bin/env python3
"""Draws the plots of a `carworks sim --report DIR` run and writes DIR/report.html.

Reads DIR/summary.json (one run, or several with their spread), DIR/timeline.csv and, when present,
DIR/perf.json. Uses Debian's python3-matplotlib (tools/setup.sh installs it).

    tools/sim_report.py DIR
"""
import csv
import html
import json
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# The balance targets the report measures against (seconds).
FIRST_BUILD_TARGET = 60
DECISION_GAP_TARGET = 120
FIRST_CAR_TARGET = (15 * 60, 20 * 60)
DPI = 110


def clock(seconds):
    if seconds is None:
        return "not reached"
    s = int(seconds + 0.5)  # half up, as carworks prints it
    return f"{s // 3600}:{s // 60 % 60:02d}:{s % 60:02d}"


def read_timeline(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return rows


def hours_axis(ax, end_seconds):
    if end_seconds > 3 * 3600:
        ax.set_xlabel("simulated hours")
        return 3600.0
    ax.set_xlabel("simulated minutes")
    return 60.0


def step_series(rows, column, end):
    xs, ys = [], []
    for r in rows:
        xs.append(float(r["t"]))
        ys.append(float(r[column]))
    if xs:
        xs.append(end)
        ys.append(ys[-1])
    return xs, ys


def plot_levels(rows, end, out):
    fig, ax = plt.subplots(figsize=(8, 4.2), dpi=DPI)
    unit = hours_axis(ax, end)
    columns = [c for c in rows[0].keys() if c.startswith("f")] if rows else []
    top = 1
    for i, c in enumerate(columns):
        xs, ys = step_series(rows, c, end)
        top = max([top] + ys)
        # A small offset per facility keeps equal levels from hiding each other.
        offset = (i - len(columns) / 2) * 0.025
        ax.step([x / unit for x in xs], [y + offset for y in ys], where="post", label=c[1:], linewidth=1.6)
    ax.set_ylabel("facility level")
    ax.set_yticks(range(0, int(top) + 1))
    ax.set_title("Facility levels")
    ax.grid(alpha=0.3)
    if columns:
        ax.legend(fontsize=7, title="facility", title_fontsize=7, loc="upper left", bbox_to_anchor=(1.01, 1.0))
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_car(rows, end, out):
    fig, ax = plt.subplots(figsize=(8, 3.6), dpi=DPI)
    unit = hours_axis(ax, end)
    xs, levels = step_series(rows, "car_level", end)
    _, progress = step_series(rows, "car_progress", end)
    total = [lv + p for lv, p in zip(levels, progress)]
    ax.step([x / unit for x in xs], total, where="post", color="tab:red", linewidth=1.8)
    ax.set_ylabel("car level + share built")
    ax.set_ylim(min(total + [1]) - 0.05, max(total + [1]) + 1.05)
    ax.set_title("Car progress (whole numbers: cars begun)")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_gaps(summary, out):
    gaps = summary.get("first_hour", {}).get("gaps", [])
    fig, ax = plt.subplots(figsize=(8, 3.6), dpi=DPI)
    if gaps:
        starts = [g[0] / 60 for g in gaps]
        lengths = [g[1] / 60 for g in gaps]
        colors = ["tab:red" if g[1] > DECISION_GAP_TARGET else "tab:blue" for g in gaps]
        ax.bar(starts, lengths, width=[max(l, 0.15) for l in lengths], align="edge", color=colors, alpha=0.8)
    ax.axhline(DECISION_GAP_TARGET / 60, color="black", linestyle="--", linewidth=1, label="target: 2 min")
    ax.set_xlim(0, 60)
    ax.set_xlabel("minute of the first hour the wait began")
    ax.set_ylabel("wait (minutes)")
    ax.set_title("Waits with nothing to decide, first hour")
    ax.legend(loc="upper right", fontsize=8)
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_workers(rows, summary, end, out):
    fig, ax = plt.subplots(figsize=(8, 3.2), dpi=DPI)
    unit = hours_axis(ax, end)
    if rows and "workers_busy" in rows[0]:
        # The busy count changes many times a minute: show the time-weighted share per bin.
        xs, busy = step_series(rows, "workers_busy", end)
        _, total = step_series(rows, "workers", end)
        bin_len = 60.0 if end <= 3 * 3600 else 600.0
        bins = int(end // bin_len) + 1
        num, den = [0.0] * bins, [0.0] * bins
        for i in range(len(xs) - 1):
            t0, t1 = xs[i], xs[i + 1]
            while t0 < t1:
                b = int(t0 // bin_len)
                edge = min(t1, (b + 1) * bin_len)
                num[b] += busy[i] * (edge - t0)
                den[b] += total[i] * (edge - t0)
                t0 = edge
        centres = [(b + 0.5) * bin_len / unit for b in range(bins) if den[b] > 0]
        share = [num[b] / den[b] for b in range(bins) if den[b] > 0]
        ax.step(centres, share, where="mid", color="tab:green")
        ax.set_ylim(0, 1.05)
        ax.set_ylabel(f"share of workers busy ({int(bin_len / 60)} min mean)")
    else:
        ax.text(0.5, 0.5, "No workers in this build of the game", ha="center", va="center", transform=ax.transAxes)
        ax.set_yticks([])
    ax.set_title("Worker utilisation")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def spread_names(spread):
    """The milestones a designer reads first: the headline ones, each facility's first build, the cars."""
    keep = []
    for n in spread:
        if n in ("first_build", "first_car_part", "first_hour_longest_gap") or n.startswith("car_") or n.endswith("_level_1"):
            keep.append(n)
    return keep


def plot_spread(spread, out):
    names = spread_names(spread)
    fig, ax = plt.subplots(figsize=(8, max(2.5, 0.32 * len(names) + 1)), dpi=DPI)
    if names:
        longest = max(spread[n]["p90"] for n in names)
        unit, label = (3600.0, "simulated hours") if longest > 3 * 3600 else (60.0, "simulated minutes")
        ys = list(range(len(names)))
        med = [spread[n]["median"] / unit for n in names]
        lo = [(spread[n]["median"] - spread[n]["p10"]) / unit for n in names]
        hi = [(spread[n]["p90"] - spread[n]["median"]) / unit for n in names]
        ax.errorbar(med, ys, xerr=[lo, hi], fmt="o", color="tab:purple", capsize=3)
        ax.set_yticks(ys)
        ax.set_yticklabels([f"{n} ({spread[n]['runs']})" for n in names], fontsize=7)
        ax.invert_yaxis()
        ax.set_xlabel(label + " (median, 10th to 90th percentile)")
    ax.set_title("Spread over runs (in brackets: runs reaching it)")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def verdict(ok):
    return '<span class="ok">on target</span>' if ok else '<span class="miss">misses the target</span>'


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    d = Path(argv[1])
    top = json.loads((d / "summary.json").read_text())
    spread = top.get("spread")
    first = top["per_run"][0] if spread is not None and top.get("per_run") else top
    rows = read_timeline(d / "timeline.csv")
    end = float(first["hours"]) * 3600
    perf = json.loads((d / "perf.json").read_text()) if (d / "perf.json").exists() else None

    plots = [("levels.png", "Facility levels over time"), ("car.png", "Car progress over time"),
             ("gaps.png", "Waits between decisions"), ("workers.png", "Worker utilisation")]
    plot_levels(rows, end, d / "levels.png")
    plot_car(rows, end, d / "car.png")
    plot_gaps(first, d / "gaps.png")
    plot_workers(rows, first, end, d / "workers.png")
    if spread is not None:
        plot_spread(spread, d / "spread.png")
        plots.append(("spread.png", "Spread over runs"))

    m = first.get("milestones", {})
    fb, car = m.get("first_build"), m.get("car_1")
    gap = first.get("first_hour", {}).get("longest_gap")
    head = [
        ("First build", clock(fb), "within 1 minute", verdict(fb is not None and fb <= FIRST_BUILD_TARGET)),
        ("Longest wait with nothing to decide (first hour)", clock(gap), "at most 2 minutes",
         verdict(gap is not None and gap <= DECISION_GAP_TARGET)),
        ("First car", clock(car), "15 to 20 minutes",
         verdict(car is not None and FIRST_CAR_TARGET[0] <= car <= FIRST_CAR_TARGET[1])),
    ]
    title = f"Carworks simulation: {first['player']} player, {first['hours']:g} h, seed {first['seed']}"
    if spread is not None:
        title += f", {top['runs']} runs"
    parts = [
        "<!doctype html><html><head><meta charset='utf-8'>",
        f"<title>{html.escape(title)}</title>",
        "<style>body{font-family:DejaVu Sans,sans-serif;margin:24px;color:#222;max-width:960px}"
        "table{border-collapse:collapse;margin:12px 0}td,th{border:1px solid #ccc;padding:4px 10px;text-align:left}"
        "th{background:#f0f0f0}.ok{color:#1a7f37;font-weight:bold}.miss{color:#c62828;font-weight:bold}"
        "img{max-width:100%;border:1px solid #ddd;margin:6px 0}</style></head><body>",
        f"<h1>{html.escape(title)}</h1>",
        "<table><tr><th>Milestone</th><th>Reached at</th><th>Target</th><th></th></tr>",
    ]
    for name, value, target, v in head:
        parts.append(f"<tr><td>{html.escape(name)}</td><td>{value}</td><td>{target}</td><td>{v}</td></tr>")
    parts.append("</table>")
    if "violation" in first:
        v = first["violation"]
        parts.append(f"<p class='miss'>Check failed at frame {v['frame']}: {html.escape(v['rule'])}: {html.escape(v['state'])}</p>")
    util = first.get("worker_utilisation") or {}
    util_text = (f"{util['run'] * 100:.1f} % over the run, {util['first_hour'] * 100:.1f} % in the first hour"
                 if "run" in util else "no workers in this build")
    material = first.get("material", {})
    parts.append(f"<p>Taps: {first.get('taps', 0)}; times away: {first['offline']['absences']} "
                 f"({clock(first['offline']['seconds'])}); workers busy: {util_text}; units taken from the "
                 f"resource points: {material.get('taken_from_points', 0)}, delivered: {material.get('delivered', 0)}.</p>")
    if perf:
        parts.append(f"<p>Speed: {perf['sim_seconds_per_wall_second']:g} simulated seconds per second "
                     f"({perf['microseconds_per_frame']:g} µs per frame); start-up {perf['startup_to_first_frame_ms']:g} ms; "
                     f"peak resident {perf['peak_resident_bytes'] / 2**20:.1f} MiB.</p>")
    for file, caption in plots:
        parts.append(f"<h2>{html.escape(caption)}</h2><img src='{file}' alt='{html.escape(caption)}'>")
    parts.append("<h2>Milestones</h2><table><tr><th>Milestone</th><th>Reached at</th>")
    if spread is not None:
        parts.append("<th>Runs</th><th>Median</th><th>10th</th><th>90th percentile</th>")
    parts.append("</tr>")
    names = list(spread.keys()) if spread is not None else list(m.keys())
    for n in names:
        row = f"<tr><td>{html.escape(n)}</td><td>{clock(m.get(n))}</td>"
        if spread is not None:
            s = spread[n]
            row += f"<td>{s['runs']}</td><td>{clock(s['median'])}</td><td>{clock(s['p10'])}</td><td>{clock(s['p90'])}</td>"
        parts.append(row + "</tr>")
    parts.append("</table></body></html>\n")
    (d / "report.html").write_text("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
