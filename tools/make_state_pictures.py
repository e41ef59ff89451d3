#!/usr/bin/env python3
"""Writes the six state pictures of the skinned push button.

Each is a Windows bitmap of 64 x 25 pixels, 24 bits a pixel, uncompressed,
rows bottom-up (4854 bytes).  Each also comes in a 2 x form, 128 x 50 pixels
(NAME@2x.bmp), drawn from the same design at twice the resolution, for
screens scaled to 150 % and more: the frame keeps its width on the screen,
its rounded corners and the glows are finer.  Only the outer band four pixels wide is drawn on
a face: the corners at their own size, the edges stretched along their length.
So the top and bottom bands are the same at every x between the corners, and
the side bands change with y only as a gradient that still looks right when
stretched.

Usage: make_state_pictures.py OUTPUT_FOLDER
"""

import os
import struct
import sys

WIDTH, HEIGHT = 64, 25

# The window background the pictures are drawn for: their outermost ring
# and the frame's blended corners.  A button standing on another colour (its
# window, or a panel's fill) blends them into that colour instead when it
# loads the pictures (window_backend/state_pictures.cc), so the ring never shows
# as an outline of its own.
BEIGE = (236, 233, 216)
FRAME = (0, 60, 116)           # dark blue
NEAR_WHITE = (252, 252, 249)
BOTTOM_BAND = (226, 220, 208)  # light grey-brown
BOTTOM_BAND_DEEP = (214, 208, 194)
PRESSED_FACE = (226, 225, 218)
PRESSED_SHADOW = (188, 187, 178)
PRESSED_SHADOW_SOFT = (207, 206, 198)
DISABLE_FRAME = (201, 199, 186)
DISABLE_FACE = (245, 244, 239)
ORANGE_TOP, ORANGE_BOTTOM = (255, 240, 207), (229, 151, 0)
BLUE_TOP, BLUE_BOTTOM = (206, 231, 255), (105, 130, 238)


def mix(a, b, share_of_a):
    return tuple(round(x * share_of_a + y * (1 - share_of_a)) for x, y in zip(a, b))


# Pixels of the picture being made per pixel of the design (1 or 2); the
# design's functions take a pixel of the picture and work in design pixels.
SCALE = 1


def design(v):
    """The design pixel that holds picture pixel v."""
    return v // SCALE


def ring(x, y, inset=0):
    """Distance of (x, y) from the picture's edge, counted from `inset`."""
    x, y = design(x), design(y)
    return min(x - inset, y - inset, WIDTH - 1 - inset - x, HEIGHT - 1 - inset - y)


def corner_share(x, y, inset):
    """How much of the frame colour a pixel of the frame ring keeps: the ring's
    corner pixel and its two neighbours are blended into what lies outside,
    so the frame looks rounded."""
    dx, dy = design(x), design(y)
    cx = min(dx - inset, WIDTH - 1 - inset - dx)
    cy = min(dy - inset, HEIGHT - 1 - inset - dy)
    if SCALE == 1:
        if cx == 0 and cy == 0:
            return 0.35
        if (cx, cy) in ((1, 0), (0, 1)):
            return 0.8
        return 1.0
    # At twice the resolution each design pixel is four: the ones towards
    # the picture's corner fade more, which rounds the corner finely.
    outer_x = (x % SCALE < SCALE / 2) == (dx - inset < WIDTH - 1 - inset - dx)
    outer_y = (y % SCALE < SCALE / 2) == (dy - inset < HEIGHT - 1 - inset - dy)
    if cx == 0 and cy == 0:
        return 0.0 if outer_x and outer_y else 0.75 if outer_x or outer_y else 1.0
    if (cx, cy) == (1, 0):
        return 0.6 if outer_y and outer_x else 1.0
    if (cx, cy) == (0, 1):
        return 0.6 if outer_x and outer_y else 1.0
    return 1.0


def framed(x, y, inside, frame=FRAME, outside=BEIGE, inset=0):
    """The frame ring one pixel in from `inset`, `outside` around it and
    inside(x, y) within it; the inner corner pixel is softened as well."""
    r = ring(x, y, inset)
    if r < 0 or r == 0:
        return outside
    if r == 1:
        return mix(frame, outside, corner_share(x, y, inset + 1))
    colour = inside(x, y)
    if r == 2 and corner_share(x, y, inset + 2) < 0.5:
        return mix(frame, colour, 0.45)
    return colour


def plain_inside(x, y):
    y = design(y)
    if y >= HEIGHT - 3:  # the two rows above the frame's bottom edge
        return BOTTOM_BAND_DEEP if y == HEIGHT - 3 else BOTTOM_BAND
    if y == HEIGHT - 4:
        return BOTTOM_BAND
    return NEAR_WHITE


def glow_inside(top, bottom):
    def inside(x, y):
        r = ring(x, y)
        if r in (2, 3):
            # 0 at the top glow row, 1 at the bottom one; finer steps at 2 x.
            row = (y + 0.5) / SCALE - 0.5
            share = min(max((row - 2) / (HEIGHT - 5), 0.0), 1.0)
            colour = mix(bottom, top, share)
            return colour if r == 2 else mix(colour, NEAR_WHITE, 0.5)
        return plain_inside(x, y)
    return inside


def normal(x, y):
    return framed(x, y, plain_inside)


def pressed(x, y):
    def inside(px, py):
        r = ring(px, py, 1)
        # A darker inner shadow along the top and left, inside the frame.
        dx, dy = design(px), design(py)
        top_or_left = min(dx - 1, dy - 1) <= min(WIDTH - 2 - dx, HEIGHT - 2 - dy)
        if r == 2 and top_or_left:
            return PRESSED_SHADOW
        if r == 3 and top_or_left:
            return PRESSED_SHADOW_SOFT
        return PRESSED_FACE
    return framed(x, y, inside, inset=1) if ring(x, y) > 0 else BEIGE


def disable(x, y):
    return framed(x, y, lambda px, py: DISABLE_FACE, frame=DISABLE_FRAME)


PICTURES = {
    "Normal": normal,
    "HighLight": lambda x, y: framed(x, y, glow_inside(ORANGE_TOP, ORANGE_BOTTOM)),
    "HighLightSelect": lambda x, y: framed(x, y, glow_inside(ORANGE_TOP, ORANGE_BOTTOM)),
    "Selected": lambda x, y: framed(x, y, glow_inside(BLUE_TOP, BLUE_BOTTOM)),
    "Pressed": pressed,
    "Disable": disable,
}


def bmp(pixel):
    width, height = WIDTH * SCALE, HEIGHT * SCALE
    row_bytes = width * 3  # 192 or 384, already a multiple of 4
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        for x in range(width):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
    assert len(data) == row_bytes * height
    file_header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data),
                              3780 * SCALE, 3780 * SCALE, 0, 0)
    return file_header + info_header + bytes(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    global SCALE
    for SCALE, suffix, size in ((1, "", 4854), (2, "@2x", 19254)):
        for name, pixel in PICTURES.items():
            content = bmp(pixel)
            assert len(content) == size
            with open(os.path.join(folder, name + suffix + ".bmp"), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()
