#!/usr/bin/env python3
"""Draws the launcher's built-in window icon, the one shown when the operator gives none.

Plain Python (zlib only), so that the picture can be redrawn anywhere the sources are:
    python3 resources/icons/draw_icon.py resources/icons
writes ostra-launcher.png (256 x 256) and ostra-launcher-48/64/128.png. The shapes are sampled
4 x 4 times a pixel for smooth edges. The colours are the default skin's: a dark blue tile with
a gold frame, a gold ring and a gold start arrow.
"""
import math
import os
import struct
import sys
import zlib

SUB = 4  # samples per pixel along each axis

TOP = (0x2A, 0x38, 0x5A)
BOTTOM = (0x10, 0x17, 0x28)
GOLD = (0xE0, 0xB8, 0x5C)
GOLD_DARK = (0xA8, 0x80, 0x30)


def rounded_square(x, y, size, inset, radius):
    """True when (x, y), in units of the icon's side, lies in the rounded square."""
    lo, hi = inset, size - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(x, y, pts):
    (x1, y1), (x2, y2), (x3, y3) = pts
    d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
    d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
    d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def sample(u, v):
    """Colour and alpha (0..1) at (u, v) in 0..1 units."""
    if not rounded_square(u, v, 1.0, 0.02, 0.19):
        return None
    if not rounded_square(u, v, 1.0, 0.055, 0.155):
        return GOLD_DARK  # the frame
    r = math.hypot(u - 0.5, v - 0.5)
    if 0.255 <= r <= 0.325:
        # the ring, lit from the top left
        t = max(0.0, min(1.0, (u + v) / 2))
        return tuple(int(g + (d - g) * t) for g, d in zip(GOLD, GOLD_DARK))
    if in_triangle(u, v, ((0.435, 0.36), (0.435, 0.64), (0.655, 0.5))):
        return GOLD
    t = v
    return tuple(int(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


def draw(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = sample((px + (sx + 0.5) / SUB) / size, (py + (sy + 0.5) / SUB) / size)
                    if c is None:
                        continue
                    cover += 1
                    for i in range(3):
                        acc[i] += c[i]
            if cover:
                row += bytes(int(a / cover + 0.5) for a in acc)
                row.append(int(255 * cover / (SUB * SUB) + 0.5))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size, name in ((256, "ostra-launcher.png"), (128, "ostra-launcher-128.png"),
                       (64, "ostra-launcher-64.png"), (48, "ostra-launcher-48.png")):
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(size, draw(size)))


if __name__ == "__main__":
    main()
