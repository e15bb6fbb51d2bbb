# SPDX-License-Identifier: MIT
"""The control interface of the simulated library (liborvin_dll_sim):
plug and unplug the simulated mouse, start it in its boot loader, and
inject events. Every function raises RuntimeError when the loaded library
is the production one."""

from . import _checks, _raw
from .mouse import Mode, OrvinError


def _sim() -> _raw.Library:
    library = _raw.load()
    if not library.simulated:
        raise RuntimeError("%s is not the simulated library" % library.path)
    return library


def available() -> bool:
    """True when the loaded library is the simulated one."""
    return _raw.load().simulated


def plug(mode: Mode = Mode.APPLICATION) -> None:
    """Plugs the simulated mouse in, in application or boot-loader mode
    (unplugging it first when it is there)."""
    if mode not in (Mode.APPLICATION, Mode.BOOT_LOADER) or isinstance(mode, bool):
        _checks.out_of_range("mode", "Mode.APPLICATION or Mode.BOOT_LOADER", repr(mode))
    result = _sim().Sim_plug(int(mode))
    if result != _raw.RESULT_OK:
        raise OrvinError("Sim_plug", result)


def unplug() -> None:
    """Unplugs the simulated mouse."""
    _sim().Sim_unplug()


def mode() -> Mode:
    """The mode the simulated mouse runs in (Mode.NONE when unplugged)."""
    return Mode(_sim().Sim_get_mode())


def inject_event(code: int, value: int) -> None:
    """Queues one event report (code and value, each 0 to 255) for the
    capture."""
    code = _checks.in_range("code", code, 0, 255)
    value = _checks.in_range("value", value, 0, 255)
    result = _sim().Sim_inject_event(code, value)
    if result != _raw.RESULT_OK:
        raise OrvinError("Sim_inject_event", result)


def virtual_time_ms() -> int:
    """The simulated mouse's virtual clock, in milliseconds."""
    return int(_sim().Sim_virtual_time_ms())
