# SPDX-License-Identifier: MIT
"""The control interface of the simulated library (liborvin_dll_sim):
plug and unplug the simulated mouse, start it in its boot loader, inject
events, keep its state in a file, start it fresh and call up faults.

The simulated mouse keeps one state per profile: a setting written by any
call is what every later read of the profile returns. Every function
raises RuntimeError when the loaded library is the production one."""

import ctypes
from typing import Any, NamedTuple, Optional

from . import _checks, _raw
from .mouse import Mode, OrvinError

RETRYABLE = "retryable"
FINAL = "final"
_FAIL_KINDS = {RETRYABLE: _raw.SIM_FAIL_RETRYABLE, FINAL: _raw.SIM_FAIL_FINAL}
# Far more than any test or session calls up.
_MOST_FAULTS = 1 << 20


def _sim() -> _raw.Library:
    library = _raw.load()
    if not library.simulated:
        raise RuntimeError("%s is not the simulated library" % library.path)
    return library


def _check(name: str, result: int) -> None:
    if result != _raw.RESULT_OK:
        raise OrvinError(name, result)


def _text(function: Any) -> str:
    size = int(function(None, 0))
    if size == 0:
        return ""
    buffer = ctypes.create_string_buffer(size + 1)
    function(buffer, size + 1)
    return buffer.value.decode("utf-8", "replace")


def available() -> bool:
    """True when the loaded library is the simulated one."""
    return _raw.load().simulated


def plug(mode: Mode = Mode.APPLICATION) -> None:
    """Plugs the simulated mouse in, in application or boot-loader mode
    (unplugging it first when it is there). In Mode.BOOT_LOADER it stays in
    its boot loader, as after an interrupted update; plugging it in again
    also revives a mouse that stopped answering."""
    if mode not in (Mode.APPLICATION, Mode.BOOT_LOADER) or isinstance(mode, bool):
        _checks.out_of_range("mode", "Mode.APPLICATION or Mode.BOOT_LOADER", repr(mode))
    _check("Sim_plug", _sim().Sim_plug(int(mode)))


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
    _check("Sim_inject_event", _sim().Sim_inject_event(code, value))


def virtual_time_ms() -> int:
    """The simulated mouse's virtual clock, in milliseconds."""
    return int(_sim().Sim_virtual_time_ms())


# ---- state kept in a file -------------------------------------------------


def use_state_file(path: Optional[str]) -> None:
    """Keeps the mouse's state in this file from now on (None: in memory
    only). A file present is loaded. A damaged file, or one a newer version
    wrote, leaves a fresh mouse and raises RuntimeError with the message."""
    encoded = None if path is None else path.encode("utf-8")
    if _sim().Sim_use_state_file(encoded) != _raw.RESULT_OK:
        raise RuntimeError(last_message())


def state_file() -> str:
    """The state file followed, "" when none."""
    return _text(_sim().Sim_state_file)


def last_message() -> str:
    """What the last load or write of the state file had to say ("" when
    all went well)."""
    return _text(_sim().Sim_last_message)


def reset() -> None:
    """A mouse fresh from the factory, with no faults to come."""
    _check("Sim_reset", _sim().Sim_reset())


# ---- faults on call -------------------------------------------------------


def refuse(count: int = 1) -> None:
    """The mouse refuses the next count commands (0 cancels); each fails
    with Result.FAILED."""
    count = _checks.in_range("count", count, 0, _MOST_FAULTS)
    _check("Sim_refuse_commands", _sim().Sim_refuse_commands(count))


def set_unresponsive(on: bool = True) -> None:
    """The mouse stops answering (or answers again); plug() revives it."""
    _check("Sim_set_unresponsive", _sim().Sim_set_unresponsive(1 if on else 0))


def fail_transfers(count: int, kind: str = FINAL) -> None:
    """The next count transfers fail with a retryable error (the transport
    tries a frame 4 times more) or a final one."""
    count = _checks.in_range("count", count, 0, _MOST_FAULTS)
    if kind not in _FAIL_KINDS:
        _checks.out_of_range("kind", "%r or %r" % (RETRYABLE, FINAL), repr(kind))
    _check("Sim_fail_transfers", _sim().Sim_fail_transfers(count, _FAIL_KINDS[kind]))


class Faults(NamedTuple):
    """The faults still to come: commands to refuse, whether the mouse
    stopped answering, transfers to fail and their kind."""

    refusals: int
    unresponsive: bool
    failures: int
    failure_kind: Optional[str]  # None when no failure is to come


def pending_faults() -> Faults:
    """The faults still to come."""
    values = [ctypes.c_int32() for _ in range(4)]
    _sim().Sim_pending_faults(*[ctypes.byref(v) for v in values])
    kinds = {v: k for k, v in _FAIL_KINDS.items()}
    return Faults(values[0].value, values[1].value == 1, values[2].value,
                  kinds.get(values[3].value))
