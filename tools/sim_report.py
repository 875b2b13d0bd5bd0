#!/usr/bin/env python3
"""Draws the plots of a `carworks sim --report DIR` run and writes DIR/report.html.

Reads DIR/summary.json (one run, or several with their spread), DIR/timeline.csv and, when present,
DIR/perf.json. Uses Debian's python3-matplotlib (tools/setup.sh installs it).

    tools/sim_report.py DIR [--compare OTHER]

With --compare, OTHER is a second report folder (another player, or the same player on another
asset folder): its figures are drawn over DIR's on the same plots, dashed, and the headline table
gets a column for it. Figures of several runs are medians over the runs.
"""
import contextlib
import csv
import html
import json
import statistics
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


class Run:
    """One report folder: its summary, the runs in it and the first run's timeline."""

    def __init__(self, d):
        self.dir = Path(d)
        self.top = json.loads((self.dir / "summary.json").read_text())
        self.spread = self.top.get("spread")
        self.runs = self.top["per_run"] if self.spread is not None and self.top.get("per_run") else [self.top]
        self.first = self.runs[0]
        self.rows = read_timeline(self.dir / "timeline.csv")
        self.end = float(self.first["hours"]) * 3600
        self.label = f"{self.first['player']} ({self.dir.name})"

    def median_milestone(self, name):
        """The median over runs of a milestone (None when no run reached it); the runs' spread
        uses linear interpolation, and so does this."""
        if self.spread is not None:
            key = "first_hour_longest_gap" if name == "first_hour_longest_gap" else name
            s = self.spread.get(key)
            return s["median"] if s and s.get("runs") else None
        if name == "first_hour_longest_gap":
            return self.first.get("first_hour", {}).get("longest_gap")
        return self.first.get("milestones", {}).get(name)

    def per_hour(self, pick):
        """Median over runs, hour by hour, of a per-hour series picked from each run's summary."""
        series = [pick(r.get("per_hour", {})) for r in self.runs]
        series = [x for x in series if x]
        if not series:
            return []
        hours = min(len(x) for x in series)
        return [statistics.median(x[h] for x in series) for h in range(hours)]

    def hourly_rate(self, pick):
        """Median over runs of a per-hour series' total per hour of play (time away left out)."""
        rates = []
        for r in self.runs:
            x = pick(r.get("per_hour", {}))
            played = (float(r["hours"]) * 3600 - r.get("offline", {}).get("seconds", 0.0)) / 3600
            if x and played > 0:
                rates.append(sum(x) / played)
        return statistics.median(rates) if rates else None

    def car_times(self):
        """Median over runs of the time each car took (from the car before it), by car level."""
        by_level = {}
        for r in self.runs:
            m = r.get("milestones", {})
            prev = 0.0
            n = 1
            while f"car_{n}" in m:
                by_level.setdefault(n, []).append(m[f"car_{n}"] - prev)
                prev = m[f"car_{n}"]
                n += 1
        return sorted((lv, statistics.median(v)) for lv, v in by_level.items() if len(v) * 2 >= len(self.runs))


def rewarded_total(per_hour):
    kinds = per_hour.get("rewarded", {})
    if not kinds:
        return [0] * len(per_hour.get("moves", []))
    hours = min(len(v) for v in kinds.values())
    return [sum(v[h] for v in kinds.values()) for h in range(hours)]


STYLES = ({"linestyle": "-"}, {"linestyle": "--", "alpha": 0.85})


def hours_axis(ax, end_seconds):
    if end_seconds > 3 * 3600:
        ax.set_xlabel("simulated hours")
        return 3600.0
    ax.set_xlabel("simulated minutes")
    return 60.0


@contextlib.contextmanager
def figure(out, height, rows=1):
    """A figure 8 inches wide of `rows` plots sharing their x axis; yields its axes (one, or a
    list), and lays it out and writes it to `out` when the block ends."""
    fig, axes = plt.subplots(rows, 1, figsize=(8, height), dpi=DPI, **({"sharex": True} if rows > 1 else {}))
    yield axes
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def hour_steps(ax, series, **kw):
    """A per-hour series drawn as steps centred on each hour of the run."""
    ax.step([h + 0.5 for h in range(len(series))], series, where="mid", **kw)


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
    with figure(out, 4.2) as ax:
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
        ax.set_yticks(range(0, int(top) + 1, 1 if top <= 12 else 5))
        ax.set_title("Facility levels")
        ax.grid(alpha=0.3)
        if columns:
            ax.legend(fontsize=7, title="facility", title_fontsize=7, loc="upper left", bbox_to_anchor=(1.01, 1.0))


def plot_car(runs, end, out):
    with figure(out, 3.6) as ax:
        unit = hours_axis(ax, end)
        top = [1]
        for run, style in zip(runs, STYLES):
            xs, levels = step_series(run.rows, "car_level", run.end)
            _, progress = step_series(run.rows, "car_progress", run.end)
            total = [lv + p for lv, p in zip(levels, progress)]
            top += total
            ax.step([x / unit for x in xs], total, where="post", color="tab:red", linewidth=1.8, label=run.label, **style)
        ax.set_ylabel("car level + share built")
        ax.set_ylim(0.95, max(top) + 1.05)
        ax.set_title("Car progress (whole numbers: cars begun; first run)")
        if len(runs) > 1:
            ax.legend(fontsize=8, loc="upper left")
        ax.grid(alpha=0.3)


def plot_gaps(summary, out):
    gaps = summary.get("first_hour", {}).get("gaps", [])
    with figure(out, 3.6) as ax:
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


def binned_shares(rows, end, bin_len, columns):
    """Time-weighted share of the crew per bin for each of `columns` (functions of a row), over
    time in the game only: time away is left out."""
    bins = int(end // bin_len) + 1
    num = {c: [0.0] * bins for c in columns}
    den = [0.0] * bins
    for i, r in enumerate(rows):
        t0 = float(r["t"])
        t1 = float(rows[i + 1]["t"]) if i + 1 < len(rows) else end
        if r.get("in_game", "1") != "1":
            continue
        crew = float(r["workers"])
        while t0 < t1:
            b = int(t0 // bin_len)
            edge = min(t1, (b + 1) * bin_len)
            for c, f in columns.items():
                num[c][b] += f(r) * (edge - t0)
            den[b] += crew * (edge - t0)
            t0 = edge
    keep = [b for b in range(bins) if den[b] > 0]
    return keep, {c: [num[c][b] / den[b] for b in keep] for c in columns}


def plot_workers(runs, end, out):
    with figure(out, 3.4) as ax:
        unit = hours_axis(ax, end)
        bin_len = 60.0 if end <= 3 * 3600 else 600.0
        drawn = False
        for run, style in zip(runs, STYLES):
            if not run.rows or "workers_car" not in run.rows[0]:
                continue
            keep, shares = binned_shares(run.rows, run.end, bin_len, {
                "facility": lambda r: float(r["workers_busy"]) - float(r["workers_car"]),
                "car": lambda r: float(r["workers_car"]),
            })
            centres = [(b + 0.5) * bin_len / unit for b in keep]
            idle = [1 - f - c for f, c in zip(shares["facility"], shares["car"])]
            tag = f" · {run.label}" if len(runs) > 1 else ""
            ax.step(centres, shares["facility"], where="mid", color="tab:blue", label="facility" + tag, **style)
            ax.step(centres, shares["car"], where="mid", color="tab:red", label="car" + tag, **style)
            ax.step(centres, idle, where="mid", color="tab:gray", label="idle" + tag, **style)
            drawn = True
        if drawn:
            ax.set_ylim(0, 1.05)
            ax.set_ylabel(f"share of workers ({int(bin_len / 60)} min mean)")
            ax.legend(fontsize=7, loc="upper left", bbox_to_anchor=(1.01, 1.0))
        else:
            ax.text(0.5, 0.5, "No worker split in this timeline", ha="center", va="center", transform=ax.transAxes)
            ax.set_yticks([])
        ax.set_title("Worker time: facility, car, idle (in the game; first run)")
        ax.grid(alpha=0.3)


def plot_stock(runs, end, out):
    with figure(out, 5.2, 2) as axes:
        unit = 3600.0 if end > 3 * 3600 else 60.0
        for ax, point, colour in zip(axes, ("metal", "glass"), ("tab:gray", "tab:cyan")):
            for run, style in zip(runs, STYLES):
                if not run.rows or f"{point}_capacity" not in run.rows[0]:
                    continue
                xs, stock = step_series(run.rows, f"{point}_stock", run.end)
                _, cap = step_series(run.rows, f"{point}_capacity", run.end)
                empty = run.first.get("stock", {}).get(f"{point}_empty_share", 0.0)
                tag = f"{run.label}: " if len(runs) > 1 else ""
                ax.step([x / unit for x in xs], stock, where="post", color=colour, linewidth=1.2,
                        label=f"{tag}stock (empty {empty * 100:.1f} % of the time)", **style)
                ax.step([x / unit for x in xs], cap, where="post", color="black", linewidth=0.9,
                        label=f"{tag}capacity (refill)", **style)
            ax.set_ylabel(f"{point} units")
            ax.set_title(f"{point.capitalize()} Yard: stock against capacity (first run)", fontsize=10)
            ax.legend(fontsize=7, loc="upper left")
            ax.grid(alpha=0.3)
        axes[-1].set_xlabel("simulated hours" if unit == 3600.0 else "simulated minutes")


def plot_ads(runs, out):
    with figure(out, 3.6) as ax:
        for run, style in zip(runs, STYLES):
            tag = f" · {run.label}" if len(runs) > 1 else ""
            inter = run.per_hour(lambda h: h.get("interstitials"))
            rewarded = run.per_hour(rewarded_total)
            hour_steps(ax, inter, color="tab:orange", label="interstitials" + tag, **style)
            hour_steps(ax, rewarded, color="tab:purple", label="rewarded (all kinds)" + tag, **style)
            kinds = run.first.get("per_hour", {}).get("rewarded", {})
            for kind in sorted(kinds):
                series = run.per_hour(lambda h, k=kind: h.get("rewarded", {}).get(k))
                if series and max(series) > 0:
                    hour_steps(ax, series, linewidth=0.8, label=f"{kind}{tag}", **style)
        ax.set_xlabel("hour of the run")
        ax.set_ylabel("advertisements in the hour")
        ax.set_title("Advertisements per hour by kind (median over runs)")
        ax.legend(fontsize=6, loc="upper left", bbox_to_anchor=(1.01, 1.0))
        ax.grid(alpha=0.3)


def plot_moves(runs, out):
    with figure(out, 5.2, 2) as (ax1, ax2):
        for run, style in zip(runs, STYLES):
            moves = run.per_hour(lambda h: h.get("moves"))
            waits = run.per_hour(lambda h: h.get("longest_own_wait"))
            hour_steps(ax1, moves, color="tab:green", label=run.label, **style)
            hour_steps(ax2, [w / 60 for w in waits], color="tab:red", label=run.label, **style)
        ax1.set_ylabel("own moves")
        ax1.set_title("The player's own moves per hour, and the longest wait for its next one (median over runs)",
                      fontsize=10)
        ax2.axhline(5, color="black", linestyle=":", linewidth=1, label="5 minutes")
        ax2.set_ylabel("longest own wait (min)")
        ax2.set_xlabel("hour of the run (hours away show no moves and no wait)")
        for ax in (ax1, ax2):
            ax.grid(alpha=0.3)
            ax.legend(fontsize=7, loc="upper right")


def plot_car_times(runs, out):
    with figure(out, 3.4) as ax:
        for run, style in zip(runs, STYLES):
            times = run.car_times()
            if times:
                ax.plot([lv for lv, _ in times], [t / 60 for _, t in times], marker="o", markersize=3, color="tab:brown",
                        label=run.label, **style)
        ax.set_xlabel("car level")
        ax.set_ylabel("minutes for the car")
        ax.set_yscale("log")
        ax.set_title("Time per car against car level (median over runs; time away included)")
        ax.grid(alpha=0.3, which="both")
        if len(runs) > 1:
            ax.legend(fontsize=8)


def spread_names(spread):
    """The milestones a designer reads first: the headline ones, each facility's first build, the cars."""
    keep = []
    for n in spread:
        if n in ("first_build", "first_car_part", "first_hour_longest_gap") or n.startswith("car_") or n.endswith("_level_1"):
            keep.append(n)
    return keep


def plot_spread(spread, out):
    names = spread_names(spread)
    with figure(out, max(2.5, 0.32 * len(names) + 1)) as ax:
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


def verdict(ok):
    return '<span class="ok">on target</span>' if ok else '<span class="miss">misses the target</span>'


def headline_rows(run):
    fb = run.median_milestone("first_build")
    gap = run.median_milestone("first_hour_longest_gap")
    car = run.median_milestone("car_1")
    return [
        ("First build", fb, "within 1 minute", fb is not None and fb <= FIRST_BUILD_TARGET),
        ("Longest wait with nothing to decide (first hour)", gap, "at most 2 minutes",
         gap is not None and gap <= DECISION_GAP_TARGET),
        ("First car", car, "15 to 20 minutes", car is not None and FIRST_CAR_TARGET[0] <= car <= FIRST_CAR_TARGET[1]),
    ]


def pacing_rows(run):
    """The figures a designer compares between players or tables (medians over the runs)."""
    waits = run.per_hour(lambda h: h.get("longest_own_wait"))

    def wait_at(hour):
        return clock(waits[hour - 1]) if len(waits) >= hour else "-"

    def rate(x):
        return "-" if x is None else f"{x:.1f}"

    rows = [
        ("First car", clock(run.median_milestone("car_1"))),
        ("Rewarded advertisements per hour of play", rate(run.hourly_rate(rewarded_total))),
        ("Interstitials per hour of play", rate(run.hourly_rate(lambda h: h.get("interstitials")))),
        ("Everything at its highest level", clock(run.median_milestone("all_max_level"))),
        ("Longest own wait in hour 1", wait_at(1)),
        ("Longest own wait in hour 4", wait_at(4)),
        ("Longest own wait in hour 8", wait_at(8)),
    ]
    split = [r.get("worker_time") for r in run.runs if r.get("worker_time")]
    if split:
        rows.append(("Worker time: facility / car / idle",
                     " / ".join(f"{statistics.median(x[k] for x in split) * 100:.0f} %" for k in ("facility", "car", "idle"))))
    stock = [r.get("stock") for r in run.runs if r.get("stock")]
    if stock:
        rows.append(("Time with the yard empty: metal / glass",
                     " / ".join(f"{statistics.median(x[k] for x in stock) * 100:.1f} %"
                                for k in ("metal_empty_share", "glass_empty_share"))))
    moves = run.hourly_rate(lambda h: h.get("moves"))
    rows.append(("Own moves per hour of play", rate(moves)))
    return rows


def main(argv):
    args = argv[1:]
    compare = None
    if "--compare" in args:
        i = args.index("--compare")
        if i + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        compare = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    run = Run(args[0])
    d = run.dir
    runs = [run] + ([Run(compare)] if compare else [])
    end = max(r.end for r in runs)
    first, spread, top = run.first, run.spread, run.top
    perf = json.loads((d / "perf.json").read_text()) if (d / "perf.json").exists() else None

    plots = [("levels.png", "Facility levels over time (first run)"), ("car.png", "Car progress over time"),
             ("cartime.png", "Time per car against car level"), ("stock.png", "Stock against capacity"),
             ("ads.png", "Advertisements per hour"), ("moves.png", "The player's own moves and waits"),
             ("workers.png", "Worker time"), ("gaps.png", "Waits between decisions (first run, first hour)")]
    plot_levels(run.rows, run.end, d / "levels.png")
    plot_car(runs, end, d / "car.png")
    plot_car_times(runs, d / "cartime.png")
    plot_stock(runs, end, d / "stock.png")
    plot_ads(runs, d / "ads.png")
    plot_moves(runs, d / "moves.png")
    plot_workers(runs, end, d / "workers.png")
    plot_gaps(first, d / "gaps.png")
    if spread is not None:
        plot_spread(spread, d / "spread.png")
        plots.append(("spread.png", "Spread over runs"))

    title = f"Carworks simulation: {first['player']} player, {first['hours']:g} h"
    title += f", {top['runs']} runs (medians)" if spread is not None else f", seed {first['seed']}"
    if compare:
        title += f" · compared with {runs[1].label}"
    parts = [
        "<!doctype html><html><head><meta charset='utf-8'>",
        f"<title>{html.escape(title)}</title>",
        "<style>body{font-family:DejaVu Sans,sans-serif;margin:24px;color:#222;max-width:960px}"
        "table{border-collapse:collapse;margin:12px 0}td,th{border:1px solid #ccc;padding:4px 10px;text-align:left}"
        "th{background:#f0f0f0}.ok{color:#1a7f37;font-weight:bold}.miss{color:#c62828;font-weight:bold}"
        "img{max-width:100%;border:1px solid #ddd;margin:6px 0}</style></head><body>",
        f"<h1>{html.escape(title)}</h1>",
        "<table><tr><th>Milestone</th>" + "".join(f"<th>{html.escape(r.label)}</th>" for r in runs) +
        "<th>Target</th></tr>",
    ]
    heads = [headline_rows(r) for r in runs]
    for i, (name, _, target, _) in enumerate(heads[0]):
        cells = "".join(f"<td>{clock(h[i][1])} {verdict(h[i][3])}</td>" for h in heads)
        parts.append(f"<tr><td>{html.escape(name)}</td>{cells}<td>{target}</td></tr>")
    parts.append("</table>")
    parts.append("<h2>Pacing</h2><table><tr><th>Figure</th>" + "".join(f"<th>{html.escape(r.label)}</th>" for r in runs) + "</tr>")
    paces = [pacing_rows(r) for r in runs]
    for i, (name, _) in enumerate(paces[0]):
        cells = "".join(f"<td>{html.escape(p[i][1]) if i < len(p) else '-'}</td>" for p in paces)
        parts.append(f"<tr><td>{html.escape(name)}</td>{cells}</tr>")
    parts.append("</table>")
    for r in run.runs:
        if "violation" in r:
            v = r["violation"]
            parts.append(f"<p class='miss'>Seed {r['seed']}: check failed at frame {v['frame']}: {html.escape(v['rule'])}: "
                         f"{html.escape(v['state'])}</p>")
    material = first.get("material", {})
    parts.append(f"<p>First run: taps {first.get('taps', 0)}; times away: {first['offline']['absences']} "
                 f"({clock(first['offline']['seconds'])}); units taken from the resource points: "
                 f"{material.get('taken_from_points', 0)}, delivered: {material.get('delivered', 0)}.</p>")
    if perf:
        parts.append(f"<p>Speed: {perf['sim_seconds_per_wall_second']:g} simulated seconds per second "
                     f"({perf['microseconds_per_frame']:g} µs per frame); start-up {perf['startup_to_first_frame_ms']:g} ms; "
                     f"peak resident {perf['peak_resident_bytes'] / 2**20:.1f} MiB.</p>")
    for file, caption in plots:
        parts.append(f"<h2>{html.escape(caption)}</h2><img src='{file}' alt='{html.escape(caption)}'>")
    m = first.get("milestones", {})
    parts.append("<h2>Milestones</h2><table><tr><th>Milestone</th><th>First run</th>")
    if spread is not None:
        parts.append("<th>Runs</th><th>Median</th><th>10th</th><th>90th percentile</th>")
    parts.append("</tr>")
    names = list(spread.keys()) if spread is not None else list(m.keys())
    for n in names:
        row = f"<tr><td>{html.escape(n)}</td><td>{clock(m.get(n))}</td>"
        if spread is not None:
            sp = spread[n]
            row += f"<td>{sp['runs']}</td><td>{clock(sp['median'])}</td><td>{clock(sp['p10'])}</td><td>{clock(sp['p90'])}</td>"
        parts.append(row + "</tr>")
    parts.append("</table></body></html>\n")
    (d / "report.html").write_text("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
