# SPDX-License-Identifier: MIT
"""The Pythonic layer against the simulated library."""
import gc
import logging
import queue

import pytest

import orvin
from orvin import sim


def test_results_other_than_ok_raise_with_the_code(mouse):
    sim.unplug()
    orvin.close()
    with pytest.raises(orvin.OrvinError) as error:
        mouse.firmware_version()
    assert error.value.code == orvin.Result.FAILED
    assert error.value.function == "Get_fw_version"
    assert orvin.last_search_reason() == "no mouse"
    # Said as what happened, with the search's reason and where to look.
    assert isinstance(error.value, orvin.NoMouseError)
    assert error.value.reason == "no mouse"
    assert str(error.value) == ("no mouse found (the search ended with: no mouse); "
                                "'orvinctl doctor' shows why")
    # A mouse that is there and refuses is not "no mouse found".
    sim.plug()
    sim.refuse(1)
    with pytest.raises(orvin.OrvinError) as refused:
        mouse.set_report_rate(1, 500)
    assert not isinstance(refused.value, orvin.NoMouseError)
    assert str(refused.value) == "Set_polling_rate: failed (20)"


def test_records_show_their_fields():
    from orvin import _raw
    stage = _raw.DpiStage(400, 800, 255, 0, 0)
    assert repr(stage) == "DpiStage(dpiX=400, dpiY=800, red=255, green=0, blue=0, reserved=0)"
    assert repr(_raw.ProfilePathArea()).startswith(
        "ProfilePathArea(pathSlot=[<1024 bytes, 0 not zero>, ")
    assert repr(orvin.DpiStage(400, 400)) == "DpiStage(x=400, y=400, color=(0, 0, 0))"


def test_commands_and_a_whole_profile_read_back(mouse):
    assert (mouse.firmware_version(), mouse.boot_loader_version()) == (105, 102)
    assert orvin.dll_version() == 50
    stages = [orvin.DpiStage(100 * k, 50 * k, (k, 0, 0)) for k in range(1, 7)]
    mouse.set_report_rate(2, 500)
    mouse.set_performance(3, rate=250, stages=stages, active_stage=4)
    mouse.set_lighting(1, orvin.Lighting(effect=orvin.Effect.EFFECT_4), save=False)
    mouse.select_profile(2)
    assert mouse.active_profile() == 2
    profile = orvin.Profile(report_rate=250, active_stage=4, stages=stages)
    profile.buttons[11] = orvin.Button(12, orvin.Action.MEDIA, 7)
    mouse.write_profile(3, profile)
    back = mouse.read_profile(3)
    assert (back.report_rate, back.active_stage, back.stages) == (250, 4, stages)
    assert back.buttons[11] == orvin.Button(12, orvin.Action.MEDIA, 7)


def test_device_changes_reach_the_handler_and_survive_its_errors(mouse, caplog):
    changes = []

    def handler(change):
        changes.append(change)
        raise RuntimeError("a handler's own fault")

    orvin.on_device_change(handler)
    del handler
    gc.collect()  # the library's pointer must stay valid
    orvin.listen()
    with caplog.at_level(logging.ERROR, logger="orvin"):
        sim.unplug()
        sim.plug(orvin.Mode.BOOT_LOADER)
        sim.plug()
    assert changes == [orvin.DeviceChange.REMOVED, orvin.DeviceChange.ARRIVED_BOOT_LOADER,
                       orvin.DeviceChange.REMOVED, orvin.DeviceChange.ARRIVED]
    assert "a handler's own fault" in caplog.text
    assert mouse.present()


def test_capture_delivers_the_mouses_events_until_the_mouse_is_closed():
    events = queue.Queue()
    sim.plug()
    with orvin.Mouse():
        orvin.capture(lambda code, value: events.put((code, value)))
        for code, value in [(1, 2), (7, 1), (35, 1)]:  # 7 is not the mouse's own
            sim.inject_event(code, value)
        assert [events.get(timeout=5) for _ in range(2)] == [(1, 2), (35, 1)]
    sim.inject_event(36, 4)  # after Close_device: nobody reads
    with pytest.raises(queue.Empty):
        events.get(timeout=0.3)


def test_boot_loader_mode(mouse):
    sim.plug(orvin.Mode.BOOT_LOADER)
    orvin.close()
    assert sim.mode() == orvin.Mode.BOOT_LOADER
    assert not mouse.present()
    assert mouse.open_boot_loader()


def test_firmware_update_reports_progress_and_the_new_version(mouse):
    reports = []
    version = mouse.update_firmware(bytes(range(256)) * 12, lambda c, v: reports.append((c, v)),
                                    timeout=20)
    assert version == reports[-1][1] and reports[-1][0] == 96
    assert [v for c, v in reports if c == 1] == sorted(v for c, v in reports if c == 1)


def test_firmware_update_without_a_mouse_fails_with_its_code(mouse):
    sim.unplug()
    orvin.close()
    with pytest.raises(orvin.FirmwareError) as error:
        mouse.update_firmware(bytes(1024), timeout=20)
    assert error.value.code == 86


def test_a_block_without_the_library_raises_its_error_once(tmp_path):
    import os
    import subprocess
    import sys
    code = "import orvin\nwith orvin.Mouse() as m:\n    m.profile_count()\n"
    env = dict(os.environ, ORVIN_DLL=str(tmp_path / "missing.so"),
               PYTHONPATH=os.path.dirname(os.path.dirname(orvin.__file__)))
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env,
                          timeout=60)
    assert done.returncode == 1
    assert done.stderr.count("Traceback") == 1, done.stderr
    assert "During handling" not in done.stderr
    assert done.stderr.rstrip().endswith("missing.so: cannot open shared object file: "
                                         "No such file or directory"), done.stderr
