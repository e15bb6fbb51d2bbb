# SPDX-License-Identifier: MIT
"""Profiles as dataclasses, their conversion to and from the library's
records, and their JSON form: the one orvinctl reads and writes
(docs/profile-json.md), with "formatVersion": 1 at the top."""

import enum
import json
from dataclasses import dataclass, field
from typing import Any, Dict, List, Mapping, Optional, Set, Tuple, Union

from . import _checks, _raw

FORMAT_VERSION = 1
LAUNCH_BUTTONS = 6
MAX_TARGET = 1024
MAX_RESOLUTION = 65535  # a stage's resolution: 1 to 65535, in files and on the command line


class Action(enum.IntEnum):
    """A button's action type."""
    PLAIN10 = 10
    PLAIN11 = 11
    KEY = 16
    MACRO = 17
    APPLICATION = 18
    MOUSE = 19
    DPI = 20
    MEDIA = 21
    PLAIN22 = 22
    PLAIN23 = 23


class Effect(enum.IntEnum):
    """The lighting effects the mouse knows, by their host numbers. Any
    other number is shown as effect 6."""
    EFFECT_0 = 0
    EFFECT_1 = 1
    EFFECT_2 = 2
    EFFECT_4 = 4
    EFFECT_5 = 5
    EFFECT_6 = 6
    EFFECT_7 = 7
    EFFECT_9 = 9
    EFFECT_15 = 15
    EFFECT_19 = 19


_ACTION_NAMES = {Action.PLAIN10: "plain10", Action.PLAIN11: "plain11", Action.KEY: "key",
                 Action.MACRO: "macro", Action.APPLICATION: "application", Action.MOUSE: "mouse",
                 Action.DPI: "dpi", Action.MEDIA: "media", Action.PLAIN22: "plain22",
                 Action.PLAIN23: "plain23"}
APPLICATION_FUNCTIONS = {0: "email", 1: "calculator", 2: "local-browser", 3: "web-browser",
                         4: "web-home", 5: "web-refresh", 7: "web-stop", 8: "web-back",
                         9: "web-forward", 16: "web-search", 17: "home-key", 35: "run-program",
                         36: "run-browser"}
RUN_PROGRAM, RUN_BROWSER = 35, 36
MOUSE_FUNCTIONS = {1: "left", 2: "right", 4: "middle", 8: "button4", 16: "button5"}
MOUSE_WITH_VALUE = 20
DPI_FUNCTIONS = {10: "set"}
DPI_SET = 10
MEDIA_FUNCTIONS = {1: "media-player", 2: "play-pause", 3: "next-track", 4: "previous-track",
                   5: "stop", 6: "mute", 7: "volume-up", 8: "volume-down"}
_FUNCTIONS = {Action.APPLICATION: APPLICATION_FUNCTIONS, Action.MOUSE: MOUSE_FUNCTIONS,
              Action.DPI: DPI_FUNCTIONS, Action.MEDIA: MEDIA_FUNCTIONS}

_KEY_NAMES = {
    0x03: "Cancel", 0x08: "Backspace", 0x09: "Tab", 0x0D: "Enter", 0x10: "Shift", 0x11: "Ctrl",
    0x12: "Alt", 0x13: "Pause", 0x14: "CapsLock", 0x1B: "Escape", 0x20: "Space", 0x21: "PageUp",
    0x22: "PageDown", 0x23: "End", 0x24: "Home", 0x25: "Left", 0x26: "Up", 0x27: "Right",
    0x28: "Down", 0x2C: "PrintScreen", 0x2D: "Insert", 0x2E: "Delete", 0x5B: "LeftWin",
    0x5C: "RightWin", 0x5D: "Menu", 0x6A: "NumpadMultiply", 0x6B: "NumpadAdd",
    0x6C: "NumpadSeparator", 0x6D: "NumpadSubtract", 0x6E: "NumpadDecimal",
    0x6F: "NumpadDivide", 0x90: "NumLock", 0x91: "ScrollLock", 0xA0: "LeftShift",
    0xA1: "RightShift", 0xA2: "LeftCtrl", 0xA3: "RightCtrl", 0xA4: "LeftAlt", 0xA5: "RightAlt",
    0xAE: "VolumeDown", 0xAF: "VolumeUp", 0xBA: "Semicolon", 0xBB: "Equals", 0xBC: "Comma",
    0xBD: "Minus", 0xBE: "Period", 0xBF: "Slash", 0xC0: "Grave", 0xDB: "LeftBracket",
    0xDC: "Backslash", 0xDD: "RightBracket", 0xDE: "Apostrophe",
}


def key_name(code: int) -> str:
    """The name of a virtual-key code ("A", "F5", "LeftCtrl"), or "0x7c"."""
    if 0x30 <= code <= 0x39 or 0x41 <= code <= 0x5A:
        return chr(code)
    if 0x60 <= code <= 0x69:
        return "Numpad%d" % (code - 0x60)
    if 0x70 <= code <= 0x87:
        return "F%d" % (code - 0x70 + 1)
    return _KEY_NAMES.get(code, "0x%02x" % code)


_CODES_BY_NAME = {key_name(code).lower(): code
                  for code in list(range(0x60, 0x6A)) + list(range(0x70, 0x88))}
_CODES_BY_NAME.update({name.lower(): code for code, name in _KEY_NAMES.items()})


def key_code(name: str) -> Optional[int]:
    """The virtual-key code of a name in any case, "0x.." or a decimal
    number; None when it is none of them."""
    if len(name) == 1 and name.upper().isascii() and name.upper().isalnum():
        return ord(name.upper())
    code = _CODES_BY_NAME.get(name.lower())
    if code is not None:
        return code
    number = _parse_integer(name)
    return number if number is not None and number <= 0xFFFF else None


def _parse_integer(text: str) -> Optional[int]:
    digits, base = (text[2:], 16) if text[:2] in ("0x", "0X") and len(text) > 2 else (text, 10)
    allowed = "0123456789abcdefABCDEF" if base == 16 else "0123456789"
    if not digits or any(c not in allowed for c in digits):
        return None
    value = int(digits, base)
    return value if value <= 0xFFFFFFFF else None


# ---- the dataclasses ---------------------------------------------------------

Color = Tuple[int, int, int]
REPORT_RATES = (125, 250, 500, 1000)
COLOR_ENTRIES = 13


@dataclass
class DpiStage:
    """One sensor-resolution stage: horizontal and vertical resolution
    (1 to 65535, as in the profile files and orvinctl) and its colour (red,
    green, blue, each 0 to 255). A resolution out of range raises
    ArgumentError when the stage is made: DpiStage(0, 400) does."""
    x: int
    y: int
    color: Color = (0, 0, 0)

    def __post_init__(self) -> None:
        _checks.in_range("x", self.x, 1, MAX_RESOLUTION)
        _checks.in_range("y", self.y, 1, MAX_RESOLUTION)

    @classmethod
    def unchecked(cls, x: int, y: int, color: Color) -> "DpiStage":
        """A stage as a record read back holds it, unchecked."""
        stage = cls.__new__(cls)
        stage.x, stage.y, stage.color = x, y, color
        return stage


@dataclass
class Lighting:
    """A profile's lighting: the effect in host numbering (Effect), up to
    13 colours (missing ones are black), the effect's option and its three
    values (each 0 to 255)."""
    effect: int = 1
    colors: List[Color] = field(default_factory=lambda: [(0, 0, 0)] * COLOR_ENTRIES)
    option: int = 1
    value_a: int = 100
    value_b: int = 60
    value_c: int = 7

    def to_record(self, path: str = "lighting") -> _raw.LightingSettings:
        """The library's record; a number that its field cannot hold
        raises ArgumentError naming the field."""
        record = _raw.LightingSettings()
        record.effect = _checks.field(path + ".effect", self.effect, 0, 255)
        _checks.count(path + ".colors", self.colors, 0, COLOR_ENTRIES, "colours")
        for k, color in enumerate(self.colors):
            record.colors[3 * k:3 * k + 3] = list(
                _checks.field_color("%s.colors[%d]" % (path, k), color))
        record.effectOption = _checks.field(path + ".option", self.option, 0, 255)
        record.effectValueA = _checks.field(path + ".value_a", self.value_a, 0, 255)
        record.effectValueB = _checks.field(path + ".value_b", self.value_b, 0, 255)
        record.effectValueC = _checks.field(path + ".value_c", self.value_c, 0, 255)
        return record

    @classmethod
    def from_record(cls, record: _raw.LightingSettings) -> "Lighting":
        """The lighting held in a record read back."""
        raw = bytes(record.colors)
        colors = [(raw[3 * k], raw[3 * k + 1], raw[3 * k + 2]) for k in range(COLOR_ENTRIES)]
        return cls(int(record.effect), colors, int(record.effectOption),
                   int(record.effectValueA), int(record.effectValueB), int(record.effectValueC))


@dataclass
class MacroEvent:
    """One event of a macro: its kind (0 to 255), the virtual-key code
    (0 to 65535), an attribute (0 to 255) and a value (0 to 0xFFFFFF)."""
    kind: int
    key: int
    attribute: int = 0
    value: int = 0


def _no_events() -> Optional[List[MacroEvent]]:
    return []


@dataclass
class Button:
    """One button's assignment. action_byte and action_value mean what the
    action makes of them: the key's parameter and code, a function number
    and its value, a macro's mode."""
    number: int
    action: Union[Action, int] = Action.MOUSE
    action_byte: int = 1
    action_value: int = 0
    macro_param: int = 0
    events: Optional[List[MacroEvent]] = field(default_factory=_no_events)
    target: Optional[bytes] = None  # a launch button's stored target (buttons 1 to 6)

    def is_left_click(self) -> bool:
        """True for the default assignment, the left click."""
        return self.action == Action.MOUSE and self.action_byte == 1 and self.action_value == 0

    def to_record(self, path: str = "button") -> _raw.ButtonSetting:
        """The library's record; an unknown action, or a number that its
        field cannot hold, raises ArgumentError naming the field. The
        button number is the caller's to check."""
        record = _raw.ButtonSetting()
        record.buttonNumber = _checks.field(path + ".number", self.number, 0, 0xFFFFFFFF)
        if isinstance(self.action, bool) or self.action not in _ACTION_NAMES:
            _checks.refuse(path + ".action", "unknown action %r (%s)"
                           % (self.action, ", ".join(_ACTION_NAMES.values())))
        record.actionType = int(self.action)
        record.actionByte = _checks.field(path + ".action_byte", self.action_byte, 0, 255)
        record.actionValue = _checks.field(path + ".action_value", self.action_value, 0, 0xFFFF)
        record.macroParam = _checks.field(path + ".macro_param", self.macro_param, 0, 255)
        events = self.events or []
        if not isinstance(events, (list, tuple)):
            _checks.refuse(path + ".events", "must be a list of events")
        if len(events) > _raw.MAX_MACRO_EVENTS:
            _checks.refuse(path + ".events", "%d events; a macro holds at most %d"
                           % (len(events), _raw.MAX_MACRO_EVENTS))
        for i, event in enumerate(events):
            at = "%s.events[%d]" % (path, i)
            if not isinstance(event, MacroEvent):
                _checks.refuse(at, "must be a MacroEvent")
            record.events[i].eventKind = _checks.field(at + ".kind", event.kind, 0, 255)
            record.events[i].keyCode = _checks.field(at + ".key", event.key, 0, 0xFFFF)
            record.events[i].attribute = _checks.field(at + ".attribute", event.attribute, 0, 255)
            record.events[i].eventValue = _checks.field(at + ".value", event.value, 0, 0xFFFFFF)
        record.eventCount = len(events)
        return record

    def launch_target(self, path: str = "button") -> Optional[bytes]:
        """The launch target to store, checked: only a run-program or
        run-browser button among buttons 1 to 6 has one, of at most 1024
        bytes. None when there is none."""
        if self.target is None:
            return None
        target = _checks.data(path + ".target", self.target)
        if self.action != Action.APPLICATION or self.action_byte not in (RUN_PROGRAM, RUN_BROWSER):
            _checks.refuse(path + ".target", "only run-program and run-browser have one")
        if not 1 <= self.number <= LAUNCH_BUTTONS:
            _checks.refuse(path + ".target", "launch targets are stored for buttons 1 to 6 only")
        if len(target) > MAX_TARGET:
            _checks.refuse(path + ".target", "%d bytes; a target holds at most %d"
                           % (len(target), MAX_TARGET))
        return target

    @classmethod
    def from_record(cls, record: _raw.ButtonSetting, slot: Optional[bytes] = None) -> "Button":
        """The assignment held in a record read back; slot is the block
        stored for the button (its launch target)."""
        action: Union[Action, int]
        try:
            action = Action(record.actionType)
        except ValueError:
            action = int(record.actionType)
        button = cls(int(record.buttonNumber), action, int(record.actionByte),
                     int(record.actionValue), int(record.macroParam), [])
        if action == Action.MACRO:
            count = min(int(record.eventCount), _raw.MAX_MACRO_EVENTS)
            button.events = [MacroEvent(int(e.eventKind), int(e.keyCode), int(e.attribute),
                                        int(e.eventValue))
                             for e in record.events[:count]]
        if (slot is not None and action == Action.APPLICATION
                and record.actionByte in (RUN_PROGRAM, RUN_BROWSER)):
            target = bytes(slot).rstrip(b"\0")
            button.target = target or None
        return button


def _default_stages() -> List[DpiStage]:
    return [DpiStage(400, 400, (255, 255, 0)), DpiStage(800, 800, (0, 0, 0)),
            DpiStage(1600, 1600, (255, 0, 0)), DpiStage(3200, 3200, (0, 255, 0)),
            DpiStage(5000, 5000, (160, 32, 240)), DpiStage(10000, 10000, (0, 255, 255))]


def _default_buttons() -> List[Button]:
    return [Button(k) for k in range(1, _raw.BUTTON_COUNT + 1)]


@dataclass
class Profile:
    """A whole profile: report rate in Hz (125, 250, 500 or 1000), button
    response time, lift-off distance (0 or 1), the resolution stages in use
    and the active one, six stages, the lighting and 18 buttons (button k
    at index k - 1)."""
    report_rate: int = 1000  # Hz
    button_response_time: int = 10
    lift_off_distance: int = 0
    stage_count: int = 6
    active_stage: int = 2
    stages: List[DpiStage] = field(default_factory=_default_stages)
    lighting: Lighting = field(default_factory=Lighting)
    buttons: List[Button] = field(default_factory=_default_buttons)

    def to_record(self, profile_id: int = 1) -> _raw.ProfileData:
        """The library's record. Every field is checked first, with the
        ranges of the profile files; a wrong one raises ArgumentError
        naming it ("stages[0].x: must be 1 to 65535 (got 70000)")."""
        record = _raw.ProfileData()
        record.profileId = _checks.field("profile_id", profile_id, 0, 0xFFFFFFFF)
        record.reportRate = _checks.field_one_of("report_rate", self.report_rate, REPORT_RATES)
        record.buttonResponseTime = _checks.field("button_response_time",
                                                  self.button_response_time, 0, 255)
        record.liftOffDistance = _checks.field("lift_off_distance", self.lift_off_distance, 0, 1)
        record.stages.stageCount = _checks.field("stage_count", self.stage_count, 0, 255)
        record.stages.activeStage = _checks.field("active_stage", self.active_stage, 0, 255)
        _checks.count("stages", self.stages, 6, 6, "stages")
        for n, (stage, source) in enumerate(zip(record.stages.stage, self.stages)):
            at = "stages[%d]" % n
            if not isinstance(source, DpiStage):
                _checks.refuse(at, "must be a DpiStage")
            stage.dpiX = _checks.field(at + ".x", source.x, 1, MAX_RESOLUTION)
            stage.dpiY = _checks.field(at + ".y", source.y, 1, MAX_RESOLUTION)
            stage.red, stage.green, stage.blue = _checks.field_color(at + ".color", source.color)
        record.lighting = self.lighting.to_record()
        _checks.count("buttons", self.buttons, _raw.BUTTON_COUNT, _raw.BUTTON_COUNT, "buttons")
        for k, button in enumerate(self.buttons):
            at = "buttons[%d]" % k
            if not isinstance(button, Button):
                _checks.refuse(at, "must be a Button")
            _checks.field(at + ".number", button.number, k + 1, k + 1)
            record.buttons[k] = button.to_record(at)
            button.launch_target(at)
        return record

    @classmethod
    def from_record(cls, record: _raw.ProfileData,
                    paths: Optional[_raw.ProfilePathArea] = None) -> "Profile":
        """From a record read back: its report rate is the mouse's rate code."""
        # As the mouse holds them, even a resolution it should not hold:
        # writing the profile back refuses that one, reading it does not.
        stages = [DpiStage.unchecked(int(s.dpiX), int(s.dpiY),
                                     (int(s.red), int(s.green), int(s.blue)))
                  for s in record.stages.stage]
        buttons = []
        for k in range(_raw.BUTTON_COUNT):
            slot = bytes(paths.pathSlot[k]) if paths is not None and k < LAUNCH_BUTTONS else None
            buttons.append(Button.from_record(record.buttons[k], slot))
        return cls(rate_from_code(int(record.reportRate)), int(record.buttonResponseTime),
                   int(record.liftOffDistance), int(record.stages.stageCount),
                   int(record.stages.activeStage), stages, Lighting.from_record(record.lighting),
                   buttons)


def rate_from_code(code: int) -> int:
    """The report rate in Hz from the rate code that a read returns."""
    return {8: 125, 4: 250, 2: 500}.get(code, 1000)


# ---- the JSON form -------------------------------------------------------------


class JsonFieldError(ValueError):
    """A field of a document that cannot be used; str() is "field: reason"."""

    def __init__(self, field_name: str, reason: str):
        super().__init__("%s: %s" % (field_name, reason))
        self.field = field_name


def _hex_color(color: Color) -> str:
    return "%02x%02x%02x" % tuple(color)


def _function_json(table: Mapping[int, str], number: int) -> Union[str, int]:
    return table.get(number, number)


def button_to_json(button: Button) -> Dict[str, Any]:
    """One button's object in the JSON form."""
    doc: Dict[str, Any] = {"button": button.number}
    if not isinstance(button.action, Action):
        doc["action"] = int(button.action)
        return doc
    doc["action"] = _ACTION_NAMES[button.action]
    a = button.action
    if a == Action.KEY:
        doc["key"] = key_name(button.action_value)
        doc["param"] = button.action_byte
    elif a == Action.MACRO:
        doc["mode"] = button.action_byte
        doc["param"] = button.action_value & 0xFF
    elif a == Action.APPLICATION:
        doc["function"] = _function_json(APPLICATION_FUNCTIONS, button.action_byte)
        if button.target and button.action_byte in (RUN_PROGRAM, RUN_BROWSER):
            try:
                if b"\0" in button.target:
                    raise UnicodeDecodeError("utf-8", button.target, 0, 1, "NUL")
                doc["target"] = button.target.decode("utf-8")
            except UnicodeDecodeError:
                doc["targetHex"] = button.target.hex()
    elif a == Action.MOUSE:
        doc["function"] = _function_json(MOUSE_FUNCTIONS, button.action_byte)
        if button.action_byte == MOUSE_WITH_VALUE:
            doc["value"] = button.action_value
    elif a == Action.DPI:
        doc["function"] = _function_json(DPI_FUNCTIONS, button.action_byte)
        if button.action_byte == DPI_SET:
            doc["dpi"] = button.action_value
    elif a == Action.MEDIA:
        doc["function"] = _function_json(MEDIA_FUNCTIONS, button.action_byte)
    return doc


def profile_to_json(profile: Profile) -> Dict[str, Any]:
    """The document of a profile; macros on buttons 7 to 18 have
    "events": null, since the mouse does not report them."""
    buttons = []
    for k, button in enumerate(profile.buttons):
        doc = button_to_json(button)
        if button.action == Action.MACRO:
            doc["events"] = None if k >= LAUNCH_BUTTONS else [
                {"kind": e.kind, "key": key_name(e.key), "attribute": e.attribute,
                 "value": e.value} for e in button.events or []]
        buttons.append(doc)
    lighting = profile.lighting
    return {
        "formatVersion": FORMAT_VERSION,
        "reportRate": profile.report_rate,
        "buttonResponseTime": profile.button_response_time,
        "liftOffDistance": profile.lift_off_distance,
        "dpi": {"stageCount": profile.stage_count, "activeStage": profile.active_stage,
                "stages": [{"x": s.x, "y": s.y, "color": _hex_color(s.color)}
                           for s in profile.stages]},
        "lighting": {"effect": lighting.effect,
                     "colors": [_hex_color(c) for c in lighting.colors],
                     "option": lighting.option, "valueA": lighting.value_a,
                     "valueB": lighting.value_b, "valueC": lighting.value_c},
        "buttons": buttons,
    }


def _describe(value: Any) -> str:
    return json.dumps(value)


class _Object:
    """One object of a document with its path; every field it holds must
    be one that the reader asked for."""

    def __init__(self, value: Any, path: str) -> None:
        self.value, self.path = value, path
        self.seen: Set[str] = set()
        if not isinstance(value, dict):
            raise JsonFieldError(path or "document", "must be an object")

    def name(self, key: str) -> str:
        return key if not self.path else "%s.%s" % (self.path, key)

    def has(self, key: str) -> bool:
        return key in self.value

    def get(self, key: str) -> Any:
        self.seen.add(key)
        if key not in self.value:
            raise JsonFieldError(self.name(key), "missing")
        return self.value[key]

    def integer(self, key: str, low: int, high: int, default: Optional[int] = None) -> int:
        if default is not None and key not in self.value:
            self.seen.add(key)
            return default
        return _integer(self.get(key), self.name(key), low, high)

    def no_others(self) -> None:
        for key in self.value:
            if key not in self.seen:
                raise JsonFieldError(self.name(key), "unknown field")


# The kinds of macro event a file may name instead of giving the number,
# as orvinctl reads them: a key pressed (18) and released (17).
EVENT_KINDS = {"down": 18, "up": 17}


def _event_kind(e: "_Object") -> int:
    kind = e.value.get("kind")
    if isinstance(kind, str):
        e.seen.add("kind")
        if kind not in EVENT_KINDS:
            raise JsonFieldError(e.name("kind"), 'unknown kind "%s" (down, up, or a number 0 to 255)'
                                 % kind)
        return EVENT_KINDS[kind]
    return e.integer("kind", 0, 255)


def _integer(value: Any, name: str, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise JsonFieldError(name, "must be a whole number, not " + _describe(value))
    if not low <= value <= high:
        raise JsonFieldError(name, "must be %d to %d (got %s)" % (low, high, _describe(value)))
    return value


def _color(value: Any, name: str) -> Color:
    if not isinstance(value, str) or len(value) != 6 or _parse_integer("0x" + value) is None:
        raise JsonFieldError(name, 'must be six hex digits such as "ff8000", not '
                             + _describe(value))
    n = int(value, 16)
    return (n >> 16, (n >> 8) & 0xFF, n & 0xFF)


def _key(o: _Object, key: str) -> int:
    value = o.get(key)
    if isinstance(value, int) and not isinstance(value, bool):
        return _integer(value, o.name(key), 0, 0xFFFF)
    if isinstance(value, str):
        code = key_code(value)
        if code is not None:
            return code
    raise JsonFieldError(o.name(key), "unknown key name %s (a name such as \"A\", \"F5\", "
                         "\"Enter\", \"LeftCtrl\", or a code such as \"0x7C\")" % _describe(value))


def _function(o: _Object, table: Mapping[int, str]) -> int:
    value = o.get("function")
    if isinstance(value, str):
        for number, name in table.items():
            if name == value.lower():
                return number
        raise JsonFieldError(o.name("function"), "unknown function %s (names: %s, or a number 0 "
                             "to 255)" % (_describe(value), ", ".join(table.values())))
    return _integer(value, o.name("function"), 0, 255)


def button_from_json(value: Any, number: int, path: str) -> Button:
    """Checks one button's object of a document (button number, path for
    the messages) and converts it; raises JsonFieldError."""
    o = _Object(value, path)
    if o.has("button"):
        o.integer("button", number, number)
    action_value = o.get("action")
    action = None
    if isinstance(action_value, str):
        action = next((a for a, n in _ACTION_NAMES.items() if n == action_value.lower()), None)
    if action is None:
        raise JsonFieldError(o.name("action"), "unknown action %s (%s)"
                             % (_describe(action_value), ", ".join(_ACTION_NAMES.values())))
    button = Button(number, action, 0, 0, 0, [])
    if action == Action.KEY:
        button.action_value = _key(o, "key")
        button.action_byte = o.integer("param", 0, 255, 0)
    elif action == Action.MACRO:
        button.action_byte = o.integer("mode", 0, 255, 0)
        button.macro_param = o.integer("param", 0, 255, 0)
        events = o.get("events")
        if events is None:
            raise JsonFieldError(o.name("events"), "unknown: the mouse reports the events of "
                                 "macros on buttons 1 to 6 only; list this macro's events to "
                                 "write it")
        if not isinstance(events, list):
            raise JsonFieldError(o.name("events"), "must be a list of events")
        if len(events) > _raw.MAX_MACRO_EVENTS:
            raise JsonFieldError(o.name("events"), "%d events; a macro holds at most 72"
                                 % len(events))
        macro: List[MacroEvent] = []
        button.events = macro
        for i, event in enumerate(events):
            e = _Object(event, "%s[%d]" % (o.name("events"), i))
            macro.append(MacroEvent(_event_kind(e), _key(e, "key"),
                                    e.integer("attribute", 0, 255, 0),
                                    e.integer("value", 0, 0xFFFFFF, 0)))
            e.no_others()
    elif action == Action.APPLICATION:
        button.action_byte = _function(o, APPLICATION_FUNCTIONS)
        for key in ("target", "targetHex"):
            if not o.has(key):
                continue
            if button.action_byte not in (RUN_PROGRAM, RUN_BROWSER):
                raise JsonFieldError(o.name(key), "only run-program and run-browser have one")
            if number > LAUNCH_BUTTONS:
                raise JsonFieldError(o.name(key), "launch targets are stored for buttons 1 to 6 "
                                     "only")
            if button.target is not None:
                raise JsonFieldError(o.name(key), "give either target or targetHex")
            text = o.get(key)
            if not isinstance(text, str):
                raise JsonFieldError(o.name(key), "must be a string, not " + _describe(text))
            if key == "targetHex":
                if len(text) % 2:
                    raise JsonFieldError(o.name(key), "needs an even number of hex digits")
                try:
                    data = bytes.fromhex(text)
                except ValueError:
                    raise JsonFieldError(o.name(key), "holds a character that is not a hex "
                                         "digit") from None
            else:
                data = text.encode("utf-8")
            if len(data) > MAX_TARGET:
                raise JsonFieldError(o.name(key), "%d bytes; a target holds at most 1024"
                                     % len(data))
            button.target = data
    elif action == Action.MOUSE:
        button.action_byte = _function(o, MOUSE_FUNCTIONS)
        if button.action_byte == MOUSE_WITH_VALUE:
            button.action_value = o.integer("value", 0, 0xFFFF, 0)
    elif action == Action.DPI:
        button.action_byte = _function(o, DPI_FUNCTIONS)
        if button.action_byte == DPI_SET:
            button.action_value = o.integer("dpi", 0, 0xFFFF)
    elif action == Action.MEDIA:
        button.action_byte = _function(o, MEDIA_FUNCTIONS)
    o.no_others()
    return button


def profile_from_json(doc: Any) -> Profile:
    """Checks a whole document and converts it; raises JsonFieldError
    naming the first field that is wrong. "formatVersion" may be left
    out; when given it must be 1."""
    top = _Object(doc, "")
    if top.has("formatVersion"):
        top.integer("formatVersion", FORMAT_VERSION, FORMAT_VERSION)
    profile = Profile()
    rate = top.integer("reportRate", 0, 1000)
    if rate not in (125, 250, 500, 1000):
        raise JsonFieldError("reportRate", "%d is not one of 125, 250, 500, 1000" % rate)
    profile.report_rate = rate
    profile.button_response_time = top.integer("buttonResponseTime", 0, 255)
    profile.lift_off_distance = top.integer("liftOffDistance", 0, 1)

    dpi = _Object(top.get("dpi"), "dpi")
    profile.stage_count = dpi.integer("stageCount", 0, 255)
    profile.active_stage = dpi.integer("activeStage", 0, 255)
    stages = dpi.get("stages")
    if not isinstance(stages, list) or len(stages) != 6:
        raise JsonFieldError("dpi.stages", "must be a list of 6 stages")
    profile.stages = []
    for n, value in enumerate(stages):
        s = _Object(value, "dpi.stages[%d]" % n)
        profile.stages.append(DpiStage(s.integer("x", 1, MAX_RESOLUTION),
                                       s.integer("y", 1, MAX_RESOLUTION),
                                       _color(s.get("color"), s.name("color"))))
        s.no_others()
    dpi.no_others()

    lighting = _Object(top.get("lighting"), "lighting")
    effect = lighting.integer("effect", 0, 255)
    colors = lighting.get("colors")
    if not isinstance(colors, list) or len(colors) != 13:
        raise JsonFieldError("lighting.colors", "must be a list of 13 colours")
    profile.lighting = Lighting(
        effect, [_color(c, "lighting.colors[%d]" % k) for k, c in enumerate(colors)],
        lighting.integer("option", 0, 255), lighting.integer("valueA", 0, 255),
        lighting.integer("valueB", 0, 255), lighting.integer("valueC", 0, 255))
    lighting.no_others()

    buttons = top.get("buttons")
    if not isinstance(buttons, list):
        raise JsonFieldError("buttons", "must be a list of buttons")
    listed = set()
    for i, value in enumerate(buttons):
        path = "buttons[%d]" % i
        number = _Object(value, path).integer("button", 1, _raw.BUTTON_COUNT)
        if number in listed:
            raise JsonFieldError(path + ".button", "button %d is listed twice" % number)
        listed.add(number)
        profile.buttons[number - 1] = button_from_json(value, number, path)
    top.no_others()
    return profile


def dumps(profile: Profile) -> str:
    """The JSON text of a profile, as orvinctl writes it."""
    return json.dumps(profile_to_json(profile), indent=2) + "\n"


def loads(text: str) -> Profile:
    """Reads a profile from JSON text; raises JsonFieldError."""
    try:
        doc = json.loads(text)
    except json.JSONDecodeError as error:
        raise JsonFieldError("document", "is not valid JSON (%s)" % error) from None
    return profile_from_json(doc)
