#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The package and file names the README and docs/*.md give are those the
build installs: every package name is one that CPack builds, and every
installed path written in backticks (`/usr/share/orvinctl/schemas`,
`share/man`, ...) is in the tree `cmake --install` made.

Usage: docs_names_test.py SOURCE_DIR PREFIX CPACK_CONFIG
"""
import glob
import os
import re
import sys

SOURCE, PREFIX, CPACK = sys.argv[1], sys.argv[2], sys.argv[3]
# A name the pages use for what is not built: the runtime package of the
# next soname, which docs/abi.md explains.
NOT_BUILT = {"liborvin-dll1"}

with open(CPACK, encoding="utf-8") as f:
    packages = set(re.findall(r'CPACK_DEBIAN_[A-Z]+_PACKAGE_NAME "([^"]+)"', f.read()))
if not packages:
    sys.exit("no package names in " + CPACK)

pages = [os.path.join(SOURCE, "README.md")] + sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")))
failures = []
checked = 0
for page in pages:
    name = os.path.relpath(page, SOURCE)
    with open(page, encoding="utf-8") as f:
        text = f.read()
    for package in sorted(set(re.findall(r"\b(liborvin[-a-z0-9]*[a-z0-9]|python3-orvin[-a-z0-9]*)\b",
                                          text))):
        checked += 1
        if package not in packages and package not in NOT_BUILT:
            failures.append(f"{name}: package {package} is not built (CPack builds {sorted(packages)})")
    for path in sorted(set(re.findall(r"`((?:/usr/|share/|lib/udev)[^` ]*)`", text))):
        # The system's own folders are not ours to check.
        if path in ("/usr/lib", "/usr/local/lib") or path.startswith("/usr/local/"):
            continue
        relative = path[len("/usr/"):] if path.startswith("/usr/") else path
        relative = re.sub(r"^lib/[a-z0-9_]+-linux-gnu[a-z]*/", "lib/", relative)
        checked += 1
        if not os.path.exists(os.path.join(PREFIX, relative.rstrip("/"))):
            failures.append(f"{name}: {path} is not installed (no {relative} under the prefix)")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{checked} package and file names in {len(pages)} pages are what the build installs")
