#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every include points down: a source may include its own room's headers
and those of the rooms its room may use, nothing above it.

    check_layers.py [SOURCE_DIR]

The order is written once, here (docs/architecture.md draws it). Three
columns stand side by side: the library, built floor on floor; the
simulated mouse, a witness that knows only the protocol's constants; the
hosts, which see the library only through the public headers, the loader
and the forms. The rooms on top (tests, fuzzing, benchmarks, the page's
WebAssembly glue, packaging hosts) may use any room below them. A room not
in the table is an error, so that a new folder is placed on purpose.

Exits 1 and names each climbing include (file, line, the room it reaches).
"""
import os
import re
import sys

# Each line: a floor of rooms, then what every room on it may use besides
# itself. "below" means every room of the same column on a lower floor.
COLUMNS = {
    "library": [
        ("include", ""),
        ("device", "below"),
        ("core", "below"),
        ("settings firmware notify", "below"),
        # Each system's code: its HID backend, listener, lifetime and
        # DLL entry, implementing the interfaces of the rooms below.
        ("platform", "below"),
        ("image", "below"),
        ("buttons", "below"),
        ("profile", "below"),
        ("api", "below"),
    ],
    "simulated mouse": [
        ("sim", "include device"),
    ],
    "hosts": [
        ("hosts", "include"),
        ("forms", "include hosts"),
        # orvin-autoprofile, whose rules (their file and their matcher)
        # orvinctl and orvin-config edit too.
        ("autoprofile", "include hosts forms"),
        ("tools app", "include hosts forms autoprofile"),
    ],
}
# Headers that a room outside their own column may include, with why: each
# needs nothing but the system, and is one implementation where two would
# drift apart.
SHARED = {
    # The safe file write of the hosts' files and of the simulated mouse's
    # state file: one way to replace a file atomically, or write a device.
    "forms/safe_file.h": {"sim"},
    # The UTF-8 paths both open, inspect and rename files by (the wide
    # API on Windows): one object with the safe write.
    "forms/utf8_paths.h": {"sim"},
    # The change stamps every program writes when it changes the mouse and
    # the listener watches: the simulated library writes and watches the
    # same ones beside its state file.
    "notify/change_stamp.h": {"sim"},
}
# Rooms above every column: they may include anything.
TOP = {"tests", "fuzz", "bench", "web", "packaging", "python"}
# Where the source files live that are checked.
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
SKIP_DIRS = {".git", "node_modules", "build"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def allowed_rooms():
    """The rooms each room may include, itself included."""
    allowed = {}
    for floors in COLUMNS.values():
        below = set()
        for rooms, uses in floors:
            names = rooms.split()
            extra = set()
            for word in uses.split():
                extra |= below if word == "below" else {word}
            for name in names:
                allowed[name] = {name} | extra
            below |= set(names)
    return allowed


def room_of_include(path, rooms):
    """The room an include names: its first folder, or include/ for the
    public headers, which are included by their bare names."""
    first = path.split("/", 1)[0]
    if "/" not in path:
        return "include" if path.startswith("orvin_") else None
    return first if first in rooms else None


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    os.chdir(src)
    allowed = allowed_rooms()
    rooms = set(allowed) | TOP
    problems = []
    for top in sorted(os.listdir(".")):
        if not os.path.isdir(top) or top in SKIP_DIRS or top.startswith(".") or top.startswith("build"):
            continue
        for folder, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS]
            sources = [f for f in files if f.endswith(SOURCE_SUFFIXES)]
            if not sources:
                continue
            if top not in rooms:
                problems.append(f"{top}/: a room with sources that has no place in {sys.argv[0]}'s table")
                break
            if top in TOP:
                continue
            for name in sorted(sources):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = room_of_include(m.group(1), rooms)
                        if top in SHARED.get(m.group(1), ()):
                            continue
                        if target is not None and target not in allowed[top]:
                            problems.append(f"{path}:{number}: {top}/ includes {m.group(1)} ({target}/ is not below it)")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layers: {len(problems)} problem(s); the order is in {sys.argv[0]}", file=sys.stderr)
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
