# SPDX-License-Identifier: MIT
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))

# The suite runs against the simulated library: $ORVIN_DLL, else the one
# in build/.
os.environ.setdefault("ORVIN_DLL", os.path.join(SOURCE_DIR, "build", "liborvin_dll_sim.so"))
# A fresh simulated mouse, whatever state file the caller's shell names; set
# but empty, also for every orvinctl a test starts (no state file at all).
os.environ["ORVIN_SIM_STATE"] = ""

import orvin  # noqa: E402
from orvin import sim  # noqa: E402


@pytest.fixture
def mouse():
    """A plugged simulated mouse in its factory state; the link is closed
    afterwards."""
    sim.plug()
    with orvin.Mouse() as m:
        m.factory_reset()
        yield m
    orvin.on_device_change(None)
    sim.plug()
