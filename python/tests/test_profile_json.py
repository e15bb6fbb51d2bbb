# SPDX-License-Identifier: MIT
"""Profiles in the JSON form that orvinctl uses, to and from the mouse."""
import copy
import json
import os
import subprocess

import pytest

import orvin

DOCUMENT = {
    "formatVersion": 1,
    "reportRate": 500,
    "buttonResponseTime": 10,
    "liftOffDistance": 0,
    "dpi": {"stageCount": 6, "activeStage": 3, "stages": [
        {"x": 400 * k, "y": 300 * k, "color": "%02x00ff" % k} for k in range(1, 7)]},
    "lighting": {"effect": 4, "colors": ["%06x" % (k * 0x010203) for k in range(13)],
                 "option": 2, "valueA": 10, "valueB": 20, "valueC": 30},
    "buttons": [
        {"button": 1, "action": "key", "key": "F5", "param": 2},
        {"button": 2, "action": "macro", "mode": 1, "param": 0, "events": [
            {"kind": 18, "key": "LeftCtrl", "attribute": 0, "value": 30},
            {"kind": 17, "key": "C", "attribute": 1, "value": 0}]},
        {"button": 3, "action": "application", "function": "run-program",
         "target": "C:\\Games\\run.exe"},
        {"button": 4, "action": "application", "function": "run-browser", "targetHex": "00ff10"},
        {"button": 5, "action": "media", "function": "volume-up"},
        {"button": 7, "action": "dpi", "function": "set", "dpi": 1600},
        {"button": 12, "action": "key", "key": "F13", "param": 0},
        {"button": 15, "action": "mouse", "function": 20, "value": 300},
    ],
}


def listed(doc):
    """The buttons that are not left clicks, by number."""
    return {b["button"]: b for b in doc["buttons"]
            if b != {"button": b["button"], "action": "mouse", "function": "left"}}


def test_import_then_export_gives_the_document_back(mouse, tmp_path):
    mouse.import_profile(2, DOCUMENT)
    exported = mouse.export_profile(2)
    assert exported["formatVersion"] == 1
    for key in ("reportRate", "dpi", "lighting"):
        assert exported[key] == DOCUMENT[key]
    assert listed(exported) == {b["button"]: b for b in DOCUMENT["buttons"]}
    # The text form reads back to the same profile.
    assert orvin.loads(orvin.dumps(orvin.profile_from_json(exported))) == \
        orvin.profile_from_json(exported)


def test_export_matches_orvinctl(mouse):
    tool = os.environ.get("ORVINCTL")
    if not tool:
        pytest.skip("ORVINCTL names no orvinctl to compare with")
    out = subprocess.run([tool, "--simulate", "profile", "export", "1", "-"], check=True,
                         capture_output=True, text=True).stdout
    theirs = json.loads(out)
    ours = mouse.export_profile(1)
    theirs.pop("formatVersion", None)
    ours.pop("formatVersion")
    assert ours == theirs


@pytest.mark.parametrize("change, field", [
    (lambda d: d.update(formatVersion=2), "formatVersion"),
    (lambda d: d.update(reportRate=300), "reportRate"),
    (lambda d: d.pop("liftOffDistance"), "liftOffDistance"),
    (lambda d: d.update(extra=1), "extra"),
    (lambda d: d["dpi"]["stages"].pop(), "dpi.stages"),
    (lambda d: d["dpi"]["stages"][2].update(color="ff00"), "dpi.stages[2].color"),
    (lambda d: d["lighting"].update(valueA=256), "lighting.valueA"),
    (lambda d: d["buttons"].append({"button": 1, "action": "key", "key": "A"}),
     "buttons[8].button"),
    (lambda d: d["buttons"][0].update(key="Nope"), "buttons[0].key"),
    (lambda d: d["buttons"][1]["events"][1].update(value=1 << 24), "buttons[1].events[1].value"),
    (lambda d: d["buttons"][1].update(events=None), "buttons[1].events"),
    (lambda d: d["buttons"][4].update(function="louder"), "buttons[4].function"),
    (lambda d: d["buttons"][2].update(targetHex="00"), "buttons[2].targetHex"),
    (lambda d: d["buttons"][3].update(targetHex="0g"), "buttons[3].targetHex"),
    (lambda d: d["buttons"][2].update(target="x" * 1025), "buttons[2].target"),
    (lambda d: d["buttons"][5].update(action="jump"), "buttons[5].action"),
    (lambda d: d["buttons"][6].update(target="a.exe"), "buttons[6].target"),
    (lambda d: d["buttons"][1]["events"][0].update(kind="press"), "buttons[1].events[0].kind"),
])
def test_a_wrong_field_is_named_and_nothing_is_sent(mouse, change, field):
    doc = copy.deepcopy(DOCUMENT)
    change(doc)
    before = mouse.export_profile(2)
    with pytest.raises(orvin.JsonFieldError) as error:
        mouse.import_profile(2, doc)
    assert error.value.field == field
    assert mouse.export_profile(2) == before


def test_event_kinds_by_name_or_number(mouse):
    doc = copy.deepcopy(DOCUMENT)
    events = doc["buttons"][1]["events"]
    numbers = [e["kind"] for e in events]
    for e in events:
        e["kind"] = {18: "down", 17: "up"}.get(e["kind"], e["kind"])
    mouse.import_profile(2, doc)
    assert [e["kind"] for e in mouse.export_profile(2)["buttons"][1]["events"]] == numbers


def test_format_version_may_be_left_out(mouse):
    doc = copy.deepcopy(DOCUMENT)
    del doc["formatVersion"]
    mouse.import_profile(1, doc)
    assert mouse.export_profile(1)["reportRate"] == 500


def test_key_names():
    for code, name in [(0x41, "A"), (0x35, "5"), (0x70, "F1"), (0x87, "F24"), (0x60, "Numpad0"),
                       (0xA2, "LeftCtrl"), (0xE5, "0xe5"), (0x7C, "F13")]:
        assert orvin.key_name(code) == name
        assert orvin.key_code(name.lower()) == code
    assert orvin.key_code("229") == 0xE5
    assert orvin.key_code("0x10000") is None
    assert orvin.key_code("Nope") is None
