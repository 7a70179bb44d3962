#!/usr/bin/env python3
"""Draws the program's numbered resource pictures ("Resource/<number>.bmp" or ".ico" of the
skin): the system-message mark of the message manager (6188), the veil over an own-stock list
whose quotes are not coming in (6102), the stock card's tab strips with tab 0, 1 or 2 chosen
(6208, 6209, 6212) and its rise and fall arrows (6214, 6215), and the background of the
own-stock status strip (6248). Uses the helpers of generate.py and glyphs.py.

    tools/skin/generate_resources.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import KEY, mix, write_bmp, write_bmp_rle8  # noqa: E402
from glyphs import centred_glyph, coverage, write_ico  # noqa: E402

SYSTEM_MARK = (46, 100, 184)
VEIL = ((196, 204, 216), (222, 228, 236))
TAB_BACK = (214, 222, 236)
TAB_CHOSEN = (0, 99, 210)
TAB_INK = (90, 110, 130)
TAB_GLYPHS = ("trend", "candles", "info")  # intraday, day K-line, quote details
TAB_WIDTH, TAB_HEIGHT = 34, 34
RISE, FALL = (223, 0, 0), (0, 151, 39)
STRIP_TOP, STRIP_BOTTOM, STRIP_EDGE = (255, 251, 214), (250, 238, 176), (226, 200, 120)


def system_mark(x, y):
    """16 x 16: a blue disc with a white "i"."""
    inside = coverage(x, y, 8, 8, 8)
    if not inside:
        return (0, 0, 0, 0)
    ink = (255, 255, 255) if centred_glyph("info", 16, 16)(x, y) == "#" else SYSTEM_MARK
    return ink + (round(255 * inside),)


def veil(x, y):
    """45 x 45: diagonal hatching, blended over the list."""
    return VEIL[0] if (x + y) % 6 < 3 else VEIL[1]


def tab_strip(chosen):
    """The three 34 x 34 tabs side by side, tab `chosen` lit."""
    marks = [centred_glyph(name, TAB_WIDTH, TAB_HEIGHT, scale=2) for name in TAB_GLYPHS]

    def pixel(x, y):
        tab = x // TAB_WIDTH
        lit = tab == chosen
        if x % TAB_WIDTH in (0, TAB_WIDTH - 1) or y in (0, TAB_HEIGHT - 1):
            return mix(TAB_CHOSEN, TAB_BACK, 0.5)
        if marks[tab](x % TAB_WIDTH, y) == "#":
            return (255, 255, 255) if lit else TAB_INK
        return TAB_CHOSEN if lit else TAB_BACK

    return pixel


def arrow(up, colour):
    """12 x 16: a triangle over a stem, the key colour around it."""
    def pixel(x, y):
        row = y if up else 15 - y
        if row < 8:
            return colour if abs(x - 5.5) <= row * 0.75 + 0.5 else KEY
        return colour if 4 <= x <= 7 else KEY

    return pixel


def status_strip(x, y):
    """30 x 16: a pale yellow band with a darker edge."""
    if x in (0, 29) or y in (0, 15):
        return STRIP_EDGE
    return mix(STRIP_TOP, STRIP_BOTTOM, y / 15)


def generate(root):
    folder = os.path.join(root, "Resource")
    write_ico(os.path.join(folder, "6188.ico"), 16, system_mark)
    write_bmp_rle8(os.path.join(folder, "6102.bmp"), 45, 45, veil)
    for number, chosen in ((6208, 0), (6209, 1), (6212, 2)):
        write_bmp_rle8(os.path.join(folder, "%d.bmp" % number), 3 * TAB_WIDTH, TAB_HEIGHT, tab_strip(chosen))
    write_bmp(os.path.join(folder, "6214.bmp"), 12, 16, arrow(True, RISE))
    write_bmp(os.path.join(folder, "6215.bmp"), 12, 16, arrow(False, FALL))
    write_bmp(os.path.join(folder, "6248.bmp"), 30, 16, status_strip)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
