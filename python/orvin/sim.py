# SPDX-License-Identifier: MIT
"""The control interface of the simulated library (liborvin_dll_sim):
plug and unplug the simulated mouse, start it in its boot loader, and
inject events. Every function raises RuntimeError when the loaded library
is the production one."""

from . import _raw
from .mouse import Mode, OrvinError


def _sim():
    library = _raw.load()
    if not library.simulated:
        raise RuntimeError("%s is not the simulated library" % library.path)
    return library


def available() -> bool:
    """True when the loaded library is the simulated one."""
    return _raw.load().simulated


def plug(mode: Mode = Mode.APPLICATION) -> None:
    result = _sim().Sim_plug(int(mode))
    if result != _raw.RESULT_OK:
        raise OrvinError("Sim_plug", result)


def unplug() -> None:
    _sim().Sim_unplug()


def mode() -> Mode:
    return Mode(_sim().Sim_get_mode())


def inject_event(code: int, value: int) -> None:
    """Queues one event report for the capture."""
    result = _sim().Sim_inject_event(code, value)
    if result != _raw.RESULT_OK:
        raise OrvinError("Sim_inject_event", result)


def virtual_time_ms() -> int:
    return _sim().Sim_virtual_time_ms()
