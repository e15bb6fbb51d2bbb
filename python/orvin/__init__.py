# SPDX-License-Identifier: MIT
"""Python binding of orvin_dll, the configuration library of the orvin
USB gaming mouse. Pure Python over ctypes.

The library is found by its standard names (liborvin_dll.so.0 on Linux,
orvin_dll.dll on Windows), or at the path in the environment variable
ORVIN_DLL (for example the simulated library, liborvin_dll_sim.so.0).

    import orvin
    with orvin.Mouse() as mouse:
        print(mouse.firmware_version())
        mouse.set_report_rate(1, 500)

Every argument is checked before the library is called, with the ranges
and words of orvinctl: mouse.set_report_rate(1, 300) raises ArgumentError
("rate must be 125, 250, 500 or 1000 (got 300)") and sends nothing.
"""

from ._checks import ArgumentError, ArgumentTypeError
from ._raw import LIBRARY_ENV, load
from .mouse import (DeviceChange, FirmwareError, Mode, Mouse, NoMouseError, OrvinError, Result,
                    capture, close, dll_version, last_search_reason, listen, on_device_change)
from .profile import (FORMAT_VERSION, Action, Button, DpiStage, Effect, JsonFieldError,
                      Lighting, MacroEvent, Profile, dumps, key_code, key_name, loads,
                      profile_from_json, profile_to_json)

__version__ = "0.50"

__all__ = [
    "ArgumentError", "ArgumentTypeError", "LIBRARY_ENV", "load", "DeviceChange", "FirmwareError",
    "Mode", "Mouse", "NoMouseError", "OrvinError", "Result", "capture", "close", "dll_version",
    "last_search_reason", "listen", "on_device_change", "FORMAT_VERSION", "Action", "Button",
    "DpiStage", "Effect", "JsonFieldError", "Lighting", "MacroEvent", "Profile", "dumps",
    "key_code", "key_name", "loads", "profile_from_json", "profile_to_json",
]
