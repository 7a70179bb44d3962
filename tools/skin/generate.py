#!/usr/bin/env python3
"""Draws the default skin: small pictures with the names and layouts the controls expect.

Writes 24-bit BMP files (and PNG where a picture needs alpha) with the standard library
only. Magenta (255, 0, 255) marks pixels the controls leave transparent.

    tools/skin/generate.py [output folder]   (default: skin/default beside this tree)
"""
import math
import os
import struct
import subprocess
import sys
import zlib

KEY = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); rows are stored bottom-up, padded to 4 bytes."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_bmp_rle8(path, width, height, pixel):
    """Like write_bmp, for big pictures of few colours: an 8-bit palette BMP with run-length
    compressed rows (at most 256 colours)."""
    palette = {}
    rows = []
    for y in range(height - 1, -1, -1):
        rows.append([palette.setdefault(pixel(x, y), len(palette)) for x in range(width)])
    if len(palette) > 256:
        raise ValueError("%s: %d colours, at most 256 fit" % (path, len(palette)))
    data = bytearray()
    for row in rows:
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 255 and row[x + run] == row[x]:
                run += 1
            data += bytes((run, row[x]))
            x += run
        data += b"\0\0"
    data[-1] = 1  # the last row's end marks the end of the picture
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 54 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, len(palette), 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + colours + data)


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def _zigzag():
    """(row, column) of the 64 coefficients in zigzag order."""
    return sorted(((r, c) for r in range(8) for c in range(8)),
                  key=lambda rc: (rc[0] + rc[1], rc[0] if (rc[0] + rc[1]) % 2 else -rc[0]))


# Cosines of the 8-point DCT scaled by 2**12, rounded once so the coefficients are integers.
_COS = [[round(4096 * math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1))
         for x in range(8)] for u in range(8)]
_JPEG_STEP = 4  # one quantiser for every coefficient: a fine, flat table


def _size(value):
    return abs(value).bit_length()


def write_jpg(path, width, height, pixel):
    """A baseline JPEG made by libjpeg's cjpeg from the pixels; pixel(x, y) -> (r, g, b)."""
    ppm = bytearray(b"P6 %d %d 255\n" % (width, height))
    for y in range(height):
        for x in range(width):
            ppm += bytes(pixel(x, y))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        subprocess.run(["cjpeg", "-quality", "92", "-baseline", "-optimize"], input=bytes(ppm), stdout=out,
                       check=True)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def rounded_button(width, height, top, bottom, border, radius=2):
    """A vertical gradient face with a one-pixel border and key-coloured corners."""

    def pixel(x, y):
        cut = radius - 1
        if (x < cut or x >= width - cut) and (y < cut or y >= height - cut):
            return KEY
        if x in (0, width - 1) or y in (0, height - 1):
            return border
        return mix(top, bottom, y / max(height - 1, 1))

    return pixel


# Push-button states: normal, hover, pressed, disabled (60 × 22; three-slice inner buttons 60 × 24).
BUTTON_STATES = {
    "n": ((252, 252, 252), (226, 232, 240), (120, 138, 160)),
    "h": ((255, 255, 255), (214, 232, 252), (76, 138, 210)),
    "d": ((206, 222, 240), (236, 242, 250), (60, 110, 180)),
    "u": ((244, 244, 244), (236, 236, 236), (190, 190, 190)),
}


def generate(root):
    for state, (top, bottom, border) in BUTTON_STATES.items():
        write_bmp(os.path.join(root, "public", "button", "btn-%s.bmp" % state), 60, 22,
                  rounded_button(60, 22, top, bottom, border))
        write_bmp(os.path.join(root, "public", "button", "btnin-%s.bmp" % state), 60, 24,
                  rounded_button(60, 24, top, bottom, border, radius=3))


# --- Scroll-bar skin and combo-box buttons -----------------------------------------------
# "public/scrollbar/sbskin.bmp" holds every scroll-bar part at the places of the slice tables
# (arrows, tracks, thumb pieces, size box); "public/combobox/combo-{n,h,d}.bmp" are the 20 × 20
# drop-down buttons, RGB(255, 0, 228) marking their transparent corners.

BITMAP_KEY = (255, 0, 228)
SCROLL_STATES = (  # normal, hot, pressed: face, border, arrow
    ((226, 234, 244), (150, 170, 196), (70, 90, 120)),
    ((206, 226, 250), (90, 140, 210), (40, 80, 150)),
    ((170, 198, 232), (60, 110, 180), (20, 50, 110)),
)
# The thumb is flat, one colour per state: the slice tables take the vertical body and the
# horizontal end pieces from overlapping places (x 0 to 13 and x 2 to 3 of rows 80 to 95),
# so no frame drawn into one piece can stay out of the other.
THUMB_STATES = ((188, 200, 218), (150, 176, 214), (112, 146, 196))
TRACK = (238, 241, 245)


def arrow_pixel(x, y, size, direction, state):
    """One arrow button: a bordered face with a small triangle pointing `direction`."""
    face, border, ink = SCROLL_STATES[state]
    if x in (0, size - 1) or y in (0, size - 1):
        return border
    c = size // 2
    along, across = {"up": (y, x), "down": (size - 1 - y, x), "left": (x, y), "right": (size - 1 - x, y)}[direction]
    depth = along - (c - 2)
    if 0 <= depth <= 3 and abs(across - c) <= depth:
        return ink
    return face


def scrollbar_pixel(x, y):
    if y < 28:  # vertical arrows, 14 × 14: up then down
        return arrow_pixel(x % 14, y % 14, 14, "up" if y < 14 else "down", min(x // 14, 2))
    if y < 64 and y >= 32:  # horizontal arrows, 16 × 16: left then right
        return arrow_pixel(x % 16, (y - 32) % 16, 16, "left" if y < 48 else "right", min(x // 16, 2))
    if 56 <= y < 136:  # vertical thumb pieces (14 wide per state), horizontal ends (16 wide)
        vertical = THUMB_STATES[min(x // 14, 2)]
        if 80 <= y < 96 and x % 16 in (2, 3) and x // 16 != 0:
            return THUMB_STATES[min(x // 16, 2)]
        if 112 <= y < 128:  # horizontal right ends: x 15-16 normal, 31-32 hot
            return THUMB_STATES[min(max(x - 15, 0) // 16, 2)]
        return vertical
    if 136 <= y < 144:  # vertical track
        return TRACK
    if 144 <= y < 160:  # horizontal thumb body and grip (16 wide per state)
        face = THUMB_STATES[min(x // 16, 2)]
        if 7 <= x % 16 < 12 and x % 2 == 1 and 149 <= y < 155:
            return mix(face, (255, 255, 255), 0.5)
        return face
    if 176 <= y < 192:  # horizontal track
        return TRACK
    if 192 <= y < 206 and x < 14:  # size box
        return TRACK if (x + y) % 4 else SCROLL_STATES[0][1]
    return TRACK


def combo_button(state):
    face, border, ink = SCROLL_STATES[state]

    def pixel(x, y):
        if (x, y) in ((0, 0), (19, 0), (0, 19), (19, 19)):
            return BITMAP_KEY
        if x in (0, 19) or y in (0, 19):
            return border
        if 8 <= y <= 11 and abs(x - 9.5) <= 11 - y + 0.5:
            return ink
        return face

    return pixel


def generate_controls(root):
    write_bmp(os.path.join(root, "public", "scrollbar", "sbskin.bmp"), 48, 206, scrollbar_pixel)
    for state, name in enumerate(("n", "h", "d")):
        write_bmp(os.path.join(root, "public", "combobox", "combo-%s.bmp" % name), 20, 20, combo_button(state))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))
    generate_controls(os.path.normpath(root))


if __name__ == "__main__":
    main()
