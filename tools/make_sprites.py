#!/usr/bin/env python3
"""Draws the interface sprites (icons, buttons, panels) into assets/Atlas/UI as PNG files.

Pure standard library: shapes are signed-distance functions, so edges are anti-aliased with one
sample per pixel. Every colour comes from docs/palette.md. Run from anywhere:
    python3 tools/make_sprites.py [--out FOLDER]   (default: assets/Atlas/UI)
The output is committed; re-run after changing a drawing.
"""
import argparse
import math
import os
import struct
import zlib

# --- palette (docs/palette.md) --------------------------------------------------------------
INK = (0x2B, 0x2D, 0x42)
WHITE = (0xFF, 0xFF, 0xFF)
CREAM = (0xFF, 0xF8, 0xEC)
GLASS = (0x7F, 0xD3, 0xF7)
GLASS_DEEP = (0x3A, 0x9B, 0xD9)
GLASS_TINT = (0x5F, 0xC9, 0xB0)
METAL = (0xA7, 0xB1, 0xBC)
METAL_DARK = (0x6B, 0x76, 0x82)
METAL_LIGHT = (0xD9, 0xDF, 0xE5)
PAINT = (0xE6, 0x39, 0x46)
SAND = (0xF2, 0xC1, 0x4E)
ORANGE = (0xF4, 0x8C, 0x2B)
GREEN = (0x14, 0xC8, 0x19)
BLUE = (0x45, 0x7B, 0xFF)
YELLOW = (0xFF, 0xBF, 0x4C)
GREY = (0x89, 0x89, 0x89)
BRICK = (0xB5, 0x5D, 0x3C)
SKIN = (0xF6, 0xC8, 0x9F)
MODEL_COLORS = {1: (0xE6, 0x39, 0x46), 2: (0x2A, 0x9D, 0x8F)}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, dist, bbox, color, alpha=1.0):
        x0, y0, x1, y1 = bbox
        x0, y0 = max(0, int(x0) - 2), max(0, int(y0) - 2)
        x1, y1 = min(self.w, int(x1) + 3), min(self.h, int(y1) + 3)
        r, g, b = (c / 255.0 for c in color)
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                cov = 0.5 - dist(x + 0.5, y + 0.5)
                if cov <= 0.0:
                    continue
                a = alpha * (1.0 if cov >= 1.0 else cov)
                p = self.px[row + x]
                # "over" compositing, straight alpha
                out_a = a + p[3] * (1.0 - a)
                if out_a <= 0:
                    continue
                k = p[3] * (1.0 - a)
                p[0] = (r * a + p[0] * k) / out_a
                p[1] = (g * a + p[1] * k) / out_a
                p[2] = (b * a + p[2] * k) / out_a
                p[3] = out_a

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


# --- shapes: (distance function, bounding box) ----------------------------------------------
def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def rbox(cx, cy, hw, hh, rad=0.0, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def d(x, y):
        lx, ly = x - cx, y - cy
        lx, ly = lx * ca + ly * sa, -lx * sa + ly * ca
        qx, qy = abs(lx) - hw + rad, abs(ly) - hh + rad
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - rad

    e = math.hypot(hw, hh)
    return d, (cx - e, cy - e, cx + e, cy + e)


def seg(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
        return math.hypot(px - vx * t, py - vy * t) - r

    return d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def poly(pts):
    n = len(pts)

    def d(x, y):
        best, inside = 1e9, False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best

    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return d, (min(xs), min(ys), max(xs), max(ys))


def ring(cx, cy, r, t):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - t), (cx - r - t, cy - r - t, cx + r + t, cy + r + t)


def arc(cx, cy, r, t, a0, a1):
    """Ring segment between angles a0..a1 (degrees, 0 = right, counter-clockwise, y down)."""
    def d(x, y):
        ang = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        within = lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        if within:
            return abs(math.hypot(x - cx, y - cy) - r) - t
        ends = []
        for a in (a0, a1):
            ex, ey = cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))
            ends.append(math.hypot(x - ex, y - ey) - t)
        return min(ends)

    return d, (cx - r - t, cy - r - t, cx + r + t, cy + r + t)


def grow(shape, by):
    d, (x0, y0, x1, y1) = shape
    return (lambda x, y: d(x, y) - by), (x0 - by, y0 - by, x1 + by, y1 + by)


def draw(cv, shape, color, outline=INK, width=4.0, alpha=1.0):
    if outline is not None and width > 0:
        cv.fill(*grow(shape, width), outline, alpha)
    cv.fill(*shape, color, alpha)


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


# --- lettering: strokes on a 4 x 6 grid, enough for digits and short tags ---------------------
STROKES = {
    "0": [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0)],
    "1": [(2, 0, 2, 6), (1, 1, 2, 0), (1, 6, 3, 6)],
    "2": [(0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 0, 3), (0, 3, 0, 6), (0, 6, 4, 6)],
    "3": [(0, 0, 4, 0), (4, 0, 4, 6), (1, 3, 4, 3), (0, 6, 4, 6)],
    "4": [(0, 0, 0, 3), (0, 3, 4, 3), (4, 0, 4, 6)],
    "5": [(4, 0, 0, 0), (0, 0, 0, 3), (0, 3, 4, 3), (4, 3, 4, 6), (4, 6, 0, 6)],
    "6": [(4, 0, 0, 0), (0, 0, 0, 6), (0, 6, 4, 6), (4, 6, 4, 3), (4, 3, 0, 3)],
    "7": [(0, 0, 4, 0), (4, 0, 1.5, 6)],
    "8": [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0), (0, 3, 4, 3)],
    "N": [(0, 6, 0, 0), (0, 0, 4, 6), (4, 6, 4, 0)],
    "E": [(4, 0, 0, 0), (0, 0, 0, 6), (0, 6, 4, 6), (0, 3, 3, 3)],
    "W": [(0, 0, 1, 6), (1, 6, 2, 2.5), (2, 2.5, 3, 6), (3, 6, 4, 0)],
    "!": [(2, 0, 2, 3.8)],
}


def text(cv, s, x, y, cell, color, weight, outline=INK):
    """Draws `s` with its top-left at (x, y); `cell` is the grid unit in pixels."""
    shapes = []
    for i, ch in enumerate(s):
        ox = x + i * cell * 5.6
        for (ax, ay, bx, by) in STROKES[ch]:
            shapes.append(seg(ox + ax * cell, y + ay * cell, ox + bx * cell, y + by * cell, weight))
        if ch == "!":
            shapes.append(circle(ox + 2 * cell, y + 5.6 * cell, weight * 1.1))
    if outline is not None:
        for sh in shapes:
            cv.fill(*grow(sh, weight * 0.7), outline)
    for sh in shapes:
        cv.fill(*sh, color)


def badge(cv, number, color):
    draw(cv, circle(104, 104, 20), color, width=4)
    text(cv, str(number), 98, 94, 3.3, WHITE, 2.6, outline=None)


# --- pictures (128 x 128) ---------------------------------------------------------------------
def pane(cv, cx, cy, hw, hh, color, angle=-12):
    draw(cv, rbox(cx, cy, hw, hh, 8, angle), color)
    for k, (ox, l) in enumerate(((-0.35, 0.55), (-0.05, 0.35))):
        a = math.radians(angle)
        sx, sy = cx + ox * hw * 2 * math.cos(a), cy + ox * hw * 2 * math.sin(a)
        cv.fill(*seg(sx - 6, sy + hh * l, sx + 10, sy - hh * l, 3.5 - k), WHITE, 0.85)


def ingot(cv, cx, cy, s=1.0, color=METAL):
    w, h, top = 34 * s, 16 * s, 24 * s
    body = poly([(cx - w, cy + h), (cx + w, cy + h), (cx + top, cy - h), (cx - top, cy - h)])
    draw(cv, body, color)
    cv.fill(*poly([(cx - top + 3, cy - h + 3), (cx + top - 3, cy - h + 3), (cx + top * 0.8, cy - h * 0.2), (cx - top * 0.8, cy - h * 0.2)]), METAL_LIGHT)


def windshield(cv, cx, cy, color):
    draw(cv, poly([(cx - 46, cy + 24), (cx + 46, cy + 24), (cx + 30, cy - 26), (cx - 30, cy - 26)]), color)
    cv.fill(*seg(cx - 18, cy + 12, cx - 4, cy - 16, 4), WHITE, 0.85)
    cv.fill(*seg(cx - 4, cy + 12, cx + 6, cy - 8, 3), WHITE, 0.7)


def side_window(cv, cx, cy, color):
    draw(cv, poly([(cx - 44, cy + 24), (cx + 44, cy + 24), (cx + 44, cy - 10), (cx + 14, cy - 28), (cx - 30, cy - 28)]), color)
    cv.fill(*seg(cx - 24, cy + 12, cx - 8, cy - 18, 4), WHITE, 0.85)


def can(cv, cx, cy, color):
    draw(cv, rbox(cx, cy + 8, 30, 34, 8), color)
    draw(cv, rbox(cx, cy - 26, 32, 7, 5), METAL)
    cv.fill(*rbox(cx, cy + 10, 20, 12, 4), WHITE)
    cv.fill(*circle(cx, cy + 10, 7), color)
    draw(cv, seg(cx + 14, cy - 30, cx + 14, cy - 12, 4), color, width=3)


def furnace(cv, glow_shape):
    draw(cv, rbox(64, 76, 46, 36, 6), BRICK)
    for yy in (58, 76, 94):
        cv.fill(*seg(24, yy, 104, yy, 1.5), shade(BRICK, 0.7))
    draw(cv, rbox(64, 84, 24, 20, 10), ORANGE)
    cv.fill(*rbox(64, 88, 14, 12, 7), YELLOW)
    draw(cv, rbox(94, 28, 8, 16, 3), METAL_DARK)
    glow_shape()


def gear(cv, cx, cy, r, color):
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        teeth.append(rbox(cx + math.cos(a) * r, cy + math.sin(a) * r, 7, 6, 2, i * 45))
    for t in teeth:
        draw(cv, t, color, width=3)
    draw(cv, circle(cx, cy, r), color, width=3)
    draw(cv, circle(cx, cy, r * 0.35), METAL_LIGHT, width=3)


def head(cv, cx, cy, hat=YELLOW):
    draw(cv, rbox(cx, cy + 36, 30, 18, 14), BLUE)
    draw(cv, circle(cx, cy, 24), SKIN)
    cv.fill(*circle(cx - 8, cy + 2, 3), INK)
    cv.fill(*circle(cx + 8, cy + 2, 3), INK)
    cv.fill(*seg(cx - 6, cy + 12, cx + 6, cy + 12, 2), INK)
    if hat:
        draw(cv, poly([(cx - 28, cy - 8), (cx + 28, cy - 8), (cx + 22, cy - 26), (cx, cy - 32), (cx - 22, cy - 26)]), hat)
        cv.fill(*seg(cx - 32, cy - 8, cx + 32, cy - 8, 3), shade(hat, 0.8))


def car_body(cv, color, cx=64, cy=70):
    draw(cv, poly([(cx - 54, cy + 14), (cx + 54, cy + 14), (cx + 54, cy - 6), (cx + 30, cy - 10), (cx + 14, cy - 32),
                   (cx - 26, cy - 32), (cx - 40, cy - 10), (cx - 54, cy - 6)]), color)
    cv.fill(*poly([(cx - 30, cy - 12), (cx - 20, cy - 27), (cx - 4, cy - 27), (cx - 4, cy - 12)]), GLASS)
    cv.fill(*poly([(cx + 2, cy - 12), (cx + 2, cy - 27), (cx + 11, cy - 27), (cx + 22, cy - 12)]), GLASS)
    for wx in (cx - 32, cx + 32):
        draw(cv, circle(wx, cy + 16, 13), INK, width=0)
        cv.fill(*circle(wx, cy + 16, 5), METAL_LIGHT)


# Part row (1..8, the car-part table's order) to the drawing of part_picture.
PART_PICTURES = {1: 1, 2: 6, 3: 9, 4: 5, 5: 10, 6: 11, 7: 4, 8: 7}


def part_picture(cv, index, color):
    if index == 1:  # chassis
        for y in (44, 84):
            draw(cv, rbox(60, y, 48, 6, 3), METAL_DARK)
        for x in (22, 48, 74, 100):
            draw(cv, rbox(x, 64, 5, 24, 2), METAL)
    elif index == 2:  # wheel
        draw(cv, circle(60, 62, 42), INK, width=0)
        draw(cv, circle(60, 62, 22), METAL_LIGHT, width=3)
        for i in range(5):
            a = math.radians(i * 72 - 90)
            cv.fill(*circle(60 + math.cos(a) * 12, 62 + math.sin(a) * 12, 3), METAL_DARK)
    elif index == 3:  # engine
        draw(cv, rbox(58, 74, 40, 28, 6), METAL_DARK)
        for x in (34, 58, 82):
            draw(cv, rbox(x, 38, 9, 12, 3), METAL)
        draw(cv, circle(58, 78, 12), color, width=3)
    elif index == 4:  # body shell
        car_body(cv, color)
    elif index == 5:  # door
        draw(cv, poly([(24, 108), (96, 108), (96, 30), (60, 18), (24, 38)]), color)
        cv.fill(*poly([(32, 60), (88, 60), (88, 36), (60, 27), (32, 42)]), GLASS)
        draw(cv, rbox(78, 76, 10, 3, 2), METAL_LIGHT, width=2)
    elif index == 6:  # windscreen
        windshield(cv, 60, 62, GLASS)
    elif index == 7:  # paint
        draw(cv, poly([(60, 16), (88, 62), (32, 62)]), color, width=0)
        draw(cv, circle(60, 74, 30), color)
        cv.fill(*circle(48, 68, 7), WHITE, 0.8)
    elif index == 9:  # frame: the welded beams of the body
        for a, b in (((24, 96), (104, 96)), ((24, 96), (36, 50)), ((104, 96), (96, 50)), ((36, 50), (50, 28)),
                     ((96, 50), (82, 28)), ((50, 28), (82, 28)), ((36, 50), (96, 50)), ((64, 50), (64, 96))):
            draw(cv, seg(a[0], a[1], b[0], b[1], 5), METAL_DARK, width=2)
    elif index == 10:  # lights: a headlamp and its beam
        for y in (40, 64, 88):
            cv.fill(*seg(78, 64, 118, y, 4), YELLOW, 0.9)
        draw(cv, circle(52, 64, 30), METAL_LIGHT)
        draw(cv, circle(52, 64, 18), YELLOW, width=3)
    elif index == 11:  # roof
        draw(cv, poly([(14, 84), (114, 84), (96, 44), (32, 44)]), color)
        cv.fill(*poly([(40, 52), (88, 52), (92, 62), (36, 62)]), WHITE, 0.5)
    elif index == 8:  # seat
        draw(cv, rbox(70, 48, 16, 34, 10, 12), color)
        draw(cv, rbox(52, 92, 32, 12, 8), color)
        draw(cv, rbox(70, 14, 10, 6, 4, 12), shade(color, 0.8), width=3)


def icon(name, painter, out, w=128, h=128):
    cv = Canvas(w, h)
    painter(cv)
    cv.save(os.path.join(out, name + ".png"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Atlas", "UI"))
    out = ap.parse_args().out
    os.makedirs(out, exist_ok=True)

    # Materials, named by their enumerator.
    icon("Glass", lambda c: pane(c, 64, 64, 38, 46, GLASS), out)
    icon("Metal", lambda c: ingot(c, 64, 68, 1.3), out)
    icon("Glass3", lambda c: windshield(c, 64, 66, GLASS_DEEP), out)
    icon("Glass4", lambda c: side_window(c, 64, 68, GLASS_TINT), out)

    def metal_piece(c):
        draw(c, rbox(64, 64, 44, 44, 10, 8), METAL)
        for dx, dy in ((-24, -24), (24, -24), (-24, 24), (24, 24)):
            a = math.radians(8)
            x, y = dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a)
            draw(c, circle(64 + x, 64 + y, 6), METAL_DARK, width=2)
        c.fill(*seg(40, 50, 76, 44, 3), METAL_LIGHT)
    icon("MetalPiece", metal_piece, out)
    icon("MetalCurved", lambda c: (draw(c, arc(64, 96, 54, 12, 25, 155), METAL), c.fill(*arc(64, 96, 58, 3, 45, 135), METAL_LIGHT)), out)

    def metal_strip(c):
        for i, y in enumerate((36, 64, 92)):
            draw(c, rbox(64 + (i - 1) * 6, y, 48, 9, 4, -6), METAL if i != 1 else METAL_LIGHT)
    icon("MetalStrip", metal_strip, out)
    icon("Paint", lambda c: can(c, 64, 64, PAINT), out)

    # Facilities: "M" + the facility type.
    icon("MMetalPoint", lambda c: (ingot(c, 44, 92, 0.8), ingot(c, 84, 92, 0.8), ingot(c, 64, 62, 0.8),
                                   draw(c, seg(86, 20, 112, 46, 5), BRICK, width=3), draw(c, arc(88, 44, 26, 5, 60, 150), METAL_DARK, width=3)), out)
    icon("MGlassPoint", lambda c: (draw(c, poly([(8, 112), (120, 112), (92, 70), (64, 58), (36, 70)]), SAND), pane(c, 64, 50, 22, 30, GLASS, -8)), out)
    def boot(c):
        # Training Lab: workers walk faster - a work boot with speed lines behind it.
        for y, x0 in ((48, 8), (66, 2), (84, 12)):
            c.fill(*seg(x0, y, x0 + 26, y, 4), METAL_DARK)
        draw(c, poly([(52, 22), (80, 22), (82, 70), (118, 84), (118, 104), (46, 104), (46, 60)]), ORANGE)
        draw(c, rbox(82, 108, 38, 6, 3), INK, width=0)
        for y in (38, 52):
            c.fill(*seg(58, y, 76, y, 2.5), INK)
    icon("MResearchers", boot, out)

    def crew(c):
        # Staff Office: one more worker per level - a second worker joins the first, with a plus.
        head(c, 44, 58, hat=YELLOW)
        head(c, 84, 50, hat=ORANGE)
        draw(c, circle(106, 26, 16), GREEN)
        c.fill(*seg(98, 26, 114, 26, 3), WHITE)
        c.fill(*seg(106, 18, 106, 34, 3), WHITE)
    icon("MResearchUnits", crew, out)

    def press(c):
        draw(c, rbox(64, 110, 52, 8, 3), METAL_DARK)
        draw(c, rbox(20, 64, 8, 46, 3), ORANGE)
        draw(c, rbox(108, 64, 8, 46, 3), ORANGE)
        draw(c, rbox(64, 22, 50, 10, 3), ORANGE)
        draw(c, rbox(64, 50, 8, 18, 2), METAL)
        draw(c, rbox(64, 72, 28, 6, 2), METAL_DARK)
        draw(c, rbox(64, 94, 26, 6, 2), METAL_LIGHT)
    icon("MMetalPieceDevice", press, out)

    def rollers(c):
        draw(c, rbox(64, 64, 60, 6, 2, 0), METAL_LIGHT)
        for y in (44, 84):
            draw(c, circle(64, y, 17), ORANGE)
            c.fill(*circle(64, y, 5), INK)
        draw(c, rbox(64, 112, 54, 6, 3), METAL_DARK)
    icon("MMetalStripDevice", rollers, out)
    icon("MMetalCurvedDevice", lambda c: (gear(c, 44, 44, 22, ORANGE), draw(c, arc(72, 118, 46, 9, 30, 150), METAL)), out)
    icon("MGlass3Device", lambda c: furnace(c, lambda: windshield_small(c, GLASS_DEEP)), out)
    icon("MGlass4Device", lambda c: furnace(c, lambda: side_small(c, GLASS_TINT)), out)

    def spray(c):
        draw(c, rbox(46, 76, 22, 38, 8), PAINT)
        draw(c, rbox(46, 32, 12, 8, 3), METAL)
        draw(c, rbox(46, 20, 6, 6, 2), INK, width=0)
        for x, y, r in ((72, 20, 5), (86, 14, 4), (84, 30, 6), (100, 24, 4), (98, 40, 5), (112, 34, 3)):
            c.fill(*circle(x, y, r), PAINT, 0.9)
        c.fill(*rbox(40, 80, 6, 22, 3), WHITE, 0.6)
    icon("MPaint", spray, out)

    # Car parts of both models: "Zadazi" + id, 1001-1008 and 2001-2008, each pictured as the part
    # its table row names (chassis, windscreen, frame, doors, lights, roof, body panels, paint).
    for model in (1, 2):
        for i in range(1, 9):
            def painter(c, i=i, model=model):
                part_picture(c, PART_PICTURES[i], MODEL_COLORS[model])
                badge(c, i, MODEL_COLORS[model])
            icon("Zadazi%d" % (model * 1000 + i), painter, out)

    # Interface art (white art is tinted by the image colour).
    def button(c):
        draw(c, rbox(64, 66, 60, 58, 26), shade(WHITE, 0.78), outline=None)
        draw(c, rbox(64, 60, 60, 56, 26), WHITE, outline=None)
        c.fill(*rbox(64, 36, 44, 8, 8), WHITE, 1.0)
    icon("ButtonWhite", button, out)
    icon("Panel", lambda c: draw(c, rbox(64, 64, 58, 58, 24), CREAM, width=5), out)
    icon("PanelDark", lambda c: draw(c, rbox(64, 64, 62, 62, 24), INK, outline=None, alpha=0.82), out)
    icon("Circle", lambda c: c.fill(*circle(64, 64, 62), WHITE), out)
    icon("Close", lambda c: (draw(c, circle(64, 64, 54), PAINT, width=5), c.fill(*seg(44, 44, 84, 84, 8), WHITE),
                             c.fill(*seg(84, 44, 44, 84, 8), WHITE)), out)

    def lock(c):
        draw(c, arc(64, 58, 24, 7, 0, 180), METAL_DARK)
        draw(c, rbox(64, 82, 38, 30, 8), YELLOW)
        draw(c, circle(64, 78, 7), INK, width=0)
        c.fill(*rbox(64, 90, 3, 9, 2), INK)
    icon("Lock", lock, out)

    def new_tag(c):
        draw(c, rbox(64, 64, 58, 30, 14, -8), PAINT, width=4)
        text(c, "NEW", 24, 48, 5.0, WHITE, 3.4, outline=None)
    icon("New", new_tag, out)
    icon("Finger", finger, out)
    icon("Standby", lambda c: draw(c, rbox(64, 64, 56, 56, 16), shade(CREAM, 0.9), outline=GREY, width=4), out)
    icon("Boost", lambda c: draw(c, poly([(72, 8), (28, 72), (60, 72), (48, 120), (100, 50), (66, 50), (84, 8)]), YELLOW, width=5), out)

    def clock(c):
        draw(c, circle(64, 64, 52), WHITE, width=6)
        c.fill(*seg(64, 64, 64, 30, 5), INK)
        c.fill(*seg(64, 64, 88, 72, 5), INK)
        c.fill(*circle(64, 64, 6), PAINT)
    icon("Clock", clock, out)
    icon("Worker", lambda c: head(c, 64, 52), out)

    # Bubbles over the characters' heads, their tails pointing down at the one they belong to:
    # what a worker carries (the material's icon sits inside), and the extra worker's "!".
    def pin(c):
        body, tail = rbox(64, 54, 56, 50, 24), poly([(42, 96), (86, 96), (64, 124)])
        for shape in (body, tail):
            c.fill(*grow(shape, 4), INK)
        for shape in (body, tail):
            c.fill(*shape, WHITE)
    icon("CargoPin", pin, out)

    def speak(c):
        body, tail = rbox(64, 54, 58, 50, 30), poly([(40, 92), (76, 96), (44, 124)])
        for shape in (body, tail):
            c.fill(*grow(shape, 4), INK)
        for shape in (body, tail):
            c.fill(*shape, WHITE)
        text(c, "!", 64 - 2 * 11, 16, 11, PAINT, 8, outline=None)
    icon("Speak", speak, out)

    def manager(c):
        head(c, 64, 52, hat=None)
        c.fill(*poly([(64, 82), (72, 92), (64, 116), (56, 92)]), PAINT)
        draw(c, poly([(40, 30), (88, 30), (80, 20), (48, 20)]), INK, width=0)
    icon("Manager", manager, out)

    def resources(c):
        draw(c, rbox(64, 84, 50, 30, 6), BRICK)
        c.fill(*seg(14, 84, 114, 84, 2), shade(BRICK, 0.7))
        pane(c, 44, 48, 16, 22, GLASS, -10)
        ingot(c, 86, 52, 0.6)
    icon("Resources", resources, out)
    def moon(c):
        d1, bb = circle(60, 66, 46)
        d2, _ = circle(86, 48, 38)
        draw(c, ((lambda x, y: max(d1(x, y), -d2(x, y))), bb), YELLOW)
        text(c, "", 0, 0, 1, WHITE, 1)
    icon("Offline", moon, out)
    icon("BarBack", lambda c: draw(c, rbox(64, 24, 63, 23, 22), INK, outline=None, alpha=0.8), out, 128, 48)
    icon("BarFill", lambda c: c.fill(*rbox(64, 24, 63, 23, 22), WHITE), out, 128, 48)
    icon("White", lambda c: c.fill(*rbox(64, 64, 64, 64, 0), WHITE), out)

    # The main screen's two big buttons.
    icon("BtnCar", lambda c: car_body(c, PAINT, 64, 66), out)

    def factory(c):
        draw(c, poly([(12, 112), (12, 60), (40, 76), (40, 60), (68, 76), (68, 60), (84, 60), (84, 22), (104, 22),
                      (104, 112)]), BRICK)
        for x in (26, 52, 78):
            draw(c, rbox(x, 94, 8, 9, 2), GLASS, width=3)
        c.fill(*circle(100, 12, 7), METAL_LIGHT, 0.9)
        c.fill(*circle(112, 6, 5), METAL_LIGHT, 0.7)
    icon("BtnFacility", factory, out)


def windshield_small(c, color):
    draw(c, poly([(40, 34), (88, 34), (80, 10), (48, 10)]), color, width=3)


def side_small(c, color):
    draw(c, poly([(40, 34), (88, 34), (88, 18), (72, 8), (46, 8)]), color, width=3)


def finger(c):
    draw(c, rbox(70, 86, 30, 30, 14), SKIN)
    draw(c, seg(52, 76, 52, 18, 11), SKIN)
    c.fill(*circle(52, 18, 6), shade(SKIN, 0.85))


if __name__ == "__main__":
    main()
