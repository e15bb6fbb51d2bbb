#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every program the CI scripts run comes from a package CI installs.

Lists the external commands used by the shell scripts under .ci/ and
scripts/ (and .ci/run, the commands of the stage table .ci/stages.txt),
finds the package of each (dpkg -S), and fails
when a command belongs to no package named in scripts/packages.txt and
is not part of Debian's base system (a package of priority required or
important), or when a command is not on this machine at all. Run after
the packages stage, on a machine where those packages are installed.

Which words are commands: the first word of each simple command (after
variable assignments and the wrappers sudo, nice, timeout, env, command,
exec, time and xargs), the programs `command -v` probes, and, among the
arguments of the scripts' own wrapper functions (quiet, run, check, ...)
and of array assignments such as apt=(apt-get -o ...), the words that name
a program on this machine. Comments and here-documents are skipped;
builtins, keywords, the scripts' own functions, variables and paths are
not programs to install.

  python3 scripts/check_commands.py          check, print one line
  python3 scripts/check_commands.py --list   every command and its package
"""

import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Bash's keywords and builtins: never installed.
SHELL_WORDS = set("""
if then else elif fi case esac for select while until do done in function time
coproc { } [[ ]] ! alias bg bind break builtin caller cd command compgen complete
compopt continue declare dirs disown echo enable eval exec exit export false fc fg
getopts hash help history jobs kill let local logout mapfile popd printf pushd pwd
read readarray readonly return set shift shopt source suspend test times trap true
type typeset ulimit umask unalias unset wait . : [
""".split())

# Wrappers whose next word (after their options and, for timeout and nice,
# the option's value) is the command.
WRAPPERS = {"sudo", "nice", "timeout", "env", "exec", "time", "xargs", "command", "setpriv"}
WRAPPER_VALUES = {"timeout": 1, "nice": 0}

WORD = re.compile(r"^(?=[A-Za-z0-9_.+-]*[A-Za-z])[A-Za-z0-9_][A-Za-z0-9_.+-]*$")
# The programs this project builds and its package stage installs.
OWN = {"orvinctl", "orvin-config", "orvin-autoprofile"}
# Where the programs CI installs are: not /usr/local nor a user's own.
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
ASSIGNMENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=")
FUNCTION = re.compile(r"^\s*(?:function\s+)?([A-Za-z_][A-Za-z0-9_-]*)\s*\(\)\s*\{?")
HEREDOC = re.compile(r"<<-?\s*(['\"]?)([A-Za-z_]+)\1")
# Separators after which a new simple command begins.
SEPARATORS = re.compile(r"\|\||&&|;;|[;|&(){}`]|\$\(|<\(|>\(")


def shell_files():
    out = subprocess.run(["git", "ls-files", ".ci", "scripts"], cwd=ROOT, check=True,
                         capture_output=True, text=True).stdout.split()
    files = []
    for f in out:
        path = os.path.join(ROOT, f)
        if f.endswith(".sh") or f in (".ci/run", ".ci/stages.txt"):
            files.append(path)
            continue
        with open(path, "rb") as handle:
            first = handle.readline()
        if first.startswith(b"#!") and b"sh" in first and b"python" not in first:
            files.append(path)
    return files


def stage_commands(path):
    """The commands of the stage table .ci/stages.txt: its lines' COMMAND
    column (the fifth field on), as a script of one line each."""
    lines = []
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            if line.strip() and not line.lstrip().startswith("#"):
                fields = line.split(None, 4)
                if len(fields) == 5:
                    lines.append(fields[4].rstrip("\n"))
    return "\n".join(lines) + "\n"


def code_lines(path):
    """The script's code, line by line: comments, here-documents, quoted
    text, ${...} expansions, arithmetic and case patterns blanked (to "@"),
    continued lines joined."""
    if os.path.basename(path) == "stages.txt":
        text = stage_commands(path)
    else:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
    lines = blank(text).split("\n")
    # Case patterns ("a | b)") are not commands.
    result, in_case = [], 0
    for line in lines:
        if re.search(r"\bcase\b.*\bin\b", line):
            in_case += 1
        elif in_case and re.match(r"^\s*esac\b", line):
            in_case -= 1
        elif in_case:
            line = re.sub(r"^\s*\(?[^()]*\)", " ", line)
        result.append(line)
    return result


def blank(text):
    """text with its comments, here-documents, quoted text, ${...} and
    arithmetic blanked; the commands of $(...) in double quotes kept."""
    out = []
    i, n = 0, len(text)
    heredocs = []  # end markers of here-documents that begin on the next line
    prev = "\n"
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n:
            out.append("  " if text[i + 1] == "\n" else "@@")
            i += 2
            prev = "@"
            continue
        if c == "'":
            j = text.find("'", i + 1)
            j = n if j < 0 else j
            out.append("@")
            i = j + 1
        elif c == '"':
            # Quoted text is no command, but a $(...) inside runs one.
            j = i + 1
            inner = []
            while j < n and text[j] != '"':
                if text.startswith("$(", j) and not text.startswith("$((", j):
                    depth, k = 1, j + 2
                    while k < n and depth:
                        if text[k] == "'":
                            k = text.find("'", k + 1)
                            k = n if k < 0 else k
                        else:
                            depth += {"(": 1, ")": -1}.get(text[k], 0)
                        k += 1
                    inner.append(text[j + 2:k - 1])
                    j = k
                    continue
                j += 2 if text[j] == "\\" else 1
            out.append("@")
            for command in inner:
                out.append(" ; " + blank(command).replace("\n", " ") + " ; ")
            i = j + 1
        elif c == "#" and prev in " \t\n;(|&":
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("${", i) or text.startswith("$((", i) or (
                text.startswith("((", i) and prev in " \t\n;(|&!"):
            close = "}" if text[i + 1] == "{" else "))"
            depth, j = 0, i
            opener = "{" if close == "}" else "(("
            while j < n:
                if text.startswith(opener, j):
                    depth += 1
                    j += len(opener)
                elif text.startswith(close, j):
                    depth -= 1
                    j += len(close)
                    if depth == 0:
                        break
                else:
                    j += 1
            out.append("@")
            i = j
        elif text.startswith("<<<", i):
            out.append("<<<")
            i += 3
        elif text.startswith("<<", i):
            m = HEREDOC.match(text, i)
            if m:
                heredocs.append(m.group(2))
                out.append("@")
                i = m.end()
            else:
                out.append(c)
                i += 1
        elif c == "\n":
            out.append(c)
            i += 1
            for marker in heredocs:
                while i < n:
                    eol = text.find("\n", i)
                    eol = n if eol < 0 else eol
                    line = text[i:eol]
                    i = eol + 1
                    if line.strip() == marker:
                        break
            heredocs = []
        else:
            out.append(c)
            i += 1
        prev = out[-1][-1] if out[-1] else prev
    return "".join(out)


def commands_of(path):
    """(sure, maybe): words in a command's position, and words that are
    commands only if a program of that name exists (wrapper arguments)."""
    lines = code_lines(path)
    functions = {m.group(1) for m in (FUNCTION.match(l) for l in lines) if m}
    sure, maybe = set(), set()
    for line in lines:
        # An array assignment's first word may be a program (apt=(apt-get
        # -o ...)); its words are not commands.
        def array(m):
            first = m.group(1).split()
            if first and WORD.match(first[0]):
                maybe.add(first[0])
            return " "
        text = re.sub(r"\b[A-Za-z_][A-Za-z0-9_]*\+?=\(([^)]*)\)?", array, line)
        for segment in SEPARATORS.split(text):
            words = segment.split()
            # Redirections are not words of the command.
            words = [w for w in words if not re.match(r"^\d*[<>]", w)]
            i = 0
            while i < len(words) and ASSIGNMENT.match(words[i]):
                i += 1
            while i < len(words):
                w = words[i]
                if w in ("!", "then", "do", "else", "elif", "if", "while", "until", "time"):
                    i += 1
                    continue
                if w in WRAPPERS or w == "$sudo":
                    if w != "$sudo":
                        sure.add(w) if w not in SHELL_WORDS else None
                    i += 1
                    skip = WRAPPER_VALUES.get(w, 0)
                    while i < len(words) and (words[i].startswith("-") or
                                              re.match(r"^[A-Za-z_]+=", words[i])):
                        opt = words[i]
                        i += 1
                        if w == "command" and opt == "-v" and i < len(words):
                            # A probe: the script copes when it is absent.
                            if WORD.match(words[i]):
                                maybe.add(words[i])
                            i = len(words)
                            break
                    i += skip
                    continue
                break
            if i >= len(words):
                continue
            first = words[i]
            if first in functions or ("/" in first and os.path.exists(os.path.join(ROOT, first))):
                # The scripts' own wrappers (functions, .ci/quiet) run one
                # of their arguments.
                maybe.update(w for w in words[i + 1:] if WORD.match(w))
                continue
            if first in functions:
                # The scripts' own wrappers run one of their arguments.
                maybe.update(w for w in words[i + 1:] if WORD.match(w))
                continue
            if first in SHELL_WORDS or not WORD.match(first):
                continue
            if first in ("case", "esac", "fi", "done", "in", "function"):
                continue
            sure.add(first)
    return sure, maybe


def dpkg_owners(paths):
    """{path: [packages]} for the paths dpkg knows."""
    if not paths:
        return {}
    result = subprocess.run(["dpkg", "-S"] + sorted(paths), capture_output=True, text=True)
    owners = {}
    for line in result.stdout.splitlines():
        if line.startswith("diversion ") or ": " not in line:
            continue
        packages, path = line.split(": ", 1)
        owners[path] = [p.strip().split(":")[0] for p in packages.split(",")]
    return owners


def candidates(program):
    """Where dpkg may have registered the file behind program (merged /usr,
    alternatives and links)."""
    found = []
    for p in (program, os.path.realpath(program)):
        found.append(p)
        for merged, plain in (("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/")):
            if p.startswith(merged):
                found.append(plain + p[len(merged):])
            elif p.startswith(plain):
                found.append(merged + p[len(plain):])
    return list(dict.fromkeys(found))


def dependency_closure(listed):
    """The listed packages and every installed package they depend on
    (Depends and Pre-Depends, through any depth; an alternative "a | b"
    counts with each of its installed choices): what installing the list
    installs."""
    query = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n"],
        capture_output=True, text=True, check=True)
    depends, provided_by = {}, {}
    for line in query.stdout.splitlines():
        name, provides, deps = (line.split("\t") + ["", ""])[:3]
        names = [re.split(r"[\s:(]", d.strip())[0]
                 for d in re.split(r"[,|]", deps) if d.strip()]
        depends.setdefault(name, set()).update(names)
        for p in provides.split(","):
            if p.strip():
                provided_by.setdefault(re.split(r"[\s(]", p.strip())[0], set()).add(name)
    seen = set()
    todo = list(listed)
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        todo.extend(depends.get(p, ()))
        todo.extend(provided_by.get(p, ()))
    return seen


def main():
    listing = "--list" in sys.argv[1:]
    with open(os.path.join(ROOT, "scripts", "packages.txt"), encoding="utf-8") as handle:
        listed = {l.split("#")[0].strip() for l in handle} - {""}
    where = {}  # command -> scripts using it
    maybe_where = {}
    for path in shell_files():
        sure, maybe = commands_of(path)
        rel = os.path.relpath(path, ROOT)
        for c in sure:
            where.setdefault(c, set()).add(rel)
        for c in maybe - sure:
            maybe_where.setdefault(c, set()).add(rel)
    problems = []
    programs = {}
    for c in OWN:
        where.pop(c, None)
        maybe_where.pop(c, None)
    for c, files in where.items():
        program = shutil.which(c, path=SYSTEM_PATH)
        if program is None:
            problems.append(f"{c}: not found on this machine (used in {', '.join(sorted(files))});"
                            " add the package that has it to scripts/packages.txt")
        else:
            programs[c] = program
    for c, files in maybe_where.items():
        if c in where:
            continue
        program = shutil.which(c, path=SYSTEM_PATH)
        if program is not None and not program.startswith(ROOT):
            programs[c] = program
            where[c] = files
    paths = {c: candidates(p) for c, p in programs.items()}
    owners = dpkg_owners({p for ps in paths.values() for p in ps})
    package_of = {}
    for c, ps in paths.items():
        owner = next((owners[p] for p in ps if p in owners), None)
        if owner is None:
            problems.append(f"{c}: {programs[c]} belongs to no Debian package (used in "
                            f"{', '.join(sorted(where[c]))})")
        else:
            package_of[c] = owner
    needed = sorted({p for ps in package_of.values() for p in ps})
    priority = {}
    if needed:
        query = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Priority}\n"] + needed,
                               capture_output=True, text=True)
        for line in query.stdout.splitlines():
            name, _, prio = line.partition(" ")
            priority[name] = prio
    installed_by_list = dependency_closure(listed)
    for c in sorted(package_of):
        packages = package_of[c]
        base = [p for p in packages if priority.get(p) in ("required", "important")]
        ok = [p for p in packages if p in installed_by_list] or base
        if listing:
            how = ("listed" if set(packages) & listed else
                   "through the list" if set(packages) & installed_by_list else
                   priority.get(packages[0], "?"))
            print(f"{c:28} {', '.join(packages):32} {how}")
        if not ok:
            problems.append(f"{c}: from {', '.join(packages)} ({priority.get(packages[0], '?')}),"
                            f" which scripts/packages.txt does not name (used in "
                            f"{', '.join(sorted(where[c]))})")
    if problems:
        print("commands of the CI scripts that CI does not install:")
        for p in sorted(problems):
            print("  " + p)
        return 1
    print(f"commands: {len(package_of)} programs of .ci/ and scripts/, each from scripts/packages.txt"
          " or the base system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
