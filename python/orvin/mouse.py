# SPDX-License-Identifier: MIT
"""The Pythonic layer over the library: functions that raise OrvinError
with the library's result code, a Mouse that closes the link when its
block ends, callbacks kept alive for the library's lifetime, and whole
profiles moved as dataclasses or JSON files."""

import ctypes
import enum
import logging
import threading
from ctypes import byref, c_uint8, c_uint16
from typing import Any, Callable, Dict, List, Optional, Sequence

from . import _checks, _raw
from .profile import (COLOR_ENTRIES, LAUNCH_BUTTONS, MAX_TARGET, REPORT_RATES, RUN_PROGRAM,
                      Button, DpiStage, Lighting, Profile, profile_from_json, profile_to_json)

log = logging.getLogger("orvin")


class Result(enum.IntEnum):
    """The library's result codes."""
    OK = _raw.RESULT_OK
    INVALID_ARGUMENT = _raw.RESULT_INVALID_ARGUMENT
    FAILED = _raw.RESULT_FAILED
    NO_DEVICE = _raw.RESULT_NO_DEVICE


class Mode(enum.IntEnum):
    """The mode the mouse runs in: its application, its boot loader, or
    none (not there)."""
    APPLICATION = _raw.MODE_APPLICATION
    BOOT_LOADER = _raw.MODE_BOOT_LOADER
    NONE = _raw.MODE_NONE


class DeviceChange(enum.IntEnum):
    """What a device-change handler is told: the mouse arrived (in
    application or boot-loader mode) or was removed."""
    ARRIVED = _raw.DEVICE_ARRIVED
    ARRIVED_BOOT_LOADER = _raw.DEVICE_ARRIVED_BOOT_LOADER
    REMOVED = _raw.DEVICE_REMOVED


class OrvinError(Exception):
    """A call the library did not complete; code is its result (2: an
    argument out of range, nothing sent; 20: failed or no mouse).
    function names the export."""

    def __init__(self, function: str, code: int):
        name: str
        try:
            code = Result(code)
            name = code.name.lower().replace("_", " ")
        except ValueError:
            name = "result %d" % code
        super().__init__("%s: %s (%d)" % (function, name, int(code)))
        self.function = function
        self.code = code


class NoMouseError(OrvinError):
    """A call that failed because no mouse could be opened: none is
    plugged in, hidapi is missing, or this user may not open it. reason is
    the library's search reason ("no mouse", "no permission", ...);
    function and code are the export and its result, as for OrvinError."""

    def __init__(self, function: str, code: int, reason: str):
        if reason == "no permission":
            text = ("no permission: the mouse is there, but this user may not open its hidraw "
                    "node; install the udev rule 70-orvin.rules, then plug the mouse in again "
                    "('orvinctl doctor' shows what is missing)")
        else:
            text = ("no mouse found (the search ended with: %s); 'orvinctl doctor' shows why"
                    % reason)
        Exception.__init__(self, text)
        self.function = function
        self.code = code
        self.reason = reason


class FirmwareError(OrvinError):
    """A firmware update that ended with an error code (80 to 87); value
    is the last progress value it reported."""

    def __init__(self, code: int, value: int):
        Exception.__init__(self, "firmware update failed with code %d (progress %d)"
                           % (code, value))
        self.function = "Update_firmware"
        self.code = code
        self.value = value


def lib() -> _raw.Library:
    """The loaded library (loaded on the first call)."""
    return _raw.load()


# The search reasons that mean no mouse was opened at all.
_NO_MOUSE_REASONS = ("no hidapi", "no mouse", "no permission", "open failed")


def _check(name: str, result: int) -> None:
    if result == _raw.RESULT_OK:
        return
    if result in (_raw.RESULT_FAILED, _raw.RESULT_NO_DEVICE):
        # A failure with no mouse to talk to says so, and why, rather than
        # naming the export and its code.
        reason = last_search_reason()
        if reason in _NO_MOUSE_REASONS:
            raise NoMouseError(name, result, reason)
    raise OrvinError(name, result)


def _call(name: str, *args: Any) -> None:
    _check(name, getattr(lib(), name)(*args))


def dll_version() -> int:
    """The library's version number (50 for 0.50)."""
    version = c_uint16()
    _call("Get_dll_version", byref(version))
    return int(version.value)


def last_search_reason() -> str:
    """Why the last search for the mouse ended as it did ("found", "no
    hidapi", "no mouse", "no permission", ...); "unknown" when the library
    cannot tell."""
    if not hasattr(lib().dll, "Get_last_search_reason"):
        return "unknown"
    return _raw.SEARCH_REASONS.get(lib().Get_last_search_reason(), "unknown")


def close() -> None:
    """Ends a capture, closes the HID layer and the link (Close_device)."""
    lib().Close_device()


# ---- callbacks ------------------------------------------------------------------
#
# The library keeps the last callback pointer of each slot and offers no way
# to clear it, so each slot gets one trampoline, registered once and kept
# referenced for as long as the process runs; the Python handler behind it
# may be replaced or removed at any time. A handler runs on the library's
# thread; an exception it raises is logged, never passed into the library.

Handler = Callable[..., None]


class _Slot:
    def __init__(self, register: str, prototype: Any,
                 convert: Callable[..., Sequence[Any]]) -> None:
        self._register, self._prototype, self._convert = register, prototype, convert
        self._handler: Optional[Handler] = None
        self._trampoline: Any = None
        self._lock = threading.Lock()

    def set(self, handler: Optional[Handler]) -> None:
        if handler is not None and not callable(handler):
            raise _checks.ArgumentTypeError("handler", "handler must be callable or None "
                                            "(got %r)" % (handler,))
        with self._lock:
            self._handler = handler
            if self._trampoline is None and handler is not None:
                trampoline = self._prototype(self._deliver)
                _check(self._register, getattr(lib(), self._register)(trampoline))
                self._trampoline = trampoline

    def _deliver(self, *pointers: Any) -> None:
        handler = self._handler
        if handler is None:
            return
        try:
            # The pointed-to values live only during the call: copy them.
            handler(*self._convert(*pointers))
        except Exception:  # noqa: BLE001 - nothing may unwind into the library
            log.exception("orvin callback %s raised", self._register)


def _change_args(code: Any) -> Sequence[Any]:
    value = int(code[0])
    try:
        return (DeviceChange(value),)
    except ValueError:
        return (value,)


def _pair(code: Any, value: Any) -> Sequence[int]:
    return (int(code[0]), int(value[0]))


_device_change = _Slot("Device_change_message", _raw.DeviceChangeCallback, _change_args)
_capture = _Slot("Capture_cb_data", _raw.CaptureCallback, _pair)
_firmware = _Slot("Firmware_update_progress", _raw.FirmwareProgressCallback, _pair)


def on_device_change(handler: Optional[Callable[[DeviceChange], None]]) -> None:
    """handler(change) for every arrival and removal once listen() runs;
    None removes it."""
    _device_change.set(handler)


def listen() -> None:
    """Starts the device-change listener (Start_device_listener)."""
    _call("Start_device_listener")


def capture(handler: Callable[[int, int], None]) -> None:
    """Starts passing the mouse's events to handler(code, value) until
    close(); raises OrvinError(255) when the event collection cannot be
    opened."""
    if not callable(handler):
        raise _checks.ArgumentTypeError("handler", "handler must be callable (got %r)"
                                        % (handler,))
    with _capture._lock:
        _capture._handler = handler
        if _capture._trampoline is None:
            _capture._trampoline = _capture._prototype(_capture._deliver)
    result = lib().Capture_cb_data(_capture._trampoline)
    if result != _raw.RESULT_CAPTURE_STARTED:
        raise OrvinError("Capture_cb_data", result)


# ---- the mouse ------------------------------------------------------------------

# What orvinctl accepts, and says, for each argument.
EFFECTS = (0, 1, 2, 4, 5, 6, 7, 9, 15, 19)
FIRMWARE_IMAGE_CAP = 102400  # 100 pages of 1024 bytes


def _check_lighting(lighting: Lighting) -> None:
    if not isinstance(lighting, Lighting):
        raise _checks.ArgumentTypeError("lighting", "lighting must be a Lighting (got %s)"
                                        % type(lighting).__name__)
    effect = _checks.one_of("lighting.effect", lighting.effect, EFFECTS, ", ")
    colors = lighting.colors
    if not isinstance(colors, (list, tuple)):
        raise _checks.ArgumentTypeError("lighting.colors", "lighting.colors must be a list of "
                                        "colours (got %s)" % type(colors).__name__)
    if len(colors) > COLOR_ENTRIES:
        _checks.out_of_range("the number of lighting.colors", "at most 13", len(colors))
    for k, color in enumerate(colors):
        _checks.color("lighting.colors[%d]" % k, color)
    low, high = {1: (1, 7), 19: (1, 2)}.get(effect, (0, 255))
    _checks.in_range("lighting.option", lighting.option, low, high)
    _checks.in_range("lighting.value_a", lighting.value_a, 0, 255)
    _checks.in_range("lighting.value_b", lighting.value_b, 0, 255)
    _checks.in_range("lighting.value_c", lighting.value_c, 0, 255)


class Mouse:
    """The mouse behind the library. The link opens on the first command;
    leaving a with-block closes it (Close_device).

    Every argument is checked before the library is called, with the
    ranges and words of orvinctl: a value out of range raises
    ArgumentError (a ValueError) and nothing is sent. OrvinError is left
    for what the library or the mouse refuses."""

    def __enter__(self) -> "Mouse":
        return self

    def __exit__(self, *exc: object) -> None:
        # Only a library that was loaded has a link to close: a block that
        # failed because the library could not be loaded raises that error
        # once, not again from here.
        if _raw.loaded():
            close()

    # -- presence
    def present(self) -> bool:
        """True when the mouse answers in application mode."""
        status = c_uint16()
        return bool(lib().Get_device_status(byref(status)) == _raw.RESULT_OK)

    def open_boot_loader(self) -> bool:
        """True when the mouse is found in its boot loader (and opened)."""
        return bool(lib().Open_q7bl_device() == 1)

    # -- versions and parameters
    def firmware_version(self) -> int:
        """The firmware version (105 for 1.05)."""
        version = c_uint16()
        _call("Get_fw_version", byref(version))
        return int(version.value)

    def boot_loader_version(self) -> int:
        """The boot loader's version."""
        version = c_uint16()
        _call("Get_bl_version", byref(version))
        return int(version.value)

    def set_report_rate(self, profile: int, rate: int) -> None:
        """Sets a profile's report rate: 125, 250, 500 or 1000 Hz."""
        profile = _checks.profile(profile)
        rate = _checks.one_of("rate", rate, REPORT_RATES)
        _call("Set_polling_rate", profile, rate)

    def set_button_response_time(self, profile: int, time: int) -> None:
        """Sets a profile's button response time: an even number from 0 to 16."""
        profile = _checks.profile(profile)
        time = _checks.even("time", time, 16)
        _call("Set_button_response_time", profile, time)

    def set_lift_off_distance(self, profile: int, value: int) -> None:
        """Sets a profile's lift-off distance setting: 0 or 1."""
        profile = _checks.profile(profile)
        value = _checks.in_range("value", value, 0, 1)
        _call("Set_lod", profile, value)

    def set_angle_snapping(self, profile: int, on: bool) -> None:
        """Switches a profile's angle snapping on or off (a bool, or 0 or 1)."""
        profile = _checks.profile(profile)
        _call("Set_angle_snapping", profile, _checks.switch("on", on))

    def set_leds(self, on: bool) -> None:
        """Switches the mouse's LEDs on or off (a bool, or 0 or 1)."""
        _call("Set_led_on" if _checks.switch("on", on) else "Set_led_off")

    # -- profile slots
    def active_profile(self) -> int:
        """The number of the active profile."""
        profile = c_uint8()
        _call("Get_current_profile_id", byref(profile))
        return int(profile.value)

    def select_profile(self, profile: int) -> None:
        """Makes a profile (1 to 3) the active one."""
        _call("Set_current_profile_id", _checks.profile(profile))

    def profile_count(self) -> int:
        """How many profiles the mouse holds (1 to 5)."""
        count = c_uint8()
        _call("Get_number_of_profiles_in_mouse", byref(count))
        return int(count.value)

    def add_profile(self, profile: int) -> None:
        """Adds a profile (1 to 3)."""
        _call("Add_profile", _checks.profile(profile))

    def delete_profile(self, profile: int) -> None:
        """Deletes a profile (1 to 3)."""
        _call("Delete_profile", _checks.profile(profile))

    def copy_profile(self, source: int, target: int) -> None:
        """Copies profile source over profile target (each 1 to 3)."""
        source = _checks.profile(source, name="source")
        target = _checks.profile(target, name="target")
        _call("Copy_profile_data", source, target)

    def sync_profile(self, profile: int) -> None:
        """Synchronises a profile (1 to 6)."""
        _call("Sync_profile", _checks.profile(profile, 6))

    def reset_profile(self, profile: int) -> None:
        """Resets a profile (1 to 3) to its defaults."""
        _call("Reset_profile_default", _checks.profile(profile))

    def factory_reset(self) -> None:
        """Resets the whole mouse to its factory settings."""
        _call("Reset_factory_default")

    # -- performance and lighting
    def set_performance(self, profile: int, rate: int = 1000, response_time: int = 10,
                        lift_off_distance: int = 0, stages: Optional[List[DpiStage]] = None,
                        stage_count: int = 6, active_stage: int = 2) -> None:
        """Writes rate (125, 250, 500 or 1000 Hz), response time (even, 0 to
        16), lift-off distance (0 or 1), the stages in use (1 to 6), the
        active one (1 to stage_count) and six stages (resolutions 1 to
        65535) at once; stages left out are the default profile's."""
        profile = _checks.profile(profile)
        rate = _checks.one_of("rate", rate, REPORT_RATES)
        response_time = _checks.even("response_time", response_time, 16)
        lift_off_distance = _checks.in_range("lift_off_distance", lift_off_distance, 0, 1)
        stage_count = _checks.in_range("stage_count", stage_count, 1, 6)
        active_stage = _checks.in_range("active_stage", active_stage, 1, stage_count)
        if stages is None:
            stages = Profile().stages
        if not isinstance(stages, (list, tuple)) or len(stages) != 6:
            _checks.out_of_range("stages", "a list of 6 DpiStage",
                                 len(stages) if isinstance(stages, (list, tuple)) else
                                 type(stages).__name__)
        block = _raw.DpiStages()
        block.stageCount, block.activeStage = stage_count, active_stage
        for n, (stage, source) in enumerate(zip(block.stage, stages)):
            if not isinstance(source, DpiStage):
                raise _checks.ArgumentTypeError("stages[%d]" % n, "stages[%d] must be a DpiStage "
                                                "(got %s)" % (n, type(source).__name__))
            stage.dpiX = _checks.in_range("stages[%d].x" % n, source.x, 1, 0xFFFF)
            stage.dpiY = _checks.in_range("stages[%d].y" % n, source.y, 1, 0xFFFF)
            stage.red, stage.green, stage.blue = _checks.color("stages[%d].color" % n,
                                                               source.color)
        _call("Set_performance_settings", profile, rate, response_time, lift_off_distance, block)

    def set_lighting(self, profile: int, lighting: Lighting, save: bool = True) -> None:
        """Stores a profile's lighting, or only shows it (save=False: the
        preview shows the first 8 colours, without the option and the third
        value). The effect is one of 0, 1, 2, 4, 5, 6, 7, 9, 15, 19; the
        option 1 to 7 for effect 1, 1 to 2 for 19, else 0 to 255."""
        profile = _checks.profile(profile)
        _check_lighting(lighting)
        record = lighting.to_record()
        if save:
            _call("Update_lighting_settings", profile, byref(record))
        else:
            _call("Update_lighting_settings_dont_save", profile, record)

    # -- whole profiles and buttons
    def read_profile(self, profile: int) -> Profile:
        """Reads a profile with its launch targets (buttons 1 to 6)."""
        profile = _checks.profile(profile)
        data, paths = _raw.ProfileData(), _raw.ProfilePathArea()
        _call("Read_profile_data_path", profile, byref(data), byref(paths))
        return Profile.from_record(data, paths)

    def write_profile(self, profile: int, value: Profile) -> None:
        """Writes a whole profile: the profile write (buttons 1 to 9 with
        their macros), then each of buttons 10 to 18 that is not a left
        click, then the launch targets of buttons 1 to 6. Every field is
        checked before the first write (ArgumentError names it)."""
        profile = _checks.profile(profile)
        if not isinstance(value, Profile):
            raise _checks.ArgumentTypeError("value", "value must be a Profile (got %s)"
                                            % type(value).__name__)
        record = value.to_record(profile)
        _call("Write_profile_data", profile, byref(record))
        for button in value.buttons[9:]:
            if not button.is_left_click():
                self.set_button(profile, button)
        for button in value.buttons[:LAUNCH_BUTTONS]:
            if button.target is not None:
                self.set_launch(profile, button.number, button.target,
                                browser=button.action_byte != RUN_PROGRAM)

    def set_button(self, profile: int, button: Button) -> None:
        """Assigns one button (button.number 1 to 18)."""
        profile = _checks.profile(profile)
        if not isinstance(button, Button):
            raise _checks.ArgumentTypeError("button", "button must be a Button (got %s)"
                                            % type(button).__name__)
        _checks.in_range("button.number", button.number, 1, _raw.BUTTON_COUNT)
        record = button.to_record()
        _call("Set_button_settings", profile, byref(record))

    def set_launch(self, profile: int, button: int, target: bytes, browser: bool = False) -> None:
        """Makes one of buttons 1 to 6 run a program (or a browser); target
        is stored as given, at most 1024 bytes."""
        profile = _checks.profile(profile)
        button = _checks.in_range("button", button, 1, LAUNCH_BUTTONS)
        target = _checks.data("target", target)
        if len(target) > MAX_TARGET:
            raise _checks.ArgumentError("target", "target holds %d bytes; a button stores at "
                                        "most %d" % (len(target), MAX_TARGET))
        data = (c_uint8 * max(len(target), 1)).from_buffer_copy(target or b"\0")
        launch = _raw.LaunchSetting(profile, button, ctypes.cast(data, ctypes.POINTER(c_uint8)),
                                    len(target))
        _call("Set_button_run_browser" if browser else "Set_button_run_program", byref(launch))

    def export_profile(self, profile: int) -> Dict[str, Any]:
        """Reads a profile as its JSON document (the form orvinctl uses)."""
        return profile_to_json(self.read_profile(profile))

    def import_profile(self, profile: int, doc: Dict[str, Any]) -> None:
        """Checks the whole document first (JsonFieldError), then writes."""
        profile = _checks.profile(profile)
        self.write_profile(profile, profile_from_json(doc))

    # -- firmware
    def update_firmware(self, image: bytes,
                        progress: Optional[Callable[[int, int], None]] = None,
                        timeout: Optional[float] = None, force: bool = False) -> int:
        """Writes a firmware image (1 to 102400 bytes) through the boot
        loader and waits for the end; progress(code, value) sees every
        report. An empty image writes no firmware at all and is refused
        unless force is True. Returns the new firmware version; raises
        FirmwareError on a failed update, TimeoutError when it has not
        ended within timeout seconds."""
        image = _checks.data("image", image)
        if not image and not force:
            raise _checks.ArgumentError("image", "image is empty; an empty image writes no "
                                        "firmware at all (give force=True to send it all the "
                                        "same)")
        if len(image) > FIRMWARE_IMAGE_CAP:
            raise _checks.ArgumentError("image", "image is %d bytes; a firmware image holds at "
                                        "most %d bytes (100 pages)"
                                        % (len(image), FIRMWARE_IMAGE_CAP))
        if progress is not None and not callable(progress):
            raise _checks.ArgumentTypeError("progress", "progress must be callable or None "
                                            "(got %r)" % (progress,))
        if timeout is not None and (isinstance(timeout, bool)
                                    or not isinstance(timeout, (int, float)) or timeout < 0):
            _checks.out_of_range("timeout", "a number of seconds, 0 or more, or None",
                                 repr(timeout))
        done = threading.Event()
        outcome: Dict[str, int] = {}

        def report(code: int, value: int) -> None:
            if progress is not None:
                try:
                    progress(code, value)
                except Exception:  # noqa: BLE001
                    log.exception("firmware progress handler raised")
            if code != _raw.FW_PROGRESS:
                outcome["code"], outcome["value"] = code, value
                done.set()

        _firmware.set(report)
        data = (c_uint8 * max(len(image), 1)).from_buffer_copy(image or b"\0")
        _call("Update_firmware", len(image), data)
        if not done.wait(timeout):
            raise TimeoutError("the firmware update did not end within %s s" % timeout)
        if outcome["code"] != _raw.FW_DONE_VERSION:
            raise FirmwareError(outcome["code"], outcome["value"])
        return outcome["value"]
