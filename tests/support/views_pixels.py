#!/usr/bin/env python3
"""Colour facts of a screenshot for the view scenarios, read from binary PPM on stdin.

  views_pixels.py count RRGGBB [X0 Y0 X1 Y1]   pixels of that colour in the box (default: all)
  views_pixels.py lines RRGGBB [X0 Y0 X1 Y1]   runs of consecutive rows holding that colour (text lines)

Small text is anti-aliased and seldom reaches its full colour, so a pixel counts when it lies at least
half way from one of the theme's backgrounds towards the colour, close to the line between the two.
"""
import sys

BACKGROUNDS = [(0x0B, 0x0D, 0x10), (0x10, 0x13, 0x18), (0x15, 0x19, 0x1F)]


def of_colour(p, c):
    for b in BACKGROUNDS:
        d = [c[i] - b[i] for i in range(3)]
        q = [p[i] - b[i] for i in range(3)]
        dd = sum(v * v for v in d)
        if dd == 0:
            continue
        t = sum(d[i] * q[i] for i in range(3)) / dd
        if t < 0.5 or t > 1.05:
            continue
        off = sum((q[i] - t * d[i]) ** 2 for i in range(3))
        if off <= 12 * 12:
            return True
    return False


def read_ppm(data):
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    assert parts[0] == b"P6" and parts[3] == b"255", parts
    return int(parts[1]), int(parts[2]), data[pos + 1:]


def main():
    what, colour = sys.argv[1], bytes.fromhex(sys.argv[2])
    w, h, pixels = read_ppm(sys.stdin.buffer.read())
    x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7]) if len(sys.argv) >= 7 else (0, 0, w, h)
    rows = []
    for y in range(max(y0, 0), min(y1, h)):
        row = pixels[(y * w + max(x0, 0)) * 3:(y * w + min(x1, w)) * 3]
        n = sum(1 for i in range(0, len(row), 3) if of_colour(row[i:i + 3], colour))
        rows.append(n)
    if what == "count":
        print(sum(rows))
    elif what == "lines":
        # A gap of up to 3 empty rows (the dot over an i, say) stays inside one line.
        lines, gap = 0, None
        for n in rows:
            if n:
                if gap is None or gap > 3:
                    lines += 1
                gap = 0
            elif gap is not None:
                gap += 1
        print(lines)
    else:
        sys.exit("unknown question " + what)


main()
