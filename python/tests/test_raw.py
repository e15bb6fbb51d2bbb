# SPDX-License-Identifier: MIT
"""The ctypes records against the header, and how the library is found."""
import ctypes
import os
import re

from conftest import SOURCE_DIR
from orvin import _raw


def header_asserts():
    """(record, field or None, value) for every size and offset that the
    header asserts on this platform's bitness."""
    text = open(os.path.join(SOURCE_DIR, "include", "orvin_dll.h")).read()
    is64 = ctypes.sizeof(ctypes.c_void_p) == 8
    # Keep the branch of the pointer-size #if that applies here.
    text = re.sub(r"#if UINTPTR_MAX == 0xFFFFFFFFu\n(.*?)#else\n(.*?)#endif",
                  lambda m: m.group(2) if is64 else m.group(1), text, flags=re.S)
    found = []
    for kind, record, field, value in re.findall(
            r"ORVIN_STATIC_ASSERT\((sizeof|offsetof)\((\w+)(?:, (\w+))?\) == (\d+)", text):
        found.append((record, field if kind == "offsetof" else None, int(value)))
    return found


def test_every_size_and_offset_the_header_asserts():
    checked = header_asserts()
    assert len(checked) > 30
    for record, field, value in checked:
        cls = getattr(_raw, record)
        actual = ctypes.sizeof(cls) if field is None else getattr(cls, field).offset
        assert actual == value, (record, field)


def test_library_candidates(monkeypatch):
    monkeypatch.setenv(_raw.LIBRARY_ENV, "/opt/x/liborvin_dll_sim.so")
    assert _raw.library_candidates() == ["/opt/x/liborvin_dll_sim.so"]
    monkeypatch.delenv(_raw.LIBRARY_ENV)
    assert _raw.library_candidates()[0] == "liborvin_dll.so.0"


def test_production_library_has_no_simulation_controls():
    sim_path = os.environ["ORVIN_DLL"]
    production = os.path.join(os.path.dirname(sim_path), "liborvin_dll.so.0")
    assert _raw.Library(sim_path).simulated
    assert not _raw.Library(production).simulated
