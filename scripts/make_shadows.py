#!/usr/bin/env python3
"""Renders the shadow presets as nine-patch PNGs for the Shadow control.

Each image is the preset's shadow under a rounded box of corner radius r: the
box shifted by the preset's offset and blurred (sigma = 0.57735 * blur + 0.5),
in 0x2D1E14 at the preset's opacity. With m = ceil(3 * sigma) the image is
2r + 4m + 1 pixels square and every border of the nine-patch is r + 2m; the
Shadow control extends m beyond the box at the sides, m - dy above and
m + dy below. Only the standard library is used.

Usage: scripts/make_shadows.py [OUTPUT_DIR] [RADIUS ...]
"""
import math
import os
import struct
import sys
import zlib

PRESETS = {"sm": (1, 2, 0.06), "md": (4, 14, 0.08), "lg": (12, 32, 0.12)}
COLOUR = (0x2D, 0x1E, 0x14)
RADII = (10, 14)


def coverage(x, y, size, r):
    """Area of pixel (x, y) inside a size x size box with corner radius r, 4x4 samples."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            if not (0 <= px <= size and 0 <= py <= size):
                continue
            cx = min(max(px, r), size - r)
            cy = min(max(py, r), size - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                inside += 1
    return inside / 16


def blur_rows(rows, kernel):
    half = len(kernel) // 2
    out = []
    for row in rows:
        n = len(row)
        out.append([sum(kernel[k] * row[i + k - half] for k in range(len(kernel))
                        if 0 <= i + k - half < n) for i in range(n)])
    return out


def transpose(rows):
    return [list(col) for col in zip(*rows)]


def png(width, height, rgba_rows):
    raw = b"".join(b"\0" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(preset, r):
    dy, blur, opacity = PRESETS[preset]
    sigma = 0.57735 * blur + 0.5
    m = math.ceil(3 * sigma)
    box = 2 * (r + m) + 1
    size = box + 2 * m
    # The shadow's box sits at (m, m) once shifted down by dy from (m, m - dy).
    mask = [[coverage(x - m, y - m, box, r) for x in range(size)] for y in range(size)]
    kernel = [math.exp(-(k * k) / (2 * sigma * sigma)) for k in range(-m, m + 1)]
    total = sum(kernel)
    kernel = [k / total for k in kernel]
    blurred = transpose(blur_rows(transpose(blur_rows(mask, kernel)), kernel))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            alpha = round(255 * opacity * blurred[y][x])
            row += [*COLOUR, alpha]
        rows.append(row)
    return size, png(size, size, rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "app", "assets", "shadows")
    radii = [int(a) for a in sys.argv[2:]] or RADII
    os.makedirs(out, exist_ok=True)
    for preset in PRESETS:
        for r in radii:
            size, data = render(preset, r)
            with open(os.path.join(out, f"shadow-{preset}-r{r}.png"), "wb") as f:
                f.write(data)
            print(f"shadow-{preset}-r{r}.png {size}x{size}")


if __name__ == "__main__":
    main()
