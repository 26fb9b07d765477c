#!/usr/bin/env python3
"""Prints ours/reference for every benchmark pair named '<case>/ours' and '<case>/reference'."""
import json
import re
import sys

# Options of a benchmark show in its name ("x/ours/iterations:3/real_time"); pairs match without.
OPTIONS = re.compile(r"/(?:iterations|repeats|min_time|threads):[^/]*|/real_time|/manual_time")

times = {}
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        for b in json.load(f)["benchmarks"]:
            times[OPTIONS.sub("", b["name"])] = b["real_time"]

print("\n== ratios (ours / reference; below 1 is faster than the reference)")
for name, ours in sorted(times.items()):
    if not name.endswith("/ours"):
        continue
    case = name[: -len("/ours")]
    ref = times.get(case + "/reference")
    if ref:
        print(f"{case:40s} {ours / ref:8.2f}")
