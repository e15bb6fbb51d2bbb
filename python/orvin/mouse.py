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
from typing import Callable, List, Optional

from . import _raw
from .profile import (LAUNCH_BUTTONS, RUN_PROGRAM, Button, DpiStage, Lighting, Profile,
                      profile_from_json, profile_to_json)

log = logging.getLogger("orvin")


class Result(enum.IntEnum):
    OK = _raw.RESULT_OK
    INVALID_ARGUMENT = _raw.RESULT_INVALID_ARGUMENT
    FAILED = _raw.RESULT_FAILED
    NO_DEVICE = _raw.RESULT_NO_DEVICE


class Mode(enum.IntEnum):
    APPLICATION = _raw.MODE_APPLICATION
    BOOT_LOADER = _raw.MODE_BOOT_LOADER
    NONE = _raw.MODE_NONE


class DeviceChange(enum.IntEnum):
    ARRIVED = _raw.DEVICE_ARRIVED
    ARRIVED_BOOT_LOADER = _raw.DEVICE_ARRIVED_BOOT_LOADER
    REMOVED = _raw.DEVICE_REMOVED


class OrvinError(Exception):
    """A call the library did not complete; code is its result (2: an
    argument out of range, nothing sent; 20: failed or no mouse)."""

    def __init__(self, function: str, code: int):
        try:
            code = Result(code)
            name = code.name.lower().replace("_", " ")
        except ValueError:
            name = "result %d" % code
        super().__init__("%s: %s (%d)" % (function, name, int(code)))
        self.function = function
        self.code = code


class FirmwareError(OrvinError):
    """A firmware update that ended with an error code (80 to 87); value
    is the last progress value it reported."""

    def __init__(self, code: int, value: int):
        Exception.__init__(self, "firmware update failed with code %d (progress %d)"
                           % (code, value))
        self.function = "Update_firmware"
        self.code = code
        self.value = value


def lib():
    return _raw.load()


def _check(name: str, result: int) -> None:
    if result != _raw.RESULT_OK:
        raise OrvinError(name, result)


def _call(name: str, *args) -> None:
    _check(name, getattr(lib(), name)(*args))


def dll_version() -> int:
    version = c_uint16()
    _call("Get_dll_version", byref(version))
    return version.value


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

class _Slot:
    def __init__(self, register: str, prototype, convert):
        self._register, self._prototype, self._convert = register, prototype, convert
        self._handler = None
        self._trampoline = None
        self._lock = threading.Lock()

    def set(self, handler: Optional[Callable]) -> None:
        with self._lock:
            self._handler = handler
            if self._trampoline is None and handler is not None:
                trampoline = self._prototype(self._deliver)
                _check(self._register, getattr(lib(), self._register)(trampoline))
                self._trampoline = trampoline

    def _deliver(self, *pointers) -> None:
        handler = self._handler
        if handler is None:
            return
        try:
            # The pointed-to values live only during the call: copy them.
            handler(*self._convert(*pointers))
        except Exception:  # noqa: BLE001 - nothing may unwind into the library
            log.exception("orvin callback %s raised", self._register)


def _change_args(code):
    value = code[0]
    try:
        return (DeviceChange(value),)
    except ValueError:
        return (value,)


_device_change = _Slot("Device_change_message", _raw.DeviceChangeCallback, _change_args)
_capture = _Slot("Capture_cb_data", _raw.CaptureCallback, lambda code, value: (code[0], value[0]))
_firmware = _Slot("Firmware_update_progress", _raw.FirmwareProgressCallback,
                  lambda code, value: (code[0], value[0]))


def on_device_change(handler: Optional[Callable[[DeviceChange], None]]) -> None:
    """handler(change) for every arrival and removal once listen() runs."""
    _device_change.set(handler)


def listen() -> None:
    """Starts the device-change listener (Start_device_listener)."""
    _call("Start_device_listener")


def capture(handler: Callable[[int, int], None]) -> None:
    """Starts passing the mouse's events to handler(code, value) until
    close(); raises OrvinError(255) when the event collection cannot be
    opened."""
    with _capture._lock:
        _capture._handler = handler
        if _capture._trampoline is None:
            _capture._trampoline = _capture._prototype(_capture._deliver)
    result = lib().Capture_cb_data(_capture._trampoline)
    if result != _raw.RESULT_CAPTURE_STARTED:
        raise OrvinError("Capture_cb_data", result)


# ---- the mouse ------------------------------------------------------------------

class Mouse:
    """The mouse behind the library. The link opens on the first command;
    leaving a with-block closes it (Close_device)."""

    def __enter__(self) -> "Mouse":
        return self

    def __exit__(self, *exc) -> None:
        close()

    # -- presence
    def present(self) -> bool:
        status = c_uint16()
        return lib().Get_device_status(byref(status)) == _raw.RESULT_OK

    def open_boot_loader(self) -> bool:
        return lib().Open_q7bl_device() == 1

    # -- versions and parameters
    def firmware_version(self) -> int:
        version = c_uint16()
        _call("Get_fw_version", byref(version))
        return version.value

    def boot_loader_version(self) -> int:
        version = c_uint16()
        _call("Get_bl_version", byref(version))
        return version.value

    def set_report_rate(self, profile: int, rate: int) -> None:
        _call("Set_polling_rate", profile, rate)

    def set_button_response_time(self, profile: int, time: int) -> None:
        _call("Set_button_response_time", profile, time)

    def set_lift_off_distance(self, profile: int, value: int) -> None:
        _call("Set_lod", profile, value)

    def set_angle_snapping(self, profile: int, on: bool) -> None:
        _call("Set_angle_snapping", profile, int(on))

    def set_leds(self, on: bool) -> None:
        _call("Set_led_on" if on else "Set_led_off")

    # -- profile slots
    def active_profile(self) -> int:
        profile = c_uint8()
        _call("Get_current_profile_id", byref(profile))
        return profile.value

    def select_profile(self, profile: int) -> None:
        _call("Set_current_profile_id", profile)

    def profile_count(self) -> int:
        count = c_uint8()
        _call("Get_number_of_profiles_in_mouse", byref(count))
        return count.value

    def add_profile(self, profile: int) -> None:
        _call("Add_profile", profile)

    def delete_profile(self, profile: int) -> None:
        _call("Delete_profile", profile)

    def copy_profile(self, source: int, target: int) -> None:
        _call("Copy_profile_data", source, target)

    def sync_profile(self, profile: int) -> None:
        _call("Sync_profile", profile)

    def reset_profile(self, profile: int) -> None:
        _call("Reset_profile_default", profile)

    def factory_reset(self) -> None:
        _call("Reset_factory_default")

    # -- performance and lighting
    def set_performance(self, profile: int, rate: int = 1000, response_time: int = 10,
                        lift_off_distance: int = 0, stages: Optional[List[DpiStage]] = None,
                        stage_count: int = 6, active_stage: int = 2) -> None:
        record = Profile(stages=stages) if stages is not None else Profile()
        block = record.to_record().stages
        block.stageCount, block.activeStage = stage_count, active_stage
        _call("Set_performance_settings", profile, rate, response_time, lift_off_distance, block)

    def set_lighting(self, profile: int, lighting: Lighting, save: bool = True) -> None:
        record = lighting.to_record()
        if save:
            _call("Update_lighting_settings", profile, byref(record))
        else:
            _call("Update_lighting_settings_dont_save", profile, record)

    # -- whole profiles and buttons
    def read_profile(self, profile: int) -> Profile:
        """Reads a profile with its launch targets (buttons 1 to 6)."""
        data, paths = _raw.ProfileData(), _raw.ProfilePathArea()
        _call("Read_profile_data_path", profile, byref(data), byref(paths))
        return Profile.from_record(data, paths)

    def write_profile(self, profile: int, value: Profile) -> None:
        """Writes a whole profile: the profile write (buttons 1 to 9 with
        their macros), then each of buttons 10 to 18 that is not a left
        click, then the launch targets of buttons 1 to 6."""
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
        record = button.to_record()
        _call("Set_button_settings", profile, byref(record))

    def set_launch(self, profile: int, button: int, target: bytes, browser: bool = False) -> None:
        """Makes one of buttons 1 to 6 run a program (or a browser); target
        is stored as given, at most 1024 bytes."""
        data = (c_uint8 * max(len(target), 1)).from_buffer_copy(target or b"\0")
        launch = _raw.LaunchSetting(profile, button, ctypes.cast(data, ctypes.POINTER(c_uint8)),
                                    len(target))
        _call("Set_button_run_browser" if browser else "Set_button_run_program", byref(launch))

    def export_profile(self, profile: int) -> dict:
        return profile_to_json(self.read_profile(profile))

    def import_profile(self, profile: int, doc: dict) -> None:
        """Checks the whole document first (JsonFieldError), then writes."""
        self.write_profile(profile, profile_from_json(doc))

    # -- firmware
    def update_firmware(self, image: bytes,
                        progress: Optional[Callable[[int, int], None]] = None,
                        timeout: Optional[float] = None) -> int:
        """Writes a firmware image through the boot loader and waits for the
        end; progress(code, value) sees every report. Returns the new
        firmware version; raises FirmwareError on a failed update."""
        done = threading.Event()
        outcome = {}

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
