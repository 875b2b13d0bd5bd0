#!/usr/bin/env python3
"""Draws docs/architecture.svg from docs/architecture.txt.

    tools/make_architecture_svg.py           write the SVG
    tools/make_architecture_svg.py --check   exit 1 when the layer list differs from
                                             cmake/Layers.cmake or the SVG is not up to date

Plain Python, no packages: the picture is a column of layer boxes (lowest at the bottom), each
naming the layers it uses as cmake/Layers.cmake declares them, the hosts beside the game session,
and the game ports that carry calls upwards.
"""
import html
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "docs" / "architecture.txt"
TARGET = ROOT / "docs" / "architecture.svg"
LAYERS_CMAKE = ROOT / "cmake" / "Layers.cmake"

BOX_W, BOX_H, GAP = 420, 34, 10
LEFT, TOP = 40, 60
HOST_X = LEFT + BOX_W + 150
HOST_W = 300


def parse(text):
    layers, hosts, hooks = [], [], []
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        kind, _, rest = line.partition(" ")
        name, _, note = (part.strip() for part in rest.partition("|"))
        {"layer": layers, "host": hosts, "hook": hooks}[kind].append((name, note))
    return layers, hosts, hooks


def cmake_layers():
    """The declared layers, in order, each with the layers it uses."""
    graph = {}
    for m in re.finditer(r"^cw_layer\(([^)]*)\)", LAYERS_CMAKE.read_text(), re.M):
        words = m.group(1).split()
        graph[words[0]] = words[2:] if len(words) > 2 and words[1] == "USES" else []
    return graph


def esc(s):
    return html.escape(s, quote=True)


def render(layers, graph, hosts, hooks):
    n = len(layers)
    height = TOP + n * (BOX_H + GAP) + 40 + 22 * (len(hooks) + 1)
    width = HOST_X + HOST_W + 40
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans, sans-serif" font-size="12">',
        '<defs><marker id="down" markerWidth="8" markerHeight="8" refX="4" refY="7" orient="auto">'
        '<path d="M0,0 L8,0 L4,8 z" fill="#555"/></marker>'
        '<marker id="left" markerWidth="8" markerHeight="8" refX="1" refY="4" orient="auto">'
        '<path d="M8,0 L8,8 L0,4 z" fill="#2a6"/></marker></defs>',
        f'<rect width="{width}" height="{height}" fill="#fff"/>',
        f'<text x="{LEFT}" y="28" font-size="16" font-weight="bold">Carworks layers</text>',
        f'<text x="{LEFT}" y="46" fill="#555">each folder is one library and may use only the layers it names (and what they use)</text>',
    ]
    ys = {}
    for i, (name, note) in enumerate(reversed(layers)):
        y = TOP + i * (BOX_H + GAP)
        ys[name] = y
        fill = "#dde8f7" if name in ("game", "app", "sim") else "#eef2f6" if name != "platform" else "#e4eadf"
        out.append(f'<rect x="{LEFT}" y="{y}" width="{BOX_W}" height="{BOX_H}" rx="5" fill="{fill}" stroke="#789"/>')
        out.append(f'<text x="{LEFT + 10}" y="{y + 14}" font-weight="bold">src/{esc(name)}</text>')
        uses = graph.get(name, [])
        if uses:
            out.append(f'<text x="{LEFT + BOX_W - 10}" y="{y + 14}" fill="#555" font-size="10.5" '
                       f'text-anchor="end">uses {esc(", ".join(uses))}</text>')
        out.append(f'<text x="{LEFT + 10}" y="{y + 28}" fill="#444" font-size="10.5">{esc(note)}</text>')
    game_y = ys.get("game", TOP) + BOX_H / 2
    out.append(f'<text x="{HOST_X}" y="{TOP - 8}" font-weight="bold">hosts: they drive a GameSession</text>')
    for i, (name, note) in enumerate(hosts):
        y = TOP + i * (BOX_H + GAP)
        out.append(f'<rect x="{HOST_X}" y="{y}" width="{HOST_W}" height="{BOX_H}" rx="5" fill="#e9f6ee" stroke="#2a6"/>')
        out.append(f'<text x="{HOST_X + 10}" y="{y + 14}" font-weight="bold">{esc(name)}</text>')
        out.append(f'<text x="{HOST_X + 10}" y="{y + 28}" fill="#444" font-size="10.5">{esc(note)}</text>')
        out.append(f'<line x1="{HOST_X}" y1="{y + BOX_H / 2}" x2="{LEFT + BOX_W + 4}" y2="{game_y}" '
                   f'stroke="#2a6" stroke-width="1" marker-end="url(#left)"/>')
    y = TOP + n * (BOX_H + GAP) + 20
    out.append(f'<text x="{LEFT}" y="{y}" font-weight="bold">calls that go up: the game ports (src/core/GamePorts.hpp), filled by the game session</text>')
    for i, (name, note) in enumerate(hooks):
        out.append(f'<text x="{LEFT + 10}" y="{y + 22 * (i + 1)}">{esc(name)}: {esc(note)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    layers, hosts, hooks = parse(SOURCE.read_text())
    graph = cmake_layers()
    svg = render(layers, graph, hosts, hooks)
    if "--check" in sys.argv:
        ok = True
        if [name for name, _ in layers] != list(graph):
            print("docs/architecture.txt: the layers differ from the cw_layer() list in cmake/Layers.cmake", file=sys.stderr)
            ok = False
        if not TARGET.exists() or TARGET.read_text() != svg:
            print("docs/architecture.svg is out of date: run tools/make_architecture_svg.py", file=sys.stderr)
            ok = False
        return 0 if ok else 1
    TARGET.write_text(svg)
    return 0


if __name__ == "__main__":
    sys.exit(main())
