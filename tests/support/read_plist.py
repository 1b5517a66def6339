#!/usr/bin/python3
"""Reads property-list files (XML or binary) with Python's plistlib, another implementation of
the format, for the tests.

Usage: read_plist.py FILE...

Prints one line per file: the value in the form of tests/support/PlistlibReader.hpp, or
"error: " and the reason plistlib refused the file.
"""

import datetime
import math
import plistlib
import struct
import sys

REFERENCE = datetime.datetime(2001, 1, 1)


def form(value):
    # A UID is read as the integer it holds. bool before int: a bool is an int in Python.
    if isinstance(value, plistlib.UID):
        return str(value.data)
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return "nan" if math.isnan(value) else "r" + struct.pack(">d", value).hex()
    if isinstance(value, str):
        return "s" + value.encode("utf-8").hex()
    if isinstance(value, bytes):
        return "d" + value.hex()
    if isinstance(value, datetime.datetime):
        return "t%d" % round((value - REFERENCE).total_seconds())
    if isinstance(value, list):
        return "[" + ",".join(form(item) for item in value) + "]"
    if isinstance(value, dict):
        keys = sorted(value, key=lambda key: key.encode("utf-8"))
        return "{" + ",".join(key.encode("utf-8").hex() + "=" + form(value[key])
                              for key in keys) + "}"
    return "unknown " + type(value).__name__


def main(paths):
    for path in paths:
        try:
            with open(path, "rb") as f:
                line = form(plistlib.load(f))
        except Exception as error:  # any refusal is an answer
            line = "error: %s %s" % (type(error).__name__, str(error).replace("\n", " "))
        print(line)


if __name__ == "__main__":
    sys.setrecursionlimit(10000)
    main(sys.argv[1:])
