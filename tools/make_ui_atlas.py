#!/usr/bin/env python3
"""Packs the interface sprites of assets/Atlas/UI into one page, so the game reads one small table
at start-up instead of decoding and packing every sprite.

    python3 tools/make_ui_atlas.py [--out FOLDER] [--sprites FOLDER]

reads SPRITES/*.png (default assets/Atlas/UI, what tools/make_sprites.py draws) and writes, for
an atlas named after that folder (UI):

    OUT/UI.atlas.png   the page: RGBA8, every sprite with a 2-pixel border repeating its edge
    OUT/UI.atlas.tsv   the layout the game reads (OUT defaults to assets/Atlas):
                         page   WIDTH  HEIGHT
                         sprite NAME  X  Y  WIDTH  HEIGHT  PNG_BYTES   (one line per sprite)

X and Y are the sprite's top-left pixel on the page, border excluded. PNG_BYTES is the size of
the sprite's PNG file: the game packs the loose sprites itself, as before, when the folder's PNGs
are not those the table was made from (a sprite added, removed or redrawn to another size), so a
modded or freshly drawn sprite shows without running this tool. Pure standard library; the output
is the same byte for byte on every run.
"""
import argparse
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The game's limits (platform/gfx/SpriteAtlas.hpp): a packed page is one page.
PADDING = 2
MAX_PAGE = 2048


def read_png(path):
    """(width, height, rows): the RGBA8 rows of a non-interlaced 8-bit RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    if not header or header[2:] != (8, 6, 0, 0, 0):
        sys.exit(f"{path}: only 8-bit RGBA, non-interlaced PNGs are packed")
    w, h = header[0], header[1]
    raw = zlib.decompress(bytes(idat))
    stride, bpp = w * 4, 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown row filter {kind}")
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def shelves(cells, width):
    """Places (w, h) cells, tallest first, left to right on shelves as tall as their first cell;
    returns the positions and the height used, or None when a cell is wider than the page."""
    x = y = shelf = 0
    placed = []
    for w, h in cells:
        if w > width:
            return None
        if x + w > width:
            x, y, shelf = 0, y + shelf, 0
        if shelf == 0:
            shelf = h
        placed.append((x, y))
        x += w
    return placed, y + shelf


def pack(sprites):
    """The page size and each sprite's padded cell position: the smallest page area over every
    width the widest sprite allows (ties: the squarer page)."""
    cells = [(w + 2 * PADDING, h + 2 * PADDING) for _, w, h, _ in sprites]
    best = None
    for width in range(max(w for w, _ in cells), MAX_PAGE + 1):
        result = shelves(cells, width)
        if not result or result[1] > MAX_PAGE:
            continue
        placed, height = result
        key = (width * height, abs(width - height))
        if best is None or key < best[0]:
            best = (key, width, height, placed)
    if best is None:
        sys.exit(f"the sprites do not fit one {MAX_PAGE} x {MAX_PAGE} page")
    return best[1], best[2], best[3]


def write_png(path, w, h, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "Atlas"))
    ap.add_argument("--sprites", default=os.path.join(ROOT, "assets", "Atlas", "UI"))
    a = ap.parse_args()
    name = os.path.basename(os.path.normpath(a.sprites))
    sprites = []
    for file in sorted(f for f in os.listdir(a.sprites) if f.endswith(".png")):
        path = os.path.join(a.sprites, file)
        w, h, rows = read_png(path)
        sprites.append((file[:-4], w, h, rows, os.path.getsize(path)))
    # Tallest first, then by name: the packing depends on nothing but the sprites.
    sprites.sort(key=lambda s: (-s[2], s[0]))
    width, height, placed = pack([(n, w, h, rows) for n, w, h, rows, _ in sprites])

    page = [bytearray(width * 4) for _ in range(height)]
    table = [f"page\t{width}\t{height}"]
    for (n, w, h, rows, size), (cx, cy) in zip(sprites, placed):
        x, y = cx + PADDING, cy + PADDING
        for row in range(-PADDING, h + PADDING):
            src = rows[min(max(row, 0), h - 1)]
            line = src[:4] * PADDING + src + src[-4:] * PADDING
            page[y + row][(x - PADDING) * 4:(x + w + PADDING) * 4] = line
        table.append(f"sprite\t{n}\t{x}\t{y}\t{w}\t{h}\t{size}")
    os.makedirs(a.out, exist_ok=True)
    write_png(os.path.join(a.out, name + ".atlas.png"), width, height, page)
    with open(os.path.join(a.out, name + ".atlas.tsv"), "w", newline="\n") as f:
        f.write("\n".join(table[:1] + sorted(table[1:], key=lambda line: line.split("\t")[1])) + "\n")
    print(f"{name}: {len(sprites)} sprites on a {width} x {height} page")


if __name__ == "__main__":
    main()
