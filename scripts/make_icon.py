#!/usr/bin/env python3
"""Builds the executable's icon group: an .ico holding the logo at 192x192 and 32x32, each stored as PNG."""
import struct
import subprocess
import sys

logo, out = sys.argv[1], sys.argv[2]
sizes = (192, 32)
images = [
    subprocess.run(["/usr/bin/convert", logo, "-filter", "Lanczos", "-resize", f"{s}x{s}",
                    "-alpha", "on", "-define", "png:color-type=6", f"PNG32:-"],
                   check=True, capture_output=True).stdout
    for s in sizes
]
header = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(images))
