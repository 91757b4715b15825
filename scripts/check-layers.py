#!/usr/bin/env python3
"""Lists every include in src/ that points from a lower layer to a higher one
and exits 1 when there is one.

The layers and their order, bottom first, are the ZEDEZU_LAYERS list in
CMakeLists.txt. A file may include its own layer and any layer below it.
Tests (*_test.cc) may also include src/testsupport, the in-process session
fixture that stands above every layer; testsupport itself may include any
layer. Usage: scripts/check-layers.py [SOURCE_ROOT]"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
cmake = open(os.path.join(root, "CMakeLists.txt")).read()
m = re.search(r"set\(ZEDEZU_LAYERS\s+([^)]*)\)", cmake)
if not m:
    print("check-layers: no set(ZEDEZU_LAYERS ...) in CMakeLists.txt")
    sys.exit(2)
layers = m.group(1).split()
rank = {name: i for i, name in enumerate(layers)}
src = os.path.join(root, "src")
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')

bad = []
count = 0
for folder in sorted(os.listdir(src)):
    path = os.path.join(src, folder)
    if not os.path.isdir(path):
        continue
    if folder not in rank and folder != "testsupport":
        bad.append("src/%s: a folder that is no layer (add it to ZEDEZU_LAYERS)" % folder)
        continue
    for name in sorted(os.listdir(path)):
        if not name.endswith((".cc", ".h")):
            continue
        is_test = name.endswith("_test.cc") or folder == "testsupport"
        for number, line in enumerate(open(os.path.join(path, name), errors="replace"), 1):
            hit = include.match(line)
            if not hit:
                continue
            count += 1
            target = hit.group(1)
            if target == "testsupport" and is_test:
                continue
            if folder == "testsupport" and target in rank:
                continue
            if target not in rank or folder not in rank or rank[target] > rank[folder]:
                bad.append("src/%s/%s:%d: %s includes %s, a higher layer"
                           % (folder, name, number, folder, line.split('"')[1]))

for line in bad:
    print(line)
if bad:
    print("check-layers: %d include(s) point upwards; layer order: %s" % (len(bad), " < ".join(layers)))
    sys.exit(1)
print("check-layers: %d includes checked, every one points down (%s)" % (count, " < ".join(layers)))
