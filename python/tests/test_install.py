# SPDX-License-Identifier: MIT
"""The module installed as docs/python.md says, in a fresh virtual environment
and without a package index: it imports from there, works, and a user's
mypy finds its types (py.typed)."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR

PYTHON_DIR = os.path.join(SOURCE_DIR, "python")


def run(command, **kwargs):
    """Runs a command; its output is shown when it fails."""
    done = subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)
    assert done.returncode == 0, "%s\n%s%s" % (command, done.stdout, done.stderr)
    return done.stdout


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A virtual environment with the module installed by docs/python.md's two
    commands. No package index may be reached: the build needs none."""
    directory = str(tmp_path_factory.mktemp("venv") / "orvin")
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    # The system's interpreter, as on a Debian machine (not the one running
    # the suite, which may be another).
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    run([python, "-m", "venv", directory], env=env)
    run([os.path.join(directory, "bin", "pip"), "install", "./python"], cwd=SOURCE_DIR, env=env)
    return os.path.join(directory, "bin", "python")


def test_the_installed_module_works_and_holds_the_package_directory(venv, tmp_path):
    out = run([venv, "-c", "import os, orvin\n"
                           "with orvin.Mouse() as mouse:\n"
                           "    mouse.set_report_rate(1, 500)\n"
                           "    try:\n"
                           "        mouse.set_report_rate(1, 300)\n"
                           "    except orvin.ArgumentError as error:\n"
                           "        print(error)\n"
                           "print(os.path.dirname(orvin.__file__))"],
              cwd=str(tmp_path),
              env=dict(os.environ, ORVIN_DLL=os.path.abspath(os.environ["ORVIN_DLL"])))
    message, installed = out.splitlines()
    assert message == "rate must be 125, 250, 500 or 1000 (got 300)"
    assert installed.startswith(os.path.dirname(os.path.dirname(venv)))
    # What is installed is the package directory as it stands, the one the
    # Debian package copies: nothing in it is left out or added.
    listing = sorted(n for n in os.listdir(installed) if n != "__pycache__")
    source = sorted(n for n in os.listdir(os.path.join(PYTHON_DIR, "orvin"))
                    if n != "__pycache__")
    assert listing == source and "py.typed" in listing


def test_a_users_mypy_finds_the_types(venv, tmp_path):
    mypy = shutil.which("mypy")
    if mypy is None:
        pytest.skip("no mypy")
    script = tmp_path / "host.py"
    script.write_text("import orvin\n\n"
                      "def rate(mouse: orvin.Mouse) -> None:\n"
                      "    mouse.set_report_rate(1, 500)\n"
                      "    profile: orvin.Profile = mouse.read_profile(1)\n"
                      "    mouse.write_profile(2, profile)\n")
    run([mypy, "--strict", "--no-incremental", "--python-executable", venv, str(script)],
        cwd=str(tmp_path))
    script.write_text("import orvin\n\norvin.Mouse().set_report_rate(1, '500')\n")
    wrong = subprocess.run([mypy, "--strict", "--no-incremental", "--python-executable", venv,
                            str(script)], capture_output=True, text=True, cwd=str(tmp_path))
    assert wrong.returncode == 1 and 'incompatible type "str"' in wrong.stdout, wrong.stdout


def test_the_python_pages_example_runs(mouse, capsys):
    with open(os.path.join(SOURCE_DIR, "docs", "python.md"), encoding="utf-8") as page:
        text = page.read()
    example = text[text.index("```python\n") + 10:]
    example = example[:example.index("\n```\n")]
    exec(compile(example, "docs/python.md", "exec"), {})
    printed = capsys.readouterr().out.splitlines()
    assert printed[:2] == ["105 3", "rate must be 125, 250, 500 or 1000 (got 300)"]
    assert printed[2:] == ["REMOVED"]
