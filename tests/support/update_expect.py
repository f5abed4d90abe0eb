#!/usr/bin/python3
"""Checks of the update scripts: the exact bytes of updates.json and of the probe report.

  update_expect.py cache FILE EXPECT_JSON MIN_CHECKED MAX_CHECKED
      EXPECT_JSON holds "release" ([version, notes] or null), "error" (text or null), "notified".
  update_expect.py report FILE EXPECT_JSON       EXPECT_JSON: available, message, ok, version
  update_expect.py requests LOG HOST              exactly one well-formed request for latest.json;
      prints the time it came (Unix seconds with their fraction)
Prints what differs on stderr and exits 1 on any difference.
"""
import json
import sys


def fail(text):
    sys.stderr.write(text + "\n")
    sys.exit(1)


def quoted(value):
    # The program's escapes are exactly JSON's short ones and \u00xx (lower-case) for other controls,
    # which is what this encoder writes with ensure_ascii off.
    return json.dumps(value, ensure_ascii=False)


def check_cache(path, expect, low, high):
    try:
        raw = open(path, "rb").read()
    except OSError as e:
        fail("updates.json unreadable: %s" % e)
    try:
        data = json.loads(raw.decode("utf-8"))
        checked = data["checked"]
    except (ValueError, KeyError, TypeError) as e:
        fail("updates.json is no cache (%s): %r" % (e, raw))
    if not (isinstance(checked, int) and low <= checked <= high):
        fail("checked %r not within [%d, %d]" % (checked, low, high))
    release = expect["release"]
    text = '{"checked":%d,"release":%s,"error":%s,"notified":%s}' % (
        checked,
        "null" if release is None else '{"version":%s,"notes":%s}' % (quoted(release[0]), quoted(release[1])),
        "null" if expect["error"] is None else quoted(expect["error"]),
        quoted(expect["notified"]))
    if raw != text.encode("utf-8"):
        fail("updates.json differs:\n  got      %r\n  expected %r" % (raw, text.encode("utf-8")))
    print(checked)


def check_report(path, expect):
    try:
        raw = open(path, "rb").read()
    except OSError as e:
        fail("report unreadable: %s" % e)
    lines = ['  "%s": %s' % (k, json.dumps(expect[k], ensure_ascii=False))
             for k in ("available", "message", "ok", "version")]
    text = "{\n" + ",\n".join(lines) + "\n}"
    if raw != text.encode("utf-8"):
        fail("report differs:\n  got      %r\n  expected %r" % (raw, text.encode("utf-8")))


def check_requests(path, host):
    entries = [json.loads(l) for l in open(path, encoding="utf-8") if l.strip()]
    requests = [e for e in entries if "method" in e]
    if len(requests) != 1:
        fail("expected exactly one request, got %r" % entries)
    r = requests[0]
    h = r["headers"]
    problems = []
    if r["method"] != "GET" or r["path"] != "/tilmo-kesp/latest.json":
        problems.append("request line %s %s" % (r["method"], r["path"]))
    if h.get("user-agent") != "TilmoKesp/0.6.0":
        problems.append("user agent %r" % h.get("user-agent"))
    if h.get("host") not in (host, host + ":443"):
        problems.append("host %r" % h.get("host"))
    for name in ("authorization", "cookie"):
        if name in h:
            problems.append("unexpected header %s" % name)
    if problems:
        fail("; ".join(problems) + " in %r" % r)
    print(repr(r["time"]))


def main():
    kind = sys.argv[1]
    if kind == "cache":
        check_cache(sys.argv[2], json.loads(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif kind == "report":
        check_report(sys.argv[2], json.loads(sys.argv[3]))
    elif kind == "requests":
        check_requests(sys.argv[2], sys.argv[3])
    else:
        fail("unknown check " + kind)


if __name__ == "__main__":
    main()
