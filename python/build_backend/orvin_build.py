# SPDX-License-Identifier: MIT
"""The build backend of the orvin module: builds its wheel with the
standard library alone, so that `pip install ./python` needs nothing from
a package index (no setuptools, no wheel) and works offline, in any
virtual environment. It writes nothing into the source tree.

The wheel holds the package directory orvin/ as it is (its .py files and
py.typed) and the metadata below; the version is the package's
__version__.
"""

import base64
import hashlib
import os
import re
import zipfile
from typing import Any, Dict, List, Optional, Tuple

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = os.path.join(HERE, "orvin")
NAME = "orvin"
SUMMARY = ("Python binding of orvin_dll, the configuration library of the orvin USB gaming "
           "mouse")
CLASSIFIERS = ["Operating System :: POSIX :: Linux",
               "Operating System :: Microsoft :: Windows",
               "Typing :: Typed"]


def _version() -> str:
    with open(os.path.join(PACKAGE, "__init__.py"), encoding="utf-8") as source:
        found = re.search(r'^__version__ = "([^"]+)"', source.read(), re.M)
    if found is None:
        raise RuntimeError("orvin/__init__.py sets no __version__")
    return found.group(1)


def _metadata() -> str:
    with open(os.path.join(HERE, "README.md"), encoding="utf-8") as readme:
        description = readme.read()
    lines = ["Metadata-Version: 2.1", "Name: " + NAME, "Version: " + _version(),
             "Summary: " + SUMMARY, "License: MIT", "Requires-Python: >=3.8"]
    lines += ["Classifier: " + c for c in CLASSIFIERS]
    lines += ["Description-Content-Type: text/markdown", "", description]
    return "\n".join(lines)


def _package_files() -> List[Tuple[str, str]]:
    """(path in the wheel, file) for the package's .py files and py.typed."""
    files = []
    for name in sorted(os.listdir(PACKAGE)):
        if name.endswith(".py") or name == "py.typed":
            files.append(("orvin/" + name, os.path.join(PACKAGE, name)))
    return files


def _record_line(path: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (path, digest, len(data))


def _write_wheel(directory: str, contents: List[Tuple[str, bytes]]) -> str:
    version = _version()
    dist_info = "%s-%s.dist-info" % (NAME, version)
    contents = contents + [
        (dist_info + "/METADATA", _metadata().encode("utf-8")),
        (dist_info + "/WHEEL", b"Wheel-Version: 1.0\nGenerator: orvin_build\n"
                               b"Root-Is-Purelib: true\nTag: py3-none-any\n"),
    ]
    record = [_record_line(path, data) for path, data in contents]
    record.append(dist_info + "/RECORD,,")
    contents.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode("utf-8")))
    filename = "%s-%s-py3-none-any.whl" % (NAME, version)
    with zipfile.ZipFile(os.path.join(directory, filename), "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in contents:
            # A fixed time stamp: the same sources give the same wheel.
            info = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return filename


# ---- the hooks pip calls --------------------------------------------------------


def get_requires_for_build_wheel(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    """Nothing is needed to build the wheel."""
    return []


def get_requires_for_build_editable(
        config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    """Nothing is needed to build the editable wheel."""
    return []


def build_wheel(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                metadata_directory: Optional[str] = None) -> str:
    """Writes the wheel into wheel_directory and returns its file name."""
    contents = []
    for path, file in _package_files():
        with open(file, "rb") as source:
            contents.append((path, source.read()))
    return _write_wheel(wheel_directory, contents)


def build_editable(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                   metadata_directory: Optional[str] = None) -> str:
    """The wheel of `pip install -e ./python`: a .pth file that puts the
    source directory on the path."""
    return _write_wheel(wheel_directory, [("orvin.pth", (HERE + "\n").encode("utf-8"))])
