#!/usr/bin/env python3
"""Draws the 96 system faces of the chat views: small animated GIFs, Face/<index>.gif.

Each face is 24 x 24 with a transparent palette entry; mouth, eyes and an extra mark vary with
the index. Faces have two or three frames, and the frame delays (hundredths of a second)
include 0 and 5, which the views show for 100 ms, so the pictures exercise that rule.

    tools/skin/generate_faces.py [output folder]   (default: skin/default beside this tree)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate_login import lzw, sub_blocks  # noqa: E402

FACE_SIZE = 24
FACE_COUNT = 96
PALETTE = [(255, 255, 255), (255, 214, 72), (240, 176, 40), (140, 84, 20), (60, 36, 16), (220, 60, 50),
           (90, 160, 230), (255, 255, 255)]
CLEAR, FACE, SHADE, OUTLINE, INK, RED, BLUE, WHITE = range(8)
# Frames of a face: (eyes closed, delay in hundredths of a second).
FRAMES = (
    ((False, 20), (True, 5)),
    ((False, 20), (True, 0), (False, 5)),
)


def face_frame(index, blink):
    """Palette indexes of face `index`, eyes open or closed."""
    mouth, eyes, extra = index % 6, (index // 6) % 4, (index // 24) % 4
    centre = (FACE_SIZE - 1) / 2
    pixels = bytearray(FACE_SIZE * FACE_SIZE)
    for y in range(FACE_SIZE):
        for x in range(FACE_SIZE):
            d2 = (x - centre) ** 2 + (y - centre) ** 2
            if d2 > 11.5 ** 2:
                continue
            pixels[y * FACE_SIZE + x] = OUTLINE if d2 > 10.5 ** 2 else (SHADE if y > 16 and d2 > 8 ** 2 else FACE)

    def put(x, y, colour):
        if 0 <= x < FACE_SIZE and 0 <= y < FACE_SIZE:
            pixels[y * FACE_SIZE + x] = colour

    for ex in (8, 15):
        if blink or eyes == 1:
            for dx in (-1, 0, 1):
                put(ex + dx, 9, INK)
        else:
            size = 2 if eyes >= 2 else 1
            for dy in range(-size + 1, size + 1):
                for dx in range(-size + 1, size):
                    put(ex + dx, 8 + dy, WHITE if eyes == 3 and (dx, dy) == (0, 0) else INK)
    if mouth == 0:
        for x in range(8, 16):
            put(x, 15 if x in (8, 15) else 16, INK)
    elif mouth == 1:
        for x in range(8, 16):
            put(x, 15, INK)
            put(x, 16, RED if 9 <= x <= 14 else INK)
    elif mouth == 2:
        for x in range(9, 15):
            put(x, 16, INK)
    elif mouth == 3:
        for x in range(8, 16):
            put(x, 17 if x in (8, 15) else 16, INK)
    elif mouth == 4:
        for x, y in ((11, 15), (12, 15), (10, 16), (13, 16), (11, 17), (12, 17)):
            put(x, y, INK)
    else:
        for x in range(8, 16):
            put(x, 15, INK)
        for x, y in ((11, 16), (12, 16), (11, 17), (12, 17)):
            put(x, y, RED)
    if extra == 1:
        for x, y in ((5, 12), (6, 12), (17, 12), (18, 12)):
            put(x, y, RED)
    elif extra == 2:
        for y in range(11, 15):
            put(6, y, BLUE)
    elif extra == 3:
        for x, y in ((6, 5), (7, 4), (8, 4), (15, 4), (16, 4), (17, 5)):
            put(x, y, INK)
    return bytes(pixels)


def write_face(path, index):
    data = b"GIF89a" + struct.pack("<HHBBB", FACE_SIZE, FACE_SIZE, 0xF2, 0, 0)
    data += b"".join(bytes(colour) for colour in PALETTE)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for blink, delay in FRAMES[index % len(FRAMES)]:
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay, CLEAR, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, FACE_SIZE, FACE_SIZE, 0) + bytes((3,))
        data += sub_blocks(lzw(face_frame(index, blink), 3))
    data += b"\x3B"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def generate(root):
    for index in range(FACE_COUNT):
        write_face(os.path.join(root, "Face", "%d.gif" % index), index)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
