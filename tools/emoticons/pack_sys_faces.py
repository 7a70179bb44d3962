#!/usr/bin/env python3
"""Packs the list of system faces into emotionex.db: one packed data object
{"arraySysFace": [face records], "dwSysFaceCount": dword}. Face n is the skin picture
Face/<n>.gif; its shortcut is "/f" and two digits, so no shortcut ends another.

Usage: pack_sys_faces.py emotionex.db
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "region"))
from pack_region_table import BVT_DATA, BVT_DWORD, BVT_STR, field, scramble  # noqa: E402

BVT_INT = 7
BVT_ARRAY = 12
FACE_COUNT = 96
FACE_TYPE_SYSTEM = 1


def text(kind_name: str, value: str) -> bytes:
    return field(BVT_STR, kind_name, scramble(value.encode("utf-16-le")))


def data_object(fields: list) -> bytes:
    return b"JW\x01\x01" + struct.pack("<H", len(fields)) + b"".join(fields)


def face(index: int) -> bytes:
    return data_object([
        text("strFaceId", str(index)),
        text("strShortCut", "/f%02d" % index),
        field(BVT_INT, "nFaceType", struct.pack("<i", FACE_TYPE_SYSTEM)),
        text("strFaceName", ""),
        text("strExtendName", ".gif"),
    ])


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faces = b"TA\x01\x01" + struct.pack("<I", FACE_COUNT)
    for index in range(FACE_COUNT):
        record = face(index)
        faces += struct.pack("<BI", BVT_DATA, len(record)) + record
    store = data_object([
        field(BVT_ARRAY, "arraySysFace", faces),
        field(BVT_DWORD, "dwSysFaceCount", struct.pack("<I", FACE_COUNT)),
    ])
    with open(sys.argv[1], "wb") as target:
        target.write(store)
    return 0


if __name__ == "__main__":
    sys.exit(main())
