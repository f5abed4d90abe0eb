#!/usr/bin/env python3
"""The table of the ratios the project watches, from one run of scripts/bench.sh.

Reads the results folder that bench.sh fills: Google Benchmark's JSON of the host benchmarks
(<name>.json) and the Wine benchmarks' own output (<name>-<W>x<H>.out and .err). A figure that is
missing gives a row "n/a (why)" instead of a number.
"""
import json
import statistics
import re
import sys
from pathlib import Path

SIZES = ("1920x1080", "3840x2160")
HIGHLIGHT = 5  # Tool::Highlight
FIXTURES = ("UI", "text", "photo")


class Missing(Exception):
    pass


def host_times(results, name):
    """Real time in ms of each run of a host benchmark, by its run name; the median of its repetitions
    where it was repeated."""
    path = results / f"{name}.json"
    if not path.exists():
        raise Missing(f"{path.name} missing")
    runs = json.loads(path.read_text()).get("benchmarks", [])
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    for r in runs:
        if r.get("run_type", "iteration") != "iteration" or r.get("error_occurred"):
            continue
        times.setdefault(r.get("run_name", r["name"]), []).append(r["real_time"] * scale[r.get("time_unit", "ns")])
    return {run: statistics.median(values) for run, values in times.items()}


def wine_text(results, bench, size):
    text = ""
    for ext in ("out", "err"):
        p = results / f"{bench}-{size}.{ext}"
        if p.exists():
            text += p.read_text(errors="replace")
    if not text:
        raise Missing(f"no output of {bench} at {size}")
    return text


def figure(text, pattern, what):
    m = re.search(pattern, text, re.M)
    if not m:
        raise Missing(f"no '{what}' line")
    return [float(g) for g in m.groups()]


def highlight_row(results):
    t = host_times(results, "picture_bench")
    try:
        frame = t[f"BM_DragFrameCopyForm/{HIGHLIGHT}"]
        memcpy = t["BM_Memcpy4K"]
    except KeyError as e:
        raise Missing(f"{e.args[0]} not in picture_bench.json")
    return f"3840x2160: {frame:.1f} ms against {memcpy:.2f} ms: {frame / memcpy:.2f}x", "<= 1.3x"


def overlay_row(results):
    parts = []
    for size in SIZES:
        try:
            text = wine_text(results, "app_drag_bench_win", size)
            med, p90 = figure(text, r"rectangle drag frame across the whole screen: mean [\d.]+ ms, median ([\d.]+), 90th ([\d.]+)",
                              "drag frame across the whole screen")
            (empty,) = figure(text, r"frame drawing nothing \(clear and swap\): mean [\d.]+ ms, median ([\d.]+)",
                              "clear and swap")
            (idle,) = figure(text, r"overlay frame without input \(layout, render, swap\): mean [\d.]+ ms, median ([\d.]+)",
                             "frame without input")
            (picture,) = figure(text, r"frame drawing only the picture \(one opaque quad, swap\): mean [\d.]+ ms, median ([\d.]+)",
                                "picture only")
            parts.append(f"{size}: {med:.1f} (90th {p90:.1f}) against {empty:.1f} ms: {med / empty:.2f}x "
                         f"(90th {p90 / empty:.2f}x; without input {idle:.1f} ms; the picture's quad alone "
                         f"{picture:.1f} ms, {picture / empty:.2f}x)")
        except Missing as e:
            parts.append(f"{size}: n/a ({e})")
    return "; ".join(parts), "<= 1.5x, 90th included"


def copy_rows(results):
    """Per size: the text fixture's whole copy and encode_png medians."""
    parts = []
    for size in SIZES:
        try:
            text = wine_text(results, "clipboard_bench_win", size)
            line = re.search(rf"^text\s+{size}\s+(.*)$", text, re.M)
            if not line:
                raise Missing("no text fixture line")
            nums = [float(x) for x in re.findall(r"\d+\.\d+", line.group(1))]
            if len(nums) < 6:
                raise Missing("text fixture line unreadable")
            copy, encode = nums[0], nums[4]
            parts.append(f"{size} text: {copy:.0f} against {encode:.0f} ms: {copy / encode:.2f}x")
        except Missing as e:
            parts.append(f"{size}: n/a ({e})")
    return "; ".join(parts), "<= 1.3x"


def encoder_row(results):
    t = host_times(results, "clipboard_bench")
    ratios = []
    for s in range(2):
        for f in range(3):
            enc, stb = t.get(f"BM_encode_png/{f}/{s}"), t.get(f"BM_stb_default/{f}/{s}/iterations:3")
            if stb is None:
                stb = t.get(f"BM_stb_default/{f}/{s}")
            if enc and stb:
                ratios.append((stb / enc, f"{FIXTURES[f]} {SIZES[s]}"))
    if not ratios:
        raise Missing("BM_encode_png / BM_stb_default not in clipboard_bench.json")
    lo, hi = min(ratios), max(ratios)
    return (f"{lo[0]:.1f}x ({lo[1]}) to {hi[0]:.1f}x ({hi[1]}) faster, {len(ratios)} fixtures",
            ">= 8x on every fixture")


def start_row(results):
    parts = []
    for size in SIZES:
        try:
            text = wine_text(results, "app_start_bench_win", size)
            (first,) = figure(text, r"start to first overlay frame: median ([\d.]+) ms", "first overlay frame")
            (bare,) = figure(text, r"process start and end alone \(--quit\): median ([\d.]+) ms", "--quit")
            (capture,) = figure(text, r"^capture_screen: median ([\d.]+) ms", "capture_screen")
            extra = ""
            for label, pattern in (("a process of the window host alone", r"window host alone[^:]*: median ([\d.]+) ms"),
                                   ("font atlas", r"font atlas build[^:]*: median ([\d.]+) ms"),
                                   ("window+GL", r"window and OpenGL context, up to the first frame: median ([\d.]+) ms"),
                                   ("window+GL+first frame", r"window, OpenGL context and the first frame shown[^:]*: median ([\d.]+) ms"),
                                   ("picture upload", r"upload of a screen-sized picture: median ([\d.]+) ms")):
                m = re.search(pattern, text)
                if m:
                    extra += f", {label} {float(m.group(1)):.0f}"
            parts.append(f"{size}: {first:.0f} ms, start {bare:.0f}, capture {capture:.0f}: "
                         f"{first - bare - capture:.0f} ms beyond (alone in the bench{extra or ': n/a'})")
        except Missing as e:
            parts.append(f"{size}: n/a ({e})")
    return "; ".join(parts), "<= 150 ms beyond"


def pause_row(results):
    parts = []
    for size in SIZES:
        try:
            text = wine_text(results, "frame_pause_bench_win", size)
            (pause,) = figure(text, r"pause in a drag \(the frame rule's frame after a move\): median ([\d.]+) ms", "pause")
            (full,) = figure(text, r"the same frame asked for \(rendered and swapped\): median ([\d.]+) ms", "full frame")
            shown = re.search(r"\((\d+) of (\d+) pause frames presented\)", text)
            parts.append(f"{size}: {pause:.1f} against {full:.1f} ms: {pause / full:.2f}x"
                         + (f" ({shown.group(1)} of {shown.group(2)} presented)" if shown else ""))
        except Missing as e:
            parts.append(f"{size}: n/a ({e})")
    return "; ".join(parts), "<= 0.5x"


def main():
    results = Path(sys.argv[1] if len(sys.argv) > 1 else "build/bench-results")
    rows = [
        ("Highlight drag frame (copy form) against memcpy", highlight_row),
        ("overlay drag frame under Wine against clear and swap", overlay_row),
        ("whole copy under Wine against encode_png", copy_rows),
        ("encode_png against stb's default encoder", encoder_row),
        ("worker start to first overlay frame, beyond start and capture", start_row),
        ("a pause in an overlay drag against a full overlay frame", pause_row),
    ]
    print("| what | measured | goal |")
    print("|---|---|---|")
    for what, row in rows:
        try:
            now, goal = row(results)
        except Missing as e:
            now, goal = f"n/a ({e})", ""
        print(f"| {what} | {now} | {goal} |")


if __name__ == "__main__":
    main()
