#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The walk of adding an export, on a copy of the tree's lists: the header's
declaration and a line in core/exports.txt are all that is written by hand;
scripts/exports.py --check then names every list that is behind, --write
brings each along (with the new name's types and the project's version),
and a type the generator does not know stops it before it writes anything.

    export_lists_test.py SOURCE_DIR
"""
import ctypes
import importlib.util
import shutil
import re
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1])
FILES = ["include/orvin_dll.h", "include/orvin_diag.h", "include/orvin_sim.h", "CMakeLists.txt",
         "core/exports.txt", "sim/dll/exports.txt", "hosts/library.h", "python/orvin/_raw.py",
         "web/src/export_table.cpp", "packaging/liborvin-dll0.symbols",
         "packaging/liborvin-dll-sim0.symbols"]
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def run(root, mode):
    return subprocess.run([sys.executable, str(source / "scripts/exports.py"), mode, str(root)],
                          capture_output=True, text=True)


def declare(root, declaration):
    header = root / "include/orvin_dll.h"
    text = header.read_text()
    at = text.rindex("#endif")
    header.write_text(text[:at] + declaration + "\n\n" + text[at:])


with tempfile.TemporaryDirectory() as tmp:
    root = Path(tmp)
    for rel in FILES:
        (root / rel).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(source / rel, root / rel)
    cmake = root / "CMakeLists.txt"
    cmake.write_text(re.sub(r"project\(orvin VERSION [\d.]+", "project(orvin VERSION 9.99",
                            cmake.read_text(), count=1))

    expect(run(root, "--check").returncode == 0, "the tree's own lists are not up to date")

    # The header alone: the list of names is behind, and nothing is written.
    declare(root, "ORVIN_API(uint8_t)\nSet_scratch_export(uint32_t profile, const LightingSettings "
                  "*settings,\n                   DpiStages stages, uint16_t *out);")
    before = {rel: (root / rel).read_text() for rel in FILES}
    result = run(root, "--write")
    expect(result.returncode == 1 and "only in the headers ['Set_scratch_export']" in result.stdout,
           "a declaration missing from core/exports.txt is not named: %r" % result.stdout)
    expect(all((root / rel).read_text() == text for rel, text in before.items()),
           "a refused run wrote a file")

    # Its line in the list: every generated list is behind, and --write brings them along.
    with (root / "core/exports.txt").open("a") as names:
        names.write("Set_scratch_export\n")
    result = run(root, "--check")
    stale = ["hosts/library.h", "python/orvin/_raw.py", "web/src/export_table.cpp",
             "packaging/liborvin-dll0.symbols", "packaging/liborvin-dll-sim0.symbols"]
    expect(result.returncode == 1 and all(rel in result.stdout for rel in stale),
           "--check does not name every stale list: %r" % result.stdout)
    expect(run(root, "--write").returncode == 0, "--write failed")
    expect(run(root, "--check").returncode == 0, "--check after --write still finds a stale list")

    expect("X(Set_scratch_export)" in (root / "hosts/library.h").read_text(),
           "the loader's table lacks the new export")
    web = (root / "web/src/export_table.cpp").read_text()
    entry = web.split('{"Set_scratch_export", ')[-1].split('{"')[0]
    expect(entry.startswith("4,") and all(arg in entry for arg in (
        "U32(a[0])", "Ptr<const LightingSettings>(a[1])", "Copy<DpiStages>(a[2])",
        "Ptr<uint16_t>(a[3])")), "the page's entry for the new export is %r" % entry)
    for rel in ("packaging/liborvin-dll0.symbols", "packaging/liborvin-dll-sim0.symbols"):
        symbols = (root / rel).read_text()
        expect(" Set_scratch_export@Base 9.99\n" in symbols
               and (root / rel).read_text().count("@Base 9.99") == 1,
               "%s: the new name does not get the project's version, or an old one lost its own"
               % rel)
    spec = importlib.util.spec_from_file_location("scratch_raw", root / "python/orvin/_raw.py")
    raw = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(raw)
    P = ctypes.POINTER
    expect(raw.PROTOTYPES.get("Set_scratch_export") ==
           (ctypes.c_uint8, [ctypes.c_uint32, P(raw.LightingSettings), raw.DpiStages,
                             P(ctypes.c_uint16)]),
           "the Python prototype is %r" % (raw.PROTOTYPES.get("Set_scratch_export"),))

    # A type the generator cannot pass: it says so and writes nothing.
    declare(root, "ORVIN_API(uint8_t) Set_scratch_float(float value);")
    with (root / "core/exports.txt").open("a") as names:
        names.write("Set_scratch_float\n")
    before = {rel: (root / rel).read_text() for rel in FILES}
    result = run(root, "--write")
    expect(result.returncode != 0 and "Set_scratch_float" in result.stderr + result.stdout
           and "'float'" in result.stderr + result.stdout,
           "an unknown type is not refused by name: %r" % (result.stderr + result.stdout))
    expect(all((root / rel).read_text() == text for rel, text in before.items()),
           "a run refused for a type wrote a file")

for f in failures:
    print("FAIL:", f)
print("export lists: %s" % ("%d failures" % len(failures) if failures else "the walk passes"))
sys.exit(1 if failures else 0)
