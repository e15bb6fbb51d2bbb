#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every line orvinctl --json prints, and every file it writes, validated
against the JSON Schema files installed with it (schemas/).

Usage: json_outputs.py ORVINCTL SCHEMA_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

import warnings

import jsonschema

# RefResolver is what Debian 12's jsonschema (4.10) offers; newer releases
# still have it and warn.
warnings.filterwarnings("ignore", category=DeprecationWarning)

ORVINCTL, SCHEMAS = sys.argv[1], sys.argv[2]


def load(name):
    with open(os.path.join(SCHEMAS, name), encoding="utf-8") as f:
        return json.load(f)


def uri(name):
    """A schema's address as a validator given the installed folder sees it:
    its file, beside its neighbours (the schemas refer to each other by
    file name)."""
    return "file://" + os.path.join(os.path.abspath(SCHEMAS), name)


STORE = {uri(n): load(n) for n in sorted(os.listdir(SCHEMAS)) if n.endswith(".json")}
for name, schema in ((n[len(uri("")):], s) for n, s in STORE.items()):
    # No address on a host: each schema is known by its own file name.
    assert schema["$id"] == name, f"{name}: $id {schema['$id']!r}"


def validator(schema_id, pointer=""):
    base = STORE[schema_id]
    schema = {"$ref": schema_id + pointer} if pointer else base
    resolver = jsonschema.RefResolver(base_uri=schema_id, referrer=base, store=STORE)
    cls = jsonschema.validators.validator_for(base)
    cls.check_schema(base)
    return cls(schema, resolver=resolver, format_checker=jsonschema.FormatChecker())


failures = []


def check(document, schema_id, pointer, what):
    errors = sorted(validator(schema_id, pointer).iter_errors(document), key=lambda e: list(e.path))
    for e in errors:
        failures.append(f"{what}: {'/'.join(str(p) for p in e.path)}: {e.message}")


# A fresh simulated mouse for every run unless a state file is named.
FRESH = dict(os.environ, ORVIN_SIM_STATE="")


def run(args, definition, expect_exit=0, stdin=None, schema=None, whole=False, env=FRESH):
    proc = subprocess.run([ORVINCTL, "--simulate", "--json", *args], input=stdin,
                          capture_output=True, text=True, timeout=60, env=env)
    what = "orvinctl " + " ".join(args)
    if proc.returncode != expect_exit:
        failures.append(f"{what}: exit {proc.returncode}, expected {expect_exit}: {proc.stderr.strip()}")
        return []
    # A file written to standard output is one document; --json output is
    # one object per line.
    lines = [proc.stdout] if whole else [l for l in proc.stdout.splitlines() if l.strip()]
    if not lines:
        failures.append(f"{what}: printed nothing")
    docs = []
    for line in lines:
        try:
            doc = json.loads(line)
        except ValueError:
            failures.append(f"{what}: a line that is not JSON: {line!r}")
            continue
        if schema:
            check(doc, schema, "", what)
        else:
            check(doc, OUT, "#/definitions/" + definition, what)
        # Every line is also valid against the output schema as a whole.
        check(doc, OUT, "", what + " (the whole output schema)")
        docs.append(doc)
    return docs


OUT = uri("orvinctl-output.schema.json")
PROFILE = uri("profile.schema.json")
BACKUP = uri("backup.schema.json")


def error_line(args, exit_code):
    """A failure under --json: its message, then one JSON line on stderr."""
    proc = subprocess.run([ORVINCTL, "--simulate", "--json", *args], capture_output=True,
                          text=True, timeout=60, env=FRESH)
    what = "orvinctl " + " ".join(args)
    lines = proc.stderr.splitlines()
    if proc.returncode != exit_code or len(lines) < 2:
        failures.append(f"{what}: exit {proc.returncode}, expected {exit_code}: {proc.stderr!r}")
        return
    doc = json.loads(lines[-1])
    check(doc, OUT, "#/definitions/error", what)
    check(doc, OUT, "", what)
    if doc.get("exitCode") != exit_code or lines[0] != "orvinctl: " + doc.get("error", ""):
        failures.append(f"{what}: the error line {lines[-1]!r} is not the message {lines[0]!r}")


# Wrong documents: none of them is any line of orvinctl's, a profile or a
# backup.
for wrong in ({"nonsense": 1}, {}, [], 3, {"dllVersion": 50, "extra": 1},
              {"profile": 0, "reportRate": 500}, {"done": ""}, {"error": "x", "exitCode": 0}):
    for schema in (OUT, PROFILE, BACKUP):
        if not list(validator(schema).iter_errors(wrong)):
            failures.append(f"{json.dumps(wrong)} is valid against {os.path.basename(schema)}")

with tempfile.TemporaryDirectory() as tmp:
    profile_file = os.path.join(tmp, "profile.json")
    backup_file = os.path.join(tmp, "backup.json")
    firmware_file = os.path.join(tmp, "firmware.bin")
    with open(firmware_file, "wb") as f:
        f.write(bytes(range(256)) * 12)

    run(["version"], "version")
    run(["status"], "status")
    run(["info"], "info")
    for setting, value in (("rate", "500"), ("response-time", "010"), ("lod", "1"), ("angle-snapping", "0")):
        run(["set", setting, "1", value], "set")
    run(["led", "on"], "led")
    for slot in ("select", "add", "delete", "sync", "reset"):
        run(["profile", slot, "2"], "profileSlot")
    run(["profile", "copy", "1", "2"], "profileSlot")
    run(["--yes", "factory-reset"], "profileSlot")
    run(["performance", "1", "--stage", "3:1600@#ff0000", "--stage", "4:2000x2400@orange"], "performance")
    run(["lighting", "save", "1", "--effect", "1", "--color", "red", "--color", "#00ff00"], "lighting")
    run(["lighting", "preview", "1", "--effect", "7"], "lighting")
    run(["button", "set", "1", "4", "key", "F5"], "button")
    run(["button", "set", "1", "5", "media", "volume-up"], "button")
    run(["button", "launch", "1", "3", "program", "/usr/bin/true"], "button")
    run(["profile", "export", "1", profile_file], "fileTransfer")
    with open(profile_file, encoding="utf-8") as f:
        check(json.load(f), PROFILE, "", "the exported profile file")
    run(["profile", "show", "2"], None, schema=PROFILE)
    run(["profile", "export", "1", "-"], None, schema=PROFILE, whole=True)
    run(["backup", "-"], None, schema=BACKUP, whole=True)
    run(["profile", "import", "2", profile_file], "fileTransfer")
    run(["profile", "diff", "1", profile_file], "profileDiff")
    with open(profile_file, encoding="utf-8") as f:
        changed = json.load(f)
    changed["reportRate"] = 250
    with open(profile_file, "w", encoding="utf-8") as f:
        json.dump(changed, f)
    run(["profile", "diff", "1", profile_file], "profileDiff", expect_exit=1)
    run(["backup", backup_file], "backup")
    with open(backup_file, encoding="utf-8") as f:
        check(json.load(f), BACKUP, "", "the backup file")
    run(["restore", "--dry-run", backup_file], "restore")
    run(["restore", backup_file], "restore")
    run(["doctor"], "doctor")
    run(["doctor", "--report", os.path.join(tmp, "report.txt")], "doctorReport")
    # doctor on a system tree with one hidraw node of the mouse (the device
    # library, which finds no mouse here: exit 1), for the nodes' form.
    root = os.path.join(tmp, "system")
    device = os.path.join(root, "sys/devices/usb1/1-1/0003:3F1C:2A17.0004")
    os.makedirs(device)
    os.makedirs(os.path.join(root, "sys/class/hidraw/hidraw3"))
    os.makedirs(os.path.join(root, "dev"))
    with open(os.path.join(device, "report_descriptor"), "wb") as f:
        f.write(bytes([0x06, 0x02, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0,
                       0xC0, 0x06, 0x01, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0xA1, 0xC0]))
    os.symlink(device, os.path.join(root, "sys/class/hidraw/hidraw3/device"))
    with open(os.path.join(root, "dev/hidraw3"), "wb") as f:
        f.write(b"\0")
    proc = subprocess.run([ORVINCTL, "--json", "doctor", "--root", root], capture_output=True,
                          text=True, timeout=60, env=FRESH)
    doc = json.loads(proc.stdout)
    if proc.returncode != 1 or len(doc.get("nodes", [])) != 1:
        failures.append(f"doctor --root: exit {proc.returncode}, nodes {doc.get('nodes')}")
    check(doc, OUT, "#/definitions/doctor", "orvinctl doctor --root (a node)")
    check(doc, OUT, "", "orvinctl doctor --root (a node; the whole output schema)")
    # A mouse left in its boot loader, in a state file of this run's.
    kept = dict(os.environ, ORVIN_SIM_STATE=os.path.join(tmp, "sim.state"))
    subprocess.run([ORVINCTL, "--simulate", "sim", "boot-loader"], env=kept, check=True,
                   capture_output=True)
    run(["status"], "status", env=kept)
    run(["info"], "info", expect_exit=1, env=kept)
    run(["doctor"], "doctor", env=kept)
    run(["firmware", "version"], "firmwareVersion")
    run(["--yes", "firmware", "update", firmware_file], "firmwareUpdate")
    run(["watch"], "watch")
    for sim in (["reset"], ["refuse", "1"], ["fail", "2", "final"], ["hang"], ["unplug"], ["plug"],
                ["boot-loader"]):
        run(["sim", *sim], "simDone", env=kept)
    run(["sim", "status"], "simStatus", env=kept)
    run(["sim", "status"], "simStatus")
    error_line(["set", "rate", "4", "500"], 2)
    error_line(["stat"], 2)
    error_line(["profile", "import", "1", os.path.join(tmp, "none.json")], 4)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("every --json line and every file written validates against its schema")
