#!/usr/bin/env python3
"""Writes a small placeable WMF: a filled rectangle of the given colour."""
import struct
import sys

path, r, g, b = sys.argv[1], *map(int, sys.argv[2:5])


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + struct.pack(f"<{len(words)}h", *words)


colour_lo = r | (g << 8)
colour_hi = b
body = b"".join([
    record(0x020B, 0, 0),                      # SetWindowOrg
    record(0x020C, 64, 64),                    # SetWindowExt
    record(0x02FC, 0, colour_lo, colour_hi, 0),  # CreateBrushIndirect: solid
    record(0x012D, 0),                         # SelectObject
    record(0x02FA, 5, 0, 0, colour_lo, colour_hi),  # CreatePenIndirect: null pen
    record(0x012D, 1),
    record(0x041B, 64, 64, 0, 0),              # Rectangle (bottom, right, top, left)
    record(0x0000),                            # EOF
])
header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 2, 8, 0)
placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 64, 64, 96, 0)
checksum = 0
for (word,) in struct.iter_unpack("<H", placeable[:20]):
    checksum ^= word
placeable = placeable[:20] + struct.pack("<H", checksum)
with open(path, "wb") as f:
    f.write(placeable + header + body)
