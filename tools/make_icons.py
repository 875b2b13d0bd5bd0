#!/usr/bin/env python3
"""Draws the game's app icon (a red car in front of the factory's sky) as square PNG files.

    python3 tools/make_icons.py --out DIR [--sizes 192,512]

writes DIR/icon-<size>.png for each size. The drawing is resolution independent (signed-distance
shapes from make_sprites.py, in a 100 x 100 design square), so the same call makes the web page's
icons (192, 512: web/icons/, committed) and a desktop package's hicolor set (16 to 512). The
picture fills the whole square and keeps everything that matters inside the middle 80 %, so a
phone may cut it to a circle or a rounded square ("maskable").
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import (  # noqa: E402  (the sprite tool's canvas, shapes and palette)
    Canvas, circle, rbox, INK, WHITE, GLASS, GLASS_DEEP, METAL_DARK, METAL_LIGHT, PAINT, SAND,
)

SKY_TOP = (0x8C, 0xC8, 0xEE)   # the page's theme colour
GROUND = (0x5A, 0x6B, 0x7D)


def draw(size):
    c = Canvas(size, size)
    k = size / 100.0

    def S(shape):
        d, (x0, y0, x1, y1) = shape
        return (lambda x, y: d(x / k, y / k) * k), (x0 * k, y0 * k, x1 * k, y1 * k)

    c.fill(*S(rbox(50, 50, 50, 50)), SKY_TOP)
    c.fill(*S(rbox(50, 86, 50, 14)), GROUND)
    c.fill(*S(rbox(50, 73.5, 50, 1.5)), METAL_LIGHT)
    # The factory behind: a hall with a saw-tooth roof and a chimney.
    c.fill(*S(rbox(30, 44, 19, 14, 1.5)), METAL_DARK)
    c.fill(*S(rbox(41, 24, 3, 9, 1)), METAL_DARK)
    c.fill(*S(circle(46, 12, 4)), WHITE, 0.8)
    c.fill(*S(circle(52, 8, 3)), WHITE, 0.6)
    for x in (16, 26, 36):
        c.fill(*S(rbox(x + 2, 48, 3, 4, 0.8)), SAND)
    # The car: body, cabin with its windows, wheels.
    c.fill(*S(rbox(55, 63, 33, 8, 4)), PAINT)
    c.fill(*S(rbox(52, 51, 18, 8, 5)), PAINT)
    c.fill(*S(rbox(44.5, 51.5, 7, 5, 2)), GLASS)
    c.fill(*S(rbox(60, 51.5, 7, 5, 2)), GLASS)
    c.fill(*S(rbox(86, 62, 2, 2.5, 1)), SAND)
    c.fill(*S(rbox(24, 63, 1.8, 2.5, 0.8)), GLASS_DEEP)
    for x in (35, 74):
        c.fill(*S(circle(x, 71, 8.5)), INK)
        c.fill(*S(circle(x, 71, 4)), METAL_LIGHT)
    return c


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True, help="folder for icon-<size>.png")
    ap.add_argument("--sizes", default="192,512", help="comma-separated edges in pixels (16..1024)")
    args = ap.parse_args()
    sizes = [int(s) for s in args.sizes.split(",") if s.strip()]
    if not sizes or any(s < 16 or s > 1024 for s in sizes):
        ap.error("sizes must lie in 16..1024")
    os.makedirs(args.out, exist_ok=True)
    for s in sizes:
        draw(s).save(os.path.join(args.out, f"icon-{s}.png"))


if __name__ == "__main__":
    main()
