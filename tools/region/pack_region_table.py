#!/usr/bin/env python3
"""Packs the area table (code<TAB>name lines) into region.dat: a packed data array whose
elements are data objects {"n": dword code, "v": str name}.

Usage: pack_region_table.py regions.txt region.dat
"""
import struct
import sys

BVT_DWORD = 6
BVT_STR = 8
BVT_DATA = 11


def scramble(block: bytes) -> bytes:
    length = len(block)
    key = ((length & 0xFF) ^ ((length >> 8) & 0xFF)) ^ 0x3C
    return bytes(b ^ key for b in block)


def field(kind: int, name: str, value: bytes) -> bytes:
    encoded = scramble(name.encode("utf-16-le"))
    return struct.pack("<BH", kind, len(encoded)) + encoded + struct.pack("<I", len(value)) + value


def area(code: int, name: str) -> bytes:
    fields = field(BVT_DWORD, "n", struct.pack("<I", code))
    fields += field(BVT_STR, "v", scramble(name.encode("utf-16-le")))
    return b"JW\x01\x01" + struct.pack("<H", 2) + fields


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    areas = []
    with open(sys.argv[1], encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            code, _, name = line.partition("\t")
            if not code.isdigit() or len(code) != 6 or not name.strip():
                print(f"{sys.argv[1]}:{number}: expected a six-digit code, a tab and a name", file=sys.stderr)
                return 1
            areas.append((int(code), name.strip()))
    packed = b"TA\x01\x01" + struct.pack("<I", len(areas))
    for code, name in areas:
        element = area(code, name)
        packed += struct.pack("<BI", BVT_DATA, len(element)) + element
    with open(sys.argv[2], "wb") as target:
        target.write(packed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
