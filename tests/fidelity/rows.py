#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The fidelity rows of orvinctl and the Python module.

For each row of one host in controls.json: the simulated mouse, in a state
file of the row's own, gets full_profile.json in profile 1 and angle
snapping on; the row changes ONE control through the host (an orvinctl
command, or Python calls on a Mouse `m`); then every profile is read back
through the library (orvinctl --json profile export) and compared with
what it held before. Only the fields the row names in "changes" may
differ, and each of them must (the control did something).

Field paths are those of the profile form: "reportRate",
"dpi.stages[1].x", "lighting.colors[0]", "buttons[3]" (a prefix covers
everything under it); "angleSnapping" is profile 1's angle snapping,
which the form does not hold (read from the state file); "profile2." and
"profile3." prefix the fields of the other profiles.

  rows.py orvinctl ORVINCTL SIM_LIBRARY
  rows.py python ORVINCTL SIM_LIBRARY
"""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FIXTURE = os.path.join(HERE, "full_profile.json")


def flatten(value, path, out):
    if isinstance(value, dict):
        for key, item in value.items():
            flatten(item, "%s.%s" % (path, key) if path else key, out)
    elif isinstance(value, list):
        for i, item in enumerate(value):
            flatten(item, "%s[%d]" % (path, i), out)
    else:
        out[path] = value
    return out


class Mouse:
    """The simulated mouse of one row: its state file and the tool."""

    def __init__(self, orvinctl, library, folder):
        self.orvinctl = orvinctl
        self.state = os.path.join(folder, "mouse.state")
        self.env = dict(os.environ, ORVIN_SIM_STATE=self.state, ORVIN_DLL=library,
                        PYTHONPATH=os.path.join(ROOT, "python"), PYTHONDONTWRITEBYTECODE="1")

    def tool(self, args, stdin=""):
        env = dict(self.env)
        env.pop("ORVIN_DLL")  # orvinctl --simulate finds its own simulated library
        return subprocess.run([self.orvinctl, "--simulate"] + args, input=stdin, env=env,
                              capture_output=True, text=True, timeout=60)

    def python(self, code):
        script = "import orvin\nm = orvin.Mouse()\n" + code + "\n"
        return subprocess.run([sys.executable, "-c", script], env=self.env, capture_output=True,
                              text=True, timeout=60)

    def fields(self):
        out = {}
        for profile in (1, 2, 3):
            r = self.tool(["--json", "profile", "export", str(profile), "-"])
            if r.returncode != 0:
                raise RuntimeError("profile export %d: %s" % (profile, r.stderr))
            doc = json.loads(r.stdout)
            doc.pop("formatVersion", None)
            flatten(doc, "" if profile == 1 else "profile%d" % profile, out)
        with open(self.state, encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("angle-snapping 1 "):
                    out["angleSnapping"] = int(line.split()[2])
        return out


def covered(path, changes):
    return any(path == c or path.startswith(c + ".") or path.startswith(c + "[")
               for c in changes)


def run_row(host, row, orvinctl, library):
    with tempfile.TemporaryDirectory(prefix="orvin_fidelity_") as folder:
        mouse = Mouse(orvinctl, library, folder)
        for setup in (["profile", "import", "1", FIXTURE], ["set", "angle-snapping", "1", "1"]):
            r = mouse.tool(setup)
            if r.returncode != 0:
                return "setting up (%s): %s" % (" ".join(setup), r.stderr.strip())
        before = mouse.fields()
        if host == "orvinctl":
            # Files of the tree are named from its top (tests/fidelity/...).
            args = [os.path.join(ROOT, a) if a.startswith("tests/") else a for a in row["command"]]
            r = mouse.tool(args, row.get("input", ""))
        else:
            r = mouse.python(row["call"])
        if r.returncode != 0:
            return "the control failed (exit %d): %s" % (r.returncode, r.stderr.strip())
        after = mouse.fields()
        changes = row["changes"]
        differ = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        unasked = [k for k in differ if not covered(k, changes)]
        unchanged = [c for c in changes if not any(covered(k, [c]) for k in differ)]
        problems = []
        if unasked:
            problems.append("changed what it was not asked to: " + ", ".join(
                "%s %r -> %r" % (k, before.get(k), after.get(k)) for k in unasked))
        if unchanged:
            problems.append("did not change " + ", ".join(unchanged))
        return "; ".join(problems)


def main():
    host, orvinctl, library = sys.argv[1:4]
    with open(os.path.join(HERE, "controls.json"), encoding="utf-8") as handle:
        rows = json.load(handle)[host]
    if not rows:
        print("fidelity: no rows for %s" % host)
        return 1
    failed = 0
    for row in rows:
        problem = run_row(host, row, orvinctl, library)
        if problem:
            failed += 1
            print("FAIL %s: %s: %s" % (host, row["control"], problem))
        else:
            print("ok   %s: %s" % (host, row["control"]))
    print("fidelity %s: %d rows, %d failed" % (host, len(rows), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
