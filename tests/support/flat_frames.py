#!/usr/bin/env python3
"""Grabs the X root window over and over until STOP exists, then reads "X Y W H" from RECT and prints
how many grabs there were and how many of them showed one flat colour all over that rectangle. With
COUNT, the number of grabs so far is written there after every grab, so a scenario can pace its keys by
the grabs rather than by the clock.

    flat_frames.py STOP RECT [COUNT]

A grab keeps every 8th pixel of every 8th row, enough to tell a picture from one colour."""
import ctypes
import os
import sys
import time

STEP = 8


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def main():
    stop, rect_file = sys.argv[1], sys.argv[2]
    count_file = sys.argv[3] if len(sys.argv) > 3 else None
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetSubImage.restype = ctypes.POINTER(XImage)
    x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                 ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XImage),
                                 ctypes.c_int, ctypes.c_int]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("flat_frames.py: no display")
    root = x11.XDefaultRootWindow(display)
    w, h = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    image = x11.XGetImage(display, root, 0, 0, w, h, all_planes, z_pixmap)
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("flat_frames.py: no 32-bit grab")
    line = image.contents.bytes_per_line // 4
    grabs = []
    while not os.path.exists(stop):
        x11.XGetSubImage(display, root, 0, 0, w, h, all_planes, z_pixmap, image, 0, 0)
        pixels = memoryview(ctypes.string_at(image.contents.data, line * 4 * h)).cast("I")
        grabs.append([pixels[y * line:y * line + w:STEP].tolist() for y in range(0, h, STEP)])
        if count_file:
            with open(count_file + ".new", "w") as f:
                f.write("%d\n" % len(grabs))
            os.replace(count_file + ".new", count_file)
        time.sleep(0.002)
    rx, ry, rw, rh = (int(v) for v in open(rect_file).read().split())
    columns = range((rx + STEP - 1) // STEP, (rx + rw) // STEP)
    rows = range((ry + STEP - 1) // STEP, (ry + rh) // STEP)
    flat = 0
    for grab in grabs:
        colours = {grab[r][c] & 0xFFFFFF for r in rows if r < len(grab) for c in columns if c < len(grab[r])}
        flat += len(colours) == 1
    print(len(grabs), flat)


if __name__ == "__main__":
    main()
