#!/usr/bin/env python3
"""Writes a deterministic test picture as binary PPM: every pixel differs from its neighbours."""
import sys

w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rows = bytearray()
for y in range(h):
    for x in range(w):
        rows += bytes(((x * 7 + y) & 255, (y * 5 + (x >> 3)) & 255, ((x ^ y) * 3) & 255))
with open(out, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(rows)
