#!/usr/bin/env python3
"""Writes the program's two pointer images as 32 x 32 PNG files with alpha.

hand.png: a hand with the index finger up, its fingertip at the hot spot
(12, 1).  link.png: the link label's pointer, an arrow (hot spot (1, 1))
with a small chain link below right of it.  Both are black outlines filled
with white on a transparent ground.

Usage: make_pointer_images.py OUTPUT_FOLDER
"""

import os
import struct
import sys
import zlib

SIZE = 32


def hand_shape():
    """The white pixels of the hand."""
    white = set()

    def span(y, x0, x1):  # inclusive
        for x in range(x0, x1 + 1):
            white.add((x, y))

    fingers = [(11, 13, 2), (15, 17, 7), (19, 21, 8), (23, 25, 10)]  # columns, top row
    for x0, x1, top in fingers:
        for y in range(top, 15):
            span(y, x0, x1)
        white.discard((x0, top))  # rounded fingertips
        white.discard((x1, top))
    span(13, 7, 8)  # the thumb, beside the palm, pointing up and out
    span(14, 6, 9)
    palm = {15: (6, 25), 16: (7, 25), 17: (7, 25), 18: (8, 25), 19: (8, 25), 20: (9, 25),
            21: (9, 24), 22: (10, 24), 23: (10, 24), 24: (11, 23), 25: (11, 23)}
    for y, (x0, x1) in palm.items():
        span(y, x0, x1)
    return white


ARROW = [
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
]


def arrow_shape():
    """The white and black pixels of the arrow, its tip at (1, 1)."""
    white, black = set(), set()
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            (white if c == "." else black if c == "X" else set()).add((x + 1, y + 1))
    return white, black


def ring_pixels(cx, cy, rx, ry, thickness):
    """A hollow ellipse (a chain link) as a set of pixels."""
    pixels = set()
    for y in range(SIZE):
        for x in range(SIZE):
            outer = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            inner = ((x - cx) / (rx - thickness)) ** 2 + ((y - cy) / (ry - thickness)) ** 2
            if outer <= 1.0 and inner > 1.0:
                pixels.add((x, y))
    return pixels


def outlined(white):
    """Black: the pixels next to a white pixel (8 directions) that are not white."""
    black = set()
    for (x, y) in white:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in white:
                    black.add(p)
    return black


def image(white, black):
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            if (x, y) in white:
                row += bytes((255, 255, 255, 255))
            elif (x, y) in black:
                row += bytes((0, 0, 0, 255))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(rows):
    for row in rows:
        line = ""
        for x in range(SIZE):
            r, _, _, a = row[4 * x:4 * x + 4]
            line += " " if a == 0 else ("." if r == 255 else "#")
        print(line.rstrip())


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    hand = hand_shape()
    hand_rows = image(hand, outlined(hand))
    arrow, arrow_outline = arrow_shape()
    chain = ring_pixels(18, 24, 5, 3.5, 1.6) | ring_pixels(25, 24, 5, 3.5, 1.6)
    link_rows = image(arrow, (arrow_outline | chain) - arrow)
    for name, rows in (("hand", hand_rows), ("link", link_rows)):
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(rows))
        if len(sys.argv) == 3:
            print(name)
            preview(rows)


if __name__ == "__main__":
    main()
