#!/usr/bin/env python3
"""Draws the default skin's dialog pictures: the nine-part frame, the caption buttons, the
corner masks, the caption flag, the window icon and the find window's tabs, with the names and
sizes the dialog bases expect. Uses the drawing helpers of generate.py; run after it, into the
same folder.

    tools/skin/generate_dialogs.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_png  # noqa: E402
from glyphs import centred_glyph, write_ico  # noqa: E402

CAPTION_TOP = (74, 134, 214)
CAPTION_BOTTOM = (46, 100, 184)
BORDER = (36, 78, 150)
EDGE = (108, 160, 226)
FACE = (240, 250, 252)
CAPTION_HEIGHT = 28
SIDE = 3
CORNER = 6


def frame_pixel(width, height, x, y):
    """The frame as one picture; each piece is a window onto it."""
    if x == 0 or y == 0 or x == width - 1 or y == height - 1:
        return BORDER
    if y < CAPTION_HEIGHT:
        return mix(CAPTION_TOP, CAPTION_BOTTOM, y / (CAPTION_HEIGHT - 1))
    if x < SIDE or x >= width - SIDE or y >= height - SIDE:
        return EDGE
    if y == CAPTION_HEIGHT:
        return (200, 220, 240)
    return FACE


def write_frame(folder):
    # A virtual frame of 40 x 60 pixels cut into the nine pieces.
    w, h = 40, 60
    pieces = {
        "BackgroundLT.bmp": (0, 0, CORNER, CAPTION_HEIGHT),
        "BackgroundT.bmp": (CORNER, 0, 1, CAPTION_HEIGHT),
        "BackgroundRT.bmp": (w - CORNER, 0, CORNER, CAPTION_HEIGHT),
        "BackgroundL.bmp": (0, CAPTION_HEIGHT, SIDE, 1),
        "BackgroundR.bmp": (w - SIDE, CAPTION_HEIGHT, SIDE, 1),
        "BackgroundB.bmp": (CORNER, h - SIDE, 1, SIDE),
        "BackgroundLB.bmp": (0, h - SIDE, CORNER, SIDE),
        "BackgroundRB.bmp": (w - CORNER, h - SIDE, CORNER, SIDE),
        "BackgroundC.bmp": (SIDE, CAPTION_HEIGHT + 1, 1, 1),
    }
    for name, (px, py, pw, ph) in pieces.items():
        write_bmp(os.path.join(folder, name), pw, ph,
                  lambda x, y, px=px, py=py: frame_pixel(w, h, px + x, py + y))
    # The middle picture under the caption (signed-out look): a soft gradient.
    write_bmp(os.path.join(folder, "BackgroundM.bmp"), 4, 64,
              lambda x, y: mix((214, 232, 250), FACE, y / 63))


def glyph_button(width, height, background, glyph):
    """A caption button: a background (None for the key colour) and a white glyph. On the key
    the glyph has a dark edge, so it reads on the light captions of the chat and group windows
    as on the dialogs' dark one."""

    def inked(x, y):
        return glyph(x - width // 2, y - height // 2)

    def pixel(x, y):
        if inked(x, y):
            return (255, 255, 255)
        if background:
            return background
        edged = any(inked(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        return BORDER if edged else KEY

    return pixel


def minimize_glyph(x, y):
    return y == 3 and -4 <= x <= 4


def maximize_glyph(x, y):
    return (-4 <= x <= 4 and y in (-4, -3, 4)) or (x in (-4, 4) and -4 <= y <= 4)


def restore_glyph(x, y):
    back = (-2 <= x <= 5 and y == -5) or (x == 5 and -5 <= y <= 2)
    front = (-5 <= x <= 2 and y in (-2, 5)) or (x in (-5, 2) and -2 <= y <= 5)
    return back or front


def close_glyph(x, y):
    return -4 <= x <= 4 and (x == y or x == -y or x == y + 1 or x + 1 == -y)


def write_caption_buttons(folder):
    hover = (96, 156, 232)
    down = (30, 70, 140)
    states = [("Normal", None), ("Hover", hover), ("Down", down)]
    for suffix, background in states:
        write_bmp(os.path.join(folder, "Minimize%s.bmp" % suffix), 32, 20,
                  glyph_button(32, 20, background, minimize_glyph))
        write_bmp(os.path.join(folder, "MaxMize%s.bmp" % suffix), 32, 20,
                  glyph_button(32, 20, background, maximize_glyph))
    # The restore pictures keep the names the dialog base asks for.
    for name, background in [("SmallMizeNormal.bmp", None), ("SamllMizeHover.bmp", hover),
                             ("SmallMizeDown.bmp", down)]:
        write_bmp(os.path.join(folder, name), 32, 20, glyph_button(32, 20, background, restore_glyph))
    for name, background in [("CloseNormal.bmp", None), ("CloseHover.bmp", (224, 67, 67)),
                             ("Closedown.bmp", (170, 30, 30))]:
        write_bmp(os.path.join(folder, name), 45, 20, glyph_button(45, 20, background, close_glyph))


def write_corner_masks(folder):
    """3 x 3 corners: the key colour marks the pixels cut from the window."""
    cut = {"left_top.bmp": {(0, 0), (1, 0), (0, 1)},
           "right_top.bmp": {(2, 0), (1, 0), (2, 1)},
           "left_bottom.bmp": {(0, 2), (1, 2), (0, 1)},
           "right_bottom.bmp": {(2, 2), (1, 2), (2, 1)}}
    for name, pixels in cut.items():
        write_bmp(os.path.join(folder, name), 3, 3, lambda x, y, p=pixels: KEY if (x, y) in p else BORDER)


def flag_pixel(x, y):
    """The caption mark: a small white-edged blue pennant on transparency."""
    if x < 2 or x > 19 or y < 2 or y > 15:
        return (0, 0, 0, 0)
    if x < 4:
        return (230, 230, 230, 255)
    if y - 2 <= (x - 4) * 13 // 15 and y - 2 <= 13 - (x - 4) * 13 // 15:
        return (250, 196, 40, 255)
    return (0, 0, 0, 0)


def logo(size):
    """The product mark: a rounded blue square with a white chart line; (r, g, b, a) pixels."""

    def unit(n):  # n thirty-seconds of the size
        return n * size // 32

    def pixel(x, y):
        r = unit(5)
        cx = min(max(x, r), size - 1 - r)
        cy = min(max(y, r), size - 1 - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return (0, 0, 0, 0)
        line = size - unit(8) - (x * 2 // 3) + (unit(4) if unit(12) <= x < unit(20) else 0)
        if abs(y - line) <= max(1, unit(1)) and unit(5) <= x <= size - 1 - unit(5):
            return (255, 255, 255, 255)
        return mix(CAPTION_TOP, CAPTION_BOTTOM, y / (size - 1)) + (255,)

    return pixel


def write_icon(path, size=32):
    write_ico(path, size, logo(size))


TAB_WIDTH, TAB_HEIGHT = 89, 26
TAB_LINE = (96, 150, 196)
TAB_BACK = (236, 244, 252)


def write_find_tabs(root):
    """The find window's tab pictures (normal, hover, selected), the strip behind them and the
    image list of its two tabs' marks, a person then a group, on the magenta key: one row of
    the two for normal tabs, one for the hovered tab and one for the selected tab."""
    for index, state in ((1, "n"), (2, "h"), (3, "d")):
        top, bottom, _ = BUTTON_STATES[state]
        write_bmp(os.path.join(root, "public", "tab", "tab%d.bmp" % index), TAB_WIDTH, TAB_HEIGHT,
                  lambda x, y, t=top, b=bottom: TAB_LINE if y == 0 or x in (0, TAB_WIDTH - 1)
                  else mix(t, b, y / (TAB_HEIGHT - 1)))
    write_bmp(os.path.join(root, "public", "tab", "tabbk.bmp"), 4, TAB_HEIGHT,
              lambda x, y: TAB_LINE if y == TAB_HEIGHT - 1 else TAB_BACK)
    marks = [centred_glyph(name, TAB_WIDTH, TAB_HEIGHT) for name in ("person", "group")]
    colours = [(46, 100, 184), (28, 116, 208), (20, 70, 150)]  # normal, hovered, selected

    def mark(x, y):
        cell = x // TAB_WIDTH
        return colours[cell // 2] if marks[cell % 2](x % TAB_WIDTH, y) == "#" else KEY

    write_bmp(os.path.join(root, "main", "search_bk.bmp"), 6 * TAB_WIDTH, TAB_HEIGHT, mark)


def generate(root):
    write_find_tabs(root)
    folder = os.path.join(root, "dialog")
    write_frame(folder)
    write_caption_buttons(folder)
    write_corner_masks(folder)
    write_png(os.path.join(root, "main", "flag.png"), 22, 18, flag_pixel)
    write_icon(os.path.join(root, "MAIN", "g_icon.ico"))
    # The abuse report dialog's prompt band above its form.
    write_bmp(os.path.join(root, "Chat", "report_prompt.bmp"), 496, 59,
              lambda x, y: (222, 190, 120) if y in (0, 58) or x in (0, 495) else mix((255, 250, 232), (252, 240, 205), y / 58))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
