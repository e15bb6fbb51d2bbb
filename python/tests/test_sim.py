# SPDX-License-Identifier: MIT
"""The simulated mouse's controls: one state, kept in a file, faults on call."""
import os
import subprocess
import sys
import textwrap

import pytest

import orvin
from orvin import sim

HERE = os.path.dirname(os.path.abspath(__file__))


def test_a_setting_written_is_what_the_profile_read_returns(mouse):
    mouse.set_report_rate(1, 500)
    assert mouse.read_profile(1).report_rate == 500
    mouse.set_performance(2, rate=250, response_time=6)
    profile = mouse.read_profile(2)
    assert (profile.report_rate, profile.button_response_time) == (250, 6)
    sim.reset()
    assert mouse.read_profile(1).report_rate == 1000


def test_each_fault_fails_the_commands_it_should(mouse):
    cases = [
        (lambda: sim.refuse(1), 1),
        (lambda: sim.fail_transfers(1, sim.FINAL), 1),
        (lambda: sim.fail_transfers(4, sim.RETRYABLE), 1),
        (lambda: sim.fail_transfers(3, sim.RETRYABLE), 0),  # absorbed by the retries
        (lambda: sim.set_unresponsive(), 2),
    ]
    for fault, failing in cases:
        sim.reset()
        fault()
        results = []
        for _ in range(2):
            try:
                mouse.set_report_rate(1, 500)
                results.append("ok")
            except orvin.OrvinError as error:
                assert error.code == orvin.Result.FAILED
                results.append("failed")
        assert results == ["failed"] * failing + ["ok"] * (2 - failing)
    assert sim.pending_faults() == sim.Faults(0, True, 0, None)
    sim.plug()  # a hung mouse plugged in again answers again
    assert not sim.pending_faults().unresponsive


def test_bad_fault_arguments_are_refused(mouse):
    with pytest.raises(ValueError, match="count must be 0 to"):
        sim.refuse(-1)
    with pytest.raises(ValueError, match="kind must be"):
        sim.fail_transfers(1, "sometimes")


def _run(state_file, body):
    """Runs body in a new Python process on the simulated library, the
    state file named by ORVIN_SIM_STATE; returns its output."""
    env = dict(os.environ, ORVIN_SIM_STATE=state_file)
    script = "import sys; sys.path.insert(0, %r)\nimport orvin\nfrom orvin import sim\n" % (
        os.path.dirname(HERE)) + textwrap.dedent(body)
    done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                          text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_the_state_and_the_faults_to_come_pass_to_the_next_process(tmp_path):
    state = str(tmp_path / "state" / "sim-mouse.state")
    _run(state, """
        with orvin.Mouse() as m:
            m.set_report_rate(1, 500)
            m.set_launch(2, 3, b"game.exe")
        sim.refuse(1)
    """)
    out = _run(state, """
        print(sim.state_file())
        with orvin.Mouse() as m:
            try:
                m.set_report_rate(3, 250)
            except orvin.OrvinError as error:
                print("refused", int(error.code))
            print(m.read_profile(1).report_rate, m.read_profile(3).report_rate)
    """)
    assert out.split("\n")[:3] == [state, "refused 20", "500 1000"]
    _run(state, "sim.reset()")
    assert _run(state, """
        with orvin.Mouse() as m:
            print(m.read_profile(1).report_rate)
    """) == "1000\n"


def test_a_damaged_state_file_gives_a_message_and_a_fresh_mouse(tmp_path):
    state = tmp_path / "sim-mouse.state"
    state.write_text("orvin simulated mouse\nversion 1\nimage 1 00\nend\n")
    out = _run(str(state), """
        print(sim.last_message())
        with orvin.Mouse() as m:
            print(m.read_profile(1).report_rate)
    """)
    message, rate = out.strip().split("\n")
    assert "damaged" in message and str(state) in message
    assert rate == "1000"
    assert (tmp_path / "sim-mouse.state.damaged").exists()


def test_use_state_file_in_one_process(mouse, tmp_path):
    state = str(tmp_path / "one.state")
    try:
        sim.use_state_file(state)
        mouse.set_report_rate(2, 125)
        assert sim.last_message() == ""
        assert sim.state_file() == state
        with open(state) as f:
            assert f.readline() == "orvin simulated mouse\n"
        (tmp_path / "newer.state").write_text("orvin simulated mouse\nversion 99\nend\n")
        with pytest.raises(RuntimeError, match="newer"):
            sim.use_state_file(str(tmp_path / "newer.state"))
        assert sim.state_file() == ""
    finally:
        sim.use_state_file(None)
