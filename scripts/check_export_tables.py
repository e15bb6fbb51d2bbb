#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The export lists kept beside the library, checked against its header and
core/exports.txt: the web page's table (web/src/export_table.cpp) and the
Python module's prototypes (python/orvin/_raw.py) name every export of the
headers (the hidapi names aside) and no other, with the header's argument
count, and the Python prototypes with the header's types. Both are written
by scripts/exports.py; this reads them back on their own terms (the page's
argument counts, the ctypes objects), a second opinion on the generator.

    check_export_tables.py SOURCE_DIR
"""
import ctypes
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
errors = []


def header_exports():
    """name -> (result type, [argument types]) from ORVIN_API declarations."""
    out = {}
    for name in ("orvin_dll.h", "orvin_diag.h"):
        text = (root / "include" / name).read_text()
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        for m in re.finditer(r"ORVIN_API\((\w+)\)\s*(\w+)\s*\(([^)]*)\)\s*;", text):
            args = [a.strip() for a in m.group(3).split(",")]
            if args == ["void"]:
                args = []
            # Each argument's type: the declaration without its name.
            types = [re.sub(r"\s*\b\w+$", "", a).replace(" *", "*").strip() for a in args]
            out[m.group(2)] = (m.group(1), types)
    return out


header = header_exports()
listed = {line.strip() for line in (root / "core/exports.txt").read_text().splitlines()
          if line.strip() and not line.startswith("#") and not line.startswith("hid_")}
if set(header) != listed:
    errors.append("core/exports.txt and the headers differ: only in the list %s, only in the "
                  "headers %s" % (sorted(listed - set(header)), sorted(set(header) - listed)))

CALLBACKS = {"FirmwareProgressCallback", "DeviceChangeCallback", "CaptureCallback", "LogCallback"}

# ---- the web page's table ----------------------------------------------------
table = (root / "web/src/export_table.cpp").read_text()
web = {m.group(1): int(m.group(2)) for m in re.finditer(r'\{"(\w+)", (\d+),', table)}
for name in sorted(set(header) - set(web)):
    errors.append("web/src/export_table.cpp lacks %s" % name)
for name in sorted(set(web) - set(header)):
    errors.append("web/src/export_table.cpp names %s, which the headers do not export" % name)
for name, argc in sorted(web.items()):
    if name not in header:
        continue
    # A callback is the host's (registered without an argument); a launch
    # record is passed as its four fields.
    expected = 0
    for t in header[name][1]:
        base = t.replace("const ", "").rstrip("*")
        if base in CALLBACKS:
            continue
        expected += 4 if base == "LaunchSetting" else 1
    if argc != expected:
        errors.append("web/src/export_table.cpp: %s takes %d arguments, the header %d"
                      % (name, argc, expected))

# ---- the Python module's prototypes ------------------------------------------
sys.path.insert(0, str(root / "python"))
import orvin._raw as raw  # noqa: E402

python = dict(raw.PROTOTYPES)
python.update(raw.DIAG_PROTOTYPES)
for name in sorted(set(header) - set(python)):
    errors.append("python/orvin/_raw.py lacks %s" % name)
for name in sorted(set(python) - set(header)):
    errors.append("python/orvin/_raw.py names %s, which the headers do not export" % name)

SCALARS = {"uint8_t": ctypes.c_uint8, "uint16_t": ctypes.c_uint16, "uint32_t": ctypes.c_uint32,
           "int32_t": ctypes.c_int32}


def ctype_for(t):
    """The ctypes type a header type is expected to have, or None."""
    pointer = t.endswith("*")
    base = t.replace("const ", "").rstrip("*").strip()
    kind = SCALARS.get(base) or getattr(raw, base, None)
    if kind is None:
        return None
    return ctypes.POINTER(kind) if pointer else kind


for name, (result, args) in sorted(header.items()):
    if name not in python:
        continue
    have_result, have_args = python[name]
    if have_result is not SCALARS.get(result):
        errors.append("python/orvin/_raw.py: %s returns %s, the header %s"
                      % (name, getattr(have_result, "__name__", have_result), result))
    if len(have_args) != len(args):
        errors.append("python/orvin/_raw.py: %s takes %d arguments, the header %d"
                      % (name, len(have_args), len(args)))
        continue
    for i, (have, t) in enumerate(zip(have_args, args)):
        want = ctype_for(t)
        if want is None:
            errors.append("%s: argument %d has a type (%s) this check does not know" % (name, i + 1, t))
        elif have is not want:
            errors.append("python/orvin/_raw.py: %s argument %d is %s, the header's is %s"
                          % (name, i + 1, getattr(have, "__name__", have), t))

for e in errors:
    print(e)
if not errors:
    print("export tables: %d exports, the web table and the Python prototypes agree with the "
          "headers and core/exports.txt" % len(header))
sys.exit(1 if errors else 0)
