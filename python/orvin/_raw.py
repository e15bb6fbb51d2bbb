# SPDX-License-Identifier: MIT
"""The raw layer: the library loaded with ctypes, its records mirrored one
to one and every export declared with its argument and result types.

The records' sizes and offsets are checked against the values the header
fixes when this module is imported, on the running interpreter's bitness;
a mismatch raises ImportError rather than corrupting memory later.
"""

import ctypes
import os
import sys
import threading
from typing import Any, Dict, List, Optional, Tuple, Type

from ctypes import (POINTER, Structure, c_int, c_int32, c_uint8, c_uint16, c_uint32,
                    c_uint64, c_void_p)

# Result codes.
RESULT_OK = 1
RESULT_INVALID_ARGUMENT = 2
RESULT_FAILED = 20
RESULT_NO_DEVICE = 255
RESULT_CAPTURE_STARTED = 5
ORVIN_DLL_VERSION = 50
MAX_MACRO_EVENTS = 72
BUTTON_COUNT = 18

# Firmware progress codes.
FW_PROGRESS = 1
FW_DONE_VERSION = 96
MODE_APPLICATION = 1
MODE_BOOT_LOADER = 2
MODE_NONE = 255
DEVICE_ARRIVED = 1
DEVICE_ARRIVED_BOOT_LOADER = 2
DEVICE_CHANGED = 3
DEVICE_REMOVED = 255

# The environment variable that names the library file to load.
LIBRARY_ENV = "ORVIN_DLL"


class _Shortened(str):
    """A text that repr shows as it is."""

    def __repr__(self) -> str:
        return str(self)


def _shown(value: Any) -> Any:
    """A field's value as __repr__ shows it: records and numbers as they
    are, arrays as lists, byte arrays of more than 16 bytes shortened to
    their length and how many bytes are not zero."""
    if isinstance(value, ctypes.Array):
        items = list(value)
        if items and isinstance(items[0], int) and len(items) > 16:
            return _Shortened("<%d bytes, %d not zero>"
                              % (len(items), sum(1 for b in items if b)))
        return [_shown(v) for v in items]
    return value


class Record(Structure):
    """A record of the header, whose repr shows its fields by name:
    DpiStage(dpiX=400, dpiY=400, red=255, green=255, blue=0, reserved=0)."""

    def __repr__(self) -> str:
        fields = ("%s=%r" % (name, _shown(getattr(self, name))) for name, *_ in self._fields_)
        return "%s(%s)" % (type(self).__name__, ", ".join(fields))


class DpiStage(Record):
    _fields_ = [("dpiX", c_uint16), ("dpiY", c_uint16), ("red", c_uint8), ("green", c_uint8),
                ("blue", c_uint8), ("reserved", c_uint8)]


class DpiStages(Record):
    _fields_ = [("stageCount", c_uint8), ("activeStage", c_uint8), ("stage", DpiStage * 6)]


class LightingSettings(Record):
    _fields_ = [("effect", c_int32), ("colors", c_uint8 * 39), ("effectOption", c_uint8),
                ("effectValueA", c_uint8), ("effectValueB", c_uint8), ("effectValueC", c_uint8),
                ("reserved", c_uint8)]


class MacroEvent(Record):
    _fields_ = [("eventKind", c_uint8), ("reserved1", c_uint8), ("keyCode", c_uint16),
                ("attribute", c_uint8), ("reserved2", c_uint8 * 3), ("eventValue", c_uint32)]


class ButtonSetting(Record):
    _fields_ = [("buttonNumber", c_uint32), ("actionType", c_int32), ("actionByte", c_uint8),
                ("reserved1", c_uint8), ("actionValue", c_uint16), ("macroParam", c_uint8),
                ("reserved2", c_uint8), ("eventCount", c_uint16), ("actionByteCopy", c_uint8),
                ("reserved3", c_uint8 * 3), ("events", MacroEvent * MAX_MACRO_EVENTS)]


class ProfileData(Record):
    _fields_ = [("profileId", c_uint32), ("reportRate", c_int32), ("buttonResponseTime", c_uint8),
                ("reserved1", c_uint8 * 3), ("liftOffDistance", c_uint32), ("stages", DpiStages),
                ("reserved2", c_uint8 * 2), ("lighting", LightingSettings),
                ("buttons", ButtonSetting * BUTTON_COUNT)]


class LaunchSetting(Record):
    _fields_ = [("profileNumber", c_uint32), ("buttonNumber", c_int32),
                ("target", POINTER(c_uint8)), ("targetLength", c_uint16),
                ("reserved", c_uint8 * 2)]


class ProfilePathArea(Record):
    _fields_ = [("pathSlot", (c_uint8 * 1024) * 18), ("pathWord", c_uint16 * 6)]


# What the header fixes: size, then field offsets.
_POINTER_64 = ctypes.sizeof(c_void_p) == 8
LAYOUT = {
    DpiStage: (8, {"dpiY": 2, "red": 4, "reserved": 7}),
    DpiStages: (50, {"activeStage": 1, "stage": 2}),
    LightingSettings: (48, {"colors": 4, "effectOption": 43, "effectValueA": 44,
                            "effectValueB": 45, "effectValueC": 46}),
    MacroEvent: (12, {"keyCode": 2, "attribute": 4, "eventValue": 8}),
    ButtonSetting: (884, {"actionType": 4, "actionByte": 8, "actionValue": 10, "macroParam": 12,
                          "eventCount": 14, "actionByteCopy": 16, "events": 20}),
    ProfileData: (16028, {"reportRate": 4, "buttonResponseTime": 8, "liftOffDistance": 12,
                          "stages": 16, "lighting": 68, "buttons": 116}),
    LaunchSetting: (24 if _POINTER_64 else 16,
                    {"buttonNumber": 4, "target": 8, "targetLength": 16 if _POINTER_64 else 12}),
    ProfilePathArea: (18444, {"pathWord": 18432}),
}


def check_layout() -> None:
    """Raises ImportError when a record's size or an offset differs from
    the header's."""
    for record, (size, offsets) in LAYOUT.items():
        if ctypes.sizeof(record) != size:
            raise ImportError("%s is %d bytes here, the header says %d"
                              % (record.__name__, ctypes.sizeof(record), size))
        for field, offset in offsets.items():
            actual = getattr(record, field).offset
            if actual != offset:
                raise ImportError("%s.%s is at %d here, the header says %d"
                                  % (record.__name__, field, actual, offset))


check_layout()

# Callbacks use the C calling convention on every platform.
FirmwareProgressCallback = ctypes.CFUNCTYPE(None, POINTER(c_uint8), POINTER(c_int32))
DeviceChangeCallback = ctypes.CFUNCTYPE(None, POINTER(c_uint8))
CaptureCallback = ctypes.CFUNCTYPE(None, POINTER(c_uint8), POINTER(c_uint8))

_u8, _i32, _u32 = c_uint8, c_int32, c_uint32

# Diagnostics (orvin_diag.h): why the last search found no mouse.
SEARCH_REASONS = {0: "no search yet", 1: "found", 2: "no hidapi", 3: "no mouse",
                  4: "no permission", 5: "open failed",
                  6: "another program is using the mouse"}
# The log hook: a level (LOG_INFO, LOG_DEBUG) and one line of text.
LOG_OFF, LOG_INFO, LOG_DEBUG = 0, 1, 2
LogCallback = ctypes.CFUNCTYPE(None, c_int32, ctypes.c_char_p)

# Generated by scripts/exports.py --write from the headers and the export lists: edit those.
# name: (result type, argument types)
Prototypes = Dict[str, Tuple[Any, List[Any]]]
# The exports of orvin_dll.h, which every library has.
PROTOTYPES: Prototypes = {
    "Get_dll_version": (_i32, [POINTER(c_uint16)]),
    "Open_q7_device": (_i32, []),
    "Open_q7bl_device": (_i32, []),
    "Open_q7Compliant_device": (_i32, []),
    "Close_q7_device": (_i32, []),
    "Close_q7bl_device": (_i32, []),
    "Close_device": (_u8, []),
    "Get_device_status": (_u8, [POINTER(c_uint16)]),
    "Get_fw_version": (_u8, [POINTER(c_uint16)]),
    "Get_bl_version": (_u8, [POINTER(c_uint16)]),
    "Set_polling_rate": (_u8, [_u32, _i32]),
    "Set_button_response_time": (_u8, [_u32, _u8]),
    "Set_lod": (_u8, [_u32, _u32]),
    "Set_angle_snapping": (_u8, [_u32, _u32]),
    "Set_led_on": (_u8, []),
    "Set_led_off": (_u8, []),
    "Set_dpi_settings": (_u8, []),
    "Reset_profile_default": (_u8, [_u32]),
    "Sync_profile": (_u8, [_u32]),
    "Get_current_profile_id": (_u8, [POINTER(c_uint8)]),
    "Set_current_profile_id": (_u8, [_u32]),
    "Add_profile": (_u8, [_u32]),
    "Delete_profile": (_u8, [_u32]),
    "Copy_profile_data": (_u8, [_u32, _u32]),
    "Get_number_of_profiles_in_mouse": (_u8, [POINTER(c_uint8)]),
    "Reset_factory_default": (_u8, []),
    "Set_performance_settings": (_u8, [_u32, _i32, _u32, _u32, DpiStages]),
    "Update_lighting_settings": (_u8, [_u32, POINTER(LightingSettings)]),
    "Update_lighting_settings_dont_save": (_u8, [_u32, LightingSettings]),
    "Write_profile_data": (_u8, [_u32, POINTER(ProfileData)]),
    "Read_profile_data": (_u8, [_u32, POINTER(ProfileData)]),
    "Read_profile_data_path": (_u8, [_u32, POINTER(ProfileData), POINTER(ProfilePathArea)]),
    "Set_all_button_settings": (_u8, [_u32, POINTER(ButtonSetting)]),
    "Set_button_settings": (_u8, [_u32, POINTER(ButtonSetting)]),
    "Set_button_run_program": (_u8, [POINTER(LaunchSetting)]),
    "Set_button_run_browser": (_u8, [POINTER(LaunchSetting)]),
    "Firmware_update_progress": (_i32, [FirmwareProgressCallback]),
    "Update_firmware": (_u8, [_u32, POINTER(c_uint8)]),
    "Device_change_message": (_i32, [DeviceChangeCallback]),
    "Start_device_listener": (_i32, []),
    "Capture_cb_data": (_i32, [CaptureCallback]),
}
# The diagnostics (orvin_diag.h), present in libraries that have them.
DIAG_PROTOTYPES: Prototypes = {
    "Get_last_search_reason": (_i32, []),
    "Set_log_callback": (_i32, [LogCallback, _i32]),
}
# The control interface of the simulated library (orvin_sim.h).
SIM_PROTOTYPES: Prototypes = {
    "Sim_plug": (_i32, [_i32]),
    "Sim_unplug": (_i32, []),
    "Sim_get_mode": (_i32, []),
    "Sim_inject_event": (_i32, [_u8, _u8]),
    "Sim_virtual_time_ms": (c_uint64, []),
    "Sim_set_pace": (_i32, [ctypes.c_double]),
    "Sim_use_state_file": (_i32, [ctypes.c_char_p]),
    "Sim_state_file": (_u32, [ctypes.c_char_p, _u32]),
    "Sim_last_message": (_u32, [ctypes.c_char_p, _u32]),
    "Sim_reset": (_i32, []),
    "Sim_refuse_commands": (_i32, [_i32]),
    "Sim_set_unresponsive": (_i32, [_i32]),
    "Sim_fail_transfers": (_i32, [_i32, _i32]),
    "Sim_pending_faults": (_i32, [POINTER(c_int32), POINTER(c_int32), POINTER(c_int32),
                                  POINTER(c_int32)]),
}
# End of the generated part.
SIM_FAIL_RETRYABLE = 1
SIM_FAIL_FINAL = 2


def library_candidates() -> List[str]:
    """The files tried, in order: $ORVIN_DLL alone when it is set, else the
    library's standard names on this platform."""
    named = os.environ.get(LIBRARY_ENV)
    if named:
        return [named]
    if sys.platform == "win32":
        return ["orvin_dll.dll"]
    if sys.platform == "darwin":
        return ["liborvin_dll.0.dylib", "liborvin_dll.dylib"]
    return ["liborvin_dll.so.0", "liborvin_dll.so"]


class Library:
    """One loaded library file with its exports declared; an export is
    called as an attribute (library.Get_dll_version(...)). simulated is
    True for the simulated library, which has the Sim_ controls."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.dll = ctypes.CDLL(path)
        for name, (restype, argtypes) in PROTOTYPES.items():
            function = getattr(self.dll, name)
            function.restype = restype
            function.argtypes = argtypes
        # Present in libraries that have the diagnostics.
        for name, (restype, argtypes) in DIAG_PROTOTYPES.items():
            if hasattr(self.dll, name):
                function = getattr(self.dll, name)
                function.restype = restype
                function.argtypes = argtypes
        # Present only in the simulated library.
        self.simulated = hasattr(self.dll, "Sim_plug")
        if self.simulated:
            for name, (restype, argtypes) in SIM_PROTOTYPES.items():
                if not hasattr(self.dll, name):
                    continue  # a simulated library older than this module
                function = getattr(self.dll, name)
                function.restype = restype
                function.argtypes = argtypes

    def __getattr__(self, name: str) -> Any:
        return getattr(self.dll, name)


_library: Optional[Library] = None
_library_lock = threading.Lock()


def loaded() -> bool:
    """Whether load() has loaded the library in this process."""
    return _library is not None


def load(path: Optional[str] = None) -> Library:
    """Loads the library once per process (path, or the candidates in
    order) and returns it; later calls return the same one."""
    global _library
    with _library_lock:
        if _library is not None:
            if path is not None and path != _library.path:
                raise RuntimeError("the library is already loaded from %s" % _library.path)
            return _library
        errors = []
        for candidate in [path] if path is not None else library_candidates():
            try:
                _library = Library(candidate)
                return _library
            except OSError as error:
                errors.append("%s: %s" % (candidate, error))
        raise OSError("cannot load the orvin library (set %s to its file): %s"
                      % (LIBRARY_ENV, "; ".join(errors)))
