#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every path a maintainers' page names exists in the tree.

    check_doc_paths.py SOURCE_DIR PAGE...

A path is a word in backticks that names a file or folder of the tree: it
holds a slash or ends in a file name's extension. Words with a placeholder
in capitals (NAME, FILE) and commands (words with spaces) are not paths;
a bare header's name is looked for in include/.
Links in the page's Markdown are checked too. Exits 1 and names each path
that is not there, with its page and line.
"""
import os
import re
import sys

CODE = re.compile(r"`([^`\s]+)`")
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
EXTENSIONS = (".h", ".cpp", ".c", ".py", ".sh", ".txt", ".md", ".json", ".cmake", ".ts", ".js")
PLACEHOLDER = re.compile(r"[A-Z]{3,}")


def is_path(word):
    if "://" in word or word.startswith(("-", "$", "~")) or PLACEHOLDER.search(word):
        return False
    return "/" in word or word.endswith(EXTENSIONS)


def main():
    root, pages = sys.argv[1], sys.argv[2:]
    missing = []
    for page in pages:
        folder = os.path.dirname(os.path.relpath(page, root))
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = [w.rstrip(".,:;") for w in CODE.findall(line)]
                for word in words:
                    if not is_path(word):
                        continue
                    # A bare header's name is a public header's.
                    places = [word.rstrip("/")] + ([os.path.join("include", word)] if "/" not in word else [])
                    if not any(os.path.exists(os.path.join(root, p)) for p in places):
                        missing.append(f"{page}:{number}: `{word}` is not in the tree")
                for target in LINK.findall(line):
                    if "://" in target:
                        continue
                    if not os.path.exists(os.path.join(root, folder, target)):
                        missing.append(f"{page}:{number}: the link {target} leads nowhere")
    for m in missing:
        print(m, file=sys.stderr)
    if missing:
        return 1
    print(f"docs paths: every path of {len(pages)} page(s) exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
