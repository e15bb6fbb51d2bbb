# SPDX-License-Identifier: MIT
"""Checks of every argument before anything reaches the library, in the
words orvinctl uses, so that a value the mouse would not take, or one that
a record's field cannot hold, raises instead of being sent (or silently
cut to the field's width by ctypes).

Two kinds of message, as in orvinctl:
- a command's argument: "profile must be 1 to 3 (got 4)";
- a field of a record (a whole profile, a button): "stages[0].x: must be
  1 to 65535 (got 70000)", as the profile files' checks word it.
"""

from typing import Any, NoReturn, Sequence, Tuple


class ArgumentError(ValueError):
    """An argument refused before anything was sent to the library: out of
    its range, or more than its record's field can hold. argument names
    it ("profile", "stages[2].x"); str() is the whole message."""

    def __init__(self, argument: str, message: str) -> None:
        super().__init__(message)
        self.argument = argument


class ArgumentTypeError(ArgumentError, TypeError):
    """An argument of the wrong type: a text, a float or a bool where a
    whole number is wanted, a text where bytes are."""


def listing(values: Sequence[int], last: str = " or ") -> str:
    """ "125, 250, 500 or 1000"."""
    words = [str(v) for v in values]
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + last + words[-1]


# ---- a command's arguments ------------------------------------------------------


def out_of_range(name: str, allowed: str, got: object) -> NoReturn:
    """Raises "NAME must be ALLOWED (got VALUE)"."""
    raise ArgumentError(name, "%s must be %s (got %s)" % (name, allowed, got))


def whole(name: str, value: object) -> int:
    """value as an int; a bool, a float or a text raises."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise ArgumentTypeError(name, "%s must be a whole number (got %r)" % (name, value))
    return int(value)


def in_range(name: str, value: object, low: int, high: int) -> int:
    """A whole number from low to high."""
    number = whole(name, value)
    if not low <= number <= high:
        out_of_range(name, "%d to %d" % (low, high), number)
    return number


def one_of(name: str, value: object, allowed: Sequence[int], last: str = " or ") -> int:
    """A whole number among the allowed ones."""
    number = whole(name, value)
    if number not in allowed:
        out_of_range(name, ("one of " if last == ", " else "") + listing(allowed, last), number)
    return number


def even(name: str, value: object, high: int) -> int:
    """An even whole number from 0 to high."""
    number = whole(name, value)
    if not 0 <= number <= high or number % 2:
        out_of_range(name, "an even number from 0 to %d" % high, number)
    return number


def switch(name: str, value: object) -> int:
    """A bool, or the number 0 or 1."""
    if isinstance(value, bool):
        return int(value)
    return in_range(name, value, 0, 1)


def profile(value: object, highest: int = 3, name: str = "profile") -> int:
    """A profile number, 1 to 3 (1 to 6 for a synchronisation)."""
    return in_range(name, value, 1, highest)


def data(name: str, value: object) -> bytes:
    """bytes, a bytearray or a memoryview as bytes; anything else raises."""
    if not isinstance(value, (bytes, bytearray, memoryview)):
        raise ArgumentTypeError(name, "%s must be bytes (got %s)" % (name, type(value).__name__))
    return bytes(value)


def color(name: str, value: object) -> Tuple[int, int, int]:
    """Three whole numbers 0 to 255: red, green, blue."""
    if (not isinstance(value, (tuple, list)) or len(value) != 3
            or any(isinstance(c, bool) or not isinstance(c, int) or not 0 <= c <= 255
                   for c in value)):
        out_of_range(name, "three numbers 0 to 255 (red, green, blue)", repr(value))
    return (int(value[0]), int(value[1]), int(value[2]))


# ---- the fields of a record -----------------------------------------------------


def field(path: str, value: object, low: int, high: int) -> int:
    """A record's field: a whole number from low to high."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise ArgumentTypeError(path, "%s: must be a whole number, not %r" % (path, value))
    if not low <= value <= high:
        raise ArgumentError(path, "%s: must be %d to %d (got %d)" % (path, low, high, value))
    return int(value)


def field_one_of(path: str, value: object, allowed: Sequence[int]) -> int:
    """A record's field: a whole number among the allowed ones."""
    number = field(path, value, min(allowed), max(allowed))
    if number not in allowed:
        raise ArgumentError(path, "%s: must be %s (got %d)" % (path, listing(allowed), number))
    return number


def field_color(path: str, value: object) -> Tuple[int, int, int]:
    """A record's colour: three whole numbers 0 to 255."""
    if not isinstance(value, (tuple, list)) or len(value) != 3:
        raise ArgumentError(path, "%s: must be three numbers 0 to 255 (red, green, blue), not %r"
                            % (path, value))
    red, green, blue = (field("%s[%d]" % (path, k), c, 0, 255) for k, c in enumerate(value))
    return (red, green, blue)


def refuse(path: str, reason: str) -> NoReturn:
    """Raises "PATH: REASON" for a record's field."""
    raise ArgumentError(path, "%s: %s" % (path, reason))


def count(path: str, items: Any, low: int, high: int, what: str) -> None:
    """A list of low to high items."""
    if not isinstance(items, (list, tuple)):
        refuse(path, "must be a list of %s" % what)
    if not low <= len(items) <= high:
        refuse(path, "%d %s; %s" % (len(items), what, "%d are needed" % low if low == high
                                    else "at most %d fit" % high))
