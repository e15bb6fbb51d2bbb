# SPDX-License-Identifier: MIT
"""Every argument is checked before the library is called: the shared table
of argument cases (tests/cases/arguments.json, also read by orvinctl's
tests), the wrong types, and the numbers a record cannot hold.

The accepted cases change the simulated mouse's profiles and firmware
version, which factory_reset does not restore: this file runs after the
ones that expect the factory state (pytest takes the files in name order)."""
import dataclasses
import json
import os

import pytest

import orvin
from conftest import SOURCE_DIR

with open(os.path.join(SOURCE_DIR, "tests", "cases", "arguments.json")) as table_file:
    TABLE = json.load(table_file)


def _stage_3(m, a):
    stages = orvin.Profile().stages
    stages[2] = orvin.DpiStage(a["x"], a["y"])
    m.set_performance(a["profile"], stages=stages)


# How the Python module makes each family's call.
CALLS = {
    "set rate": lambda m, a: m.set_report_rate(a["profile"], a["rate"]),
    "set response-time": lambda m, a: m.set_button_response_time(a["profile"], a["time"]),
    "set lod": lambda m, a: m.set_lift_off_distance(a["profile"], a["value"]),
    "set angle-snapping": lambda m, a: m.set_angle_snapping(a["profile"], a["on"]),
    "profile select": lambda m, a: m.select_profile(a["profile"]),
    "profile add": lambda m, a: m.add_profile(a["profile"]),
    "profile delete": lambda m, a: m.delete_profile(a["profile"]),
    "profile reset": lambda m, a: m.reset_profile(a["profile"]),
    "profile sync": lambda m, a: m.sync_profile(a["profile"]),
    "profile copy": lambda m, a: m.copy_profile(a["source"], a["target"]),
    "performance": lambda m, a: m.set_performance(
        a["profile"], rate=a["rate"], response_time=a["response_time"],
        lift_off_distance=a["lift_off_distance"], stage_count=a["stage_count"],
        active_stage=a["active_stage"]),
    "performance stage": _stage_3,
    "lighting save": lambda m, a: m.set_lighting(a["profile"], orvin.Lighting(
        a["effect"], option=a["option"], value_a=a["value_a"], value_b=a["value_b"],
        value_c=a["value_c"]), save=True),
    "lighting preview": lambda m, a: m.set_lighting(
        a["profile"], orvin.Lighting(a["effect"], option=a["option"]), save=False),
    "button set": lambda m, a: m.set_button(a["profile"],
                                            orvin.Button(a["button"], orvin.Action.MEDIA, 2)),
    "button launch": lambda m, a: m.set_launch(a["profile"], a["button"], b"a" * a["length"]),
    "firmware update": lambda m, a: m.update_firmware(bytes(a["size"]), force=a["force"],
                                                      timeout=20),
}


def table_cases():
    for family in TABLE["families"]:
        for n, case in enumerate(family["cases"]):
            if "python" in case.get("hosts", ["python"]):
                yield pytest.param(family, case, id="%s-%d" % (family["family"], n))


def expected_message(family, case, values):
    argument = family["arguments"][case["refused"]]
    template = case.get("message") or argument.get("message") or TABLE["message"]
    if isinstance(template, dict):
        template = template["python"]
    return template.format(name=argument["python"], got=values[case["refused"]],
                           allowed=case.get("allowed", argument["allowed"]))


@pytest.fixture
def calls(monkeypatch):
    """The names of the library's exports that the module touches."""
    library, touched = orvin.mouse.lib(), []

    class Recorder:
        def __getattr__(self, name):
            touched.append(name)
            return getattr(library, name)

    monkeypatch.setattr(orvin.mouse, "lib", Recorder)
    return touched


@pytest.mark.parametrize("family, case", table_cases())
def test_shared_argument_cases(mouse, calls, family, case):
    values = dict(family["valid"], **case["args"])
    call = CALLS[family["family"]]
    if "refused" not in case:
        call(mouse, values)
        assert calls, "an accepted call reaches the library"
        return
    with pytest.raises(orvin.ArgumentError) as error:
        call(mouse, values)
    assert str(error.value) == expected_message(family, case, values)
    assert error.value.argument == family["arguments"][case["refused"]]["python"]
    assert calls == []


@pytest.mark.parametrize("call", [
    lambda m: m.set_report_rate("1", 500),
    lambda m: m.set_report_rate(1, 500.0),
    lambda m: m.select_profile(True),
    lambda m: m.sync_profile(None),
    lambda m: m.set_launch(1, 1, "C:\\run.exe"),
    lambda m: m.update_firmware("image"),
    lambda m: m.set_performance(1, stages=[(400, 400)] * 6),
    lambda m: m.set_button(1, {"number": 1}),
    lambda m: m.write_profile(1, {}),
    lambda m: orvin.on_device_change("print"),
])
def test_wrong_types_raise_a_type_error_before_any_call(mouse, calls, call):
    with pytest.raises(TypeError) as error:
        call(mouse)
    assert isinstance(error.value, orvin.ArgumentError)
    assert calls == []


def _button(k, **fields):
    return lambda p: p.buttons.__setitem__(k, dataclasses.replace(p.buttons[k], **fields))


# A whole profile: every field must fit the record, with the ranges and words
# of orvinctl's profile files, before anything is written.
@pytest.mark.parametrize("change, message", [
    (lambda p: setattr(p.stages[0], "x", 70000), "stages[0].x: must be 1 to 65535 (got 70000)"),
    (lambda p: setattr(p.stages[5], "y", -5), "stages[5].y: must be 1 to 65535 (got -5)"),
    (lambda p: setattr(p.stages[1], "color", (0, 256, 0)),
     "stages[1].color[1]: must be 0 to 255 (got 256)"),
    (lambda p: p.stages.pop(), "stages: 5 stages; 6 are needed"),
    (lambda p: setattr(p, "report_rate", 300),
     "report_rate: must be 125, 250, 500 or 1000 (got 300)"),
    (lambda p: setattr(p, "button_response_time", 256),
     "button_response_time: must be 0 to 255 (got 256)"),
    (lambda p: setattr(p, "lift_off_distance", 2), "lift_off_distance: must be 0 to 1 (got 2)"),
    (lambda p: setattr(p, "active_stage", -1), "active_stage: must be 0 to 255 (got -1)"),
    (lambda p: setattr(p.lighting, "effect", 256), "lighting.effect: must be 0 to 255 (got 256)"),
    (lambda p: setattr(p.lighting, "value_c", 300), "lighting.value_c: must be 0 to 255 (got 300)"),
    (lambda p: p.lighting.colors.append((0, 0, 0)), "lighting.colors: 14 colours; at most 13 fit"),
    (_button(3, number=7), "buttons[3].number: must be 4 to 4 (got 7)"),
    (_button(11, action_value=70000), "buttons[11].action_value: must be 0 to 65535 (got 70000)"),
    (_button(11, action_byte=-1), "buttons[11].action_byte: must be 0 to 255 (got -1)"),
    (_button(0, action=5), "buttons[0].action: unknown action 5 (plain10, plain11, key, macro, "
                           "application, mouse, dpi, media, plain22, plain23)"),
    (_button(1, action=orvin.Action.MACRO, events=[orvin.MacroEvent(16, 0x41)] * 73),
     "buttons[1].events: 73 events; a macro holds at most 72"),
    (_button(1, action=orvin.Action.MACRO, events=[orvin.MacroEvent(16, 0x41, 0, 0x1000000)]),
     "buttons[1].events[0].value: must be 0 to 16777215 (got 16777216)"),
    (_button(1, action=orvin.Action.MACRO, events=[orvin.MacroEvent(16, 0x10000)]),
     "buttons[1].events[0].key: must be 0 to 65535 (got 65536)"),
    (_button(6, action=orvin.Action.APPLICATION, action_byte=35, target=b"run"),
     "buttons[6].target: launch targets are stored for buttons 1 to 6 only"),
    (_button(2, action=orvin.Action.APPLICATION, action_byte=35, target=bytes(1025)),
     "buttons[2].target: 1025 bytes; a target holds at most 1024"),
    (_button(2, target=b"run"), "buttons[2].target: only run-program and run-browser have one"),
])
def test_a_profile_that_does_not_fit_the_record_is_refused_whole(mouse, calls, change, message):
    profile = orvin.Profile()
    change(profile)
    with pytest.raises(orvin.ArgumentError) as error:
        mouse.write_profile(1, profile)
    assert str(error.value) == message
    assert calls == []


def test_the_largest_values_the_record_holds_go_through(mouse):
    profile = orvin.Profile(button_response_time=255, lift_off_distance=1, stage_count=6,
                            active_stage=6)
    profile.stages[5] = orvin.DpiStage(65535, 1, (255, 255, 255))
    profile.buttons[1] = orvin.Button(2, orvin.Action.MACRO, 1, 0, 0,
                                      [orvin.MacroEvent(18, 0x41, 255, 0xFFFFFF)] * 72)
    profile.buttons[2] = orvin.Button(3, orvin.Action.APPLICATION, 35, target=bytes([7]) * 1024)
    mouse.write_profile(3, profile)
    back = mouse.read_profile(3)
    assert back.stages[5] == profile.stages[5]
    assert back.buttons[1].events == profile.buttons[1].events
    assert back.buttons[2].target == profile.buttons[2].target


def test_one_button_and_the_lighting_colours(mouse, calls):
    with pytest.raises(orvin.ArgumentError,
                       match=r"^button.macro_param: must be 0 to 255 \(got 256\)$"):
        mouse.set_button(1, orvin.Button(4, orvin.Action.MACRO, macro_param=256))
    with pytest.raises(orvin.ArgumentError,
                       match=r"^the number of lighting.colors must be at most 13 \(got 14\)$"):
        mouse.set_lighting(1, orvin.Lighting(colors=[(0, 0, 0)] * 14))
    with pytest.raises(orvin.ArgumentError) as error:
        mouse.set_lighting(1, orvin.Lighting(colors=[(0, 0, 0), (0, 0, 0), (1, 2)]))
    assert str(error.value) == ("lighting.colors[2] must be three numbers 0 to 255 "
                                "(red, green, blue) (got (1, 2))")
    assert calls == []
    mouse.set_lighting(1, orvin.Lighting(effect=2, colors=[(255, 0, 0)]))


def test_every_public_name_has_a_docstring():
    import inspect
    missing = []
    for module in (orvin, orvin.mouse, orvin.profile, orvin.sim):
        for name, value in vars(module).items():
            if name.startswith("_") or getattr(value, "__module__", None) != module.__name__:
                continue
            if not (inspect.isclass(value) or inspect.isfunction(value)):
                continue
            own = value.__doc__ or ""
            # A dataclass without a docstring gets its signature as one.
            if not own.strip() or own.startswith(name + "("):
                missing.append(name)
            if inspect.isclass(value):
                for member, attribute in vars(value).items():
                    function = getattr(attribute, "__func__", attribute)
                    if (not member.startswith("_") and inspect.isfunction(function)
                            and not (function.__doc__ or "").strip()):
                        missing.append(name + "." + member)
    assert missing == []
