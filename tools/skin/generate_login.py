#!/usr/bin/env python3
"""Draws the default skin's login pictures: the login window's background (its size is the
window's size), the account and password fields, the login and status buttons, the caption
buttons, the status icons, the saved-account delete mark and the signing-in animation.
Names, folders (with the letter case the dialog asks for) and sizes are the ones the login
dialog uses. Uses the helpers of generate.py, generate_dialogs.py and glyphs.py.

    tools/skin/generate_login.py [output folder]   (default: skin/default beside this tree)
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_bmp_rle8  # noqa: E402
from generate_dialogs import (BORDER, CAPTION_BOTTOM, CAPTION_TOP, close_glyph, glyph_button, logo,  # noqa: E402
                              minimize_glyph)
from generate_main import BAND_LINE, HEADER_TOP, STATE_INK  # noqa: E402
from generate_panels import BITMAP_KEY, write_status_marks  # noqa: E402
from glyphs import centred_glyph, coverage, rounded_face  # noqa: E402

WIDTH, HEIGHT = 280, 440
BANNER = 180  # the account label starts at y = 190
LOGIN_FACE = {"n": ((120, 176, 236), (46, 100, 184)), "h": ((146, 196, 246), (66, 124, 206)),
              "d": ((46, 100, 184), (36, 78, 150))}


def login_background(x, y):
    """The caption-coloured banner with the product mark, white below, a one-pixel border."""
    if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
        return BORDER
    if y >= BANNER:
        return (255, 255, 255)
    back = mix(CAPTION_TOP, HEADER_TOP, y / (BANNER - 1))
    size = 64
    left, top = (WIDTH - size) // 2, 64
    if left <= x < left + size and top <= y < top + size:
        r, g, b, a = logo(size)(x - left, y - top)
        return mix(back, (r, g, b), a / 255)
    return back


def field(width, height, border):
    """A white field with a rounded border; its corners are the white of the window around
    it, since the field pictures are drawn without a colour key."""
    face = rounded_face(width, height, (255, 255, 255), (255, 255, 255), border, 2)
    return lambda x, y: face(x, y) or (255, 255, 255)


def login_button(state):
    """109 x 36: a strong blue button with a white arrow."""
    top, bottom = LOGIN_FACE[state]
    face = rounded_face(109, 36, top, bottom, BORDER, 4)
    mark = centred_glyph("arrow", 109, 36, scale=2)

    def pixel(x, y):
        colour = face(x, y)
        if colour is None:
            return KEY
        return (255, 255, 255) if mark(x, y) == "#" else colour

    return pixel


def status_drop(state):
    """15 x 12: the drop-down mark beside the status icon."""
    face = rounded_face(15, 12, *BUTTON_STATES[state], 2)
    mark = centred_glyph("drop", 15, 12)

    def pixel(x, y):
        if mark(x, y) == "#":
            return STATE_INK[state]
        colour = face(x, y) if state == "d" else None
        return colour or KEY

    return pixel


def delete_mark(x, y):
    """9 x 9: the saved-account delete cross, see-through around it."""
    return (120, 128, 140) if centred_glyph("cross", 9, 9)(x, y) == "#" else BITMAP_KEY


def write_pictures(root):
    write_bmp_rle8(os.path.join(root, "login", "login_bk.bmp"), WIDTH, HEIGHT, login_background)
    folder = os.path.join(root, "Login")
    for state, border in (("n", BAND_LINE), ("h", STATE_INK["h"])):
        write_bmp(os.path.join(folder, "FramBk_%s.bmp" % state), 220, 20, field(220, 20, border))
        write_bmp(os.path.join(folder, "FramBkEdit_%s.bmp" % state), 220, 14, field(220, 14, border))
    for state in "nhd":
        write_bmp(os.path.join(folder, "login_btn_%s.bmp" % state), 109, 36, login_button(state))
    for state in "nd":
        write_bmp(os.path.join(folder, "status_drop_%s.bmp" % state), 15, 12, status_drop(state))
    hover, down = (96, 156, 232), (30, 70, 140)
    for name, background in (("LoginCloseNormal", None), ("LoginCloseHover", (224, 67, 67)),
                             ("LoginClosedown", (170, 30, 30))):
        write_bmp(os.path.join(folder, name + ".bmp"), 45, 20, glyph_button(45, 20, background, close_glyph))
    for name, background in (("LoginMiniNormal", None), ("LoginMiniHover", hover), ("LoginMiniDown", down)):
        write_bmp(os.path.join(folder, name + ".bmp"), 33, 20, glyph_button(33, 20, background, minimize_glyph))
    write_status_marks(os.path.join(root, "status"), 11, ("online", "busy", "away", "invisible"))
    write_bmp(os.path.join(root, "bluebar", "close.bmp"), 9, 9, delete_mark)
    # Kept by the login dialog beside its pattern brushes.
    write_bmp(os.path.join(root, "main", "loginback.bmp"), 4, 64, lambda x, y: mix(HEADER_TOP, (255, 255, 255), y / 63))
    write_gif(os.path.join(folder, "logining.gif"), 148, 108, spinner_frames(148, 108), 100)


# --- The signing-in animation --------------------------------------------------------------
PALETTE = [(255, 255, 255), mix(CAPTION_TOP, (255, 255, 255), 0.75), mix(CAPTION_TOP, (255, 255, 255), 0.5),
           mix(CAPTION_TOP, (255, 255, 255), 0.25), CAPTION_TOP, CAPTION_BOTTOM, (36, 78, 150), (36, 78, 150)]
DOTS = 8


def spinner_frames(width, height):
    """Eight frames of a ring of dots whose dark head goes round clockwise; palette indexes."""
    cx, cy, ring, dot = width / 2, height / 2, 18, 4.5
    frames = []
    for step in range(DOTS):
        shades = {}
        for i in range(DOTS):
            age = (step - i) % DOTS
            shades[i] = max(1, 6 - age)
        pixels = bytearray(width * height)
        for i in range(DOTS):
            angle = 2 * math.pi * i / DOTS - math.pi / 2
            dx, dy = cx + ring * math.cos(angle), cy + ring * math.sin(angle)
            for y in range(int(dy - dot - 1), int(dy + dot + 2)):
                for x in range(int(dx - dot - 1), int(dx + dot + 2)):
                    if coverage(x, y, dx, dy, dot, 2) >= 0.5:
                        pixels[y * width + x] = shades[i]
        frames.append(bytes(pixels))
    return frames


def lzw(indexes, min_code_size):
    """GIF's variable-length LZW code stream of `indexes`, packed least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    count = 0

    def emit(code, size):
        nonlocal bits, count
        bits |= code << count
        count += size
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    def reset():
        return {bytes((i,)): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    word = b""
    for value in indexes:
        grown = word + bytes((value,))
        if grown in table:
            word = grown
            continue
        emit(table[word], size)
        if next_code == 4096:
            emit(clear, size)
            table, next_code, size = reset()
        else:
            table[grown] = next_code
            if next_code == 1 << size:
                size += 1
            next_code += 1
        word = bytes((value,))
    if word:
        emit(table[word], size)
    emit(end, size)
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    return b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def write_gif(path, width, height, frames, delay_ms):
    """A looping GIF89a of full-size frames sharing the global palette."""
    palette = b"".join(bytes(c) for c in PALETTE)
    data = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF2, 0, 0) + palette
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, delay_ms // 10, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((3,)) + sub_blocks(lzw(frame, 3))
    data += b"\x3B"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def generate(root):
    write_pictures(root)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
