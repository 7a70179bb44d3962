#!/usr/bin/env python3
"""Draws the default skin's pictures of the question centre: the list header (background,
separator, hover and marked faces, sort arrows keyed with RGB(255, 0, 228)), the list's row
backgrounds, the four state marks, the centre's tab faces and the pager buttons.

    tools/skin/generate_questions.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mix, write_bmp, write_png  # noqa: E402

ARROW_KEY = (255, 0, 228)
HEAD_TOP = (246, 251, 254)
HEAD_BOTTOM = (214, 232, 245)
LINE_DARK = (160, 190, 214)
LINE_LIGHT = (255, 255, 255)
ARROW = (60, 100, 140)
ROW_EVEN = (255, 255, 255)
ROW_ODD = (239, 247, 252)
ROW_HOVER = (226, 241, 252)
ROW_SELECTED = (196, 224, 247)
ROW_LINE = (222, 234, 242)
TAB_LINE = (0x33, 0x96, 0xDB)
GLYPH = (50, 90, 130)
GLYPH_DISABLED = (170, 180, 190)


def vertical(top, bottom, height):
    return lambda x, y: mix(top, bottom, y / max(1, height - 1))


def header_arrow(up):
    """A triangle 7 wide and 4 high: point at the top when up."""

    def pixel(x, y):
        row = y if up else 3 - y
        return ARROW if abs(x - 3) <= row else ARROW_KEY

    return pixel


def row_face(colour):
    return lambda x, y: ROW_LINE if y == 45 else colour


def state_mark(width, height, colour, shape):
    """An envelope (unresolved), an open circle (read) or a check mark (answered)."""

    def pixel(x, y):
        clear = (0, 0, 0, 0)
        if shape == "envelope":
            edge = x in (0, width - 1) or y in (0, height - 1)
            flap = abs(x - (width - 1) / 2) * (height - 1) / ((width - 1) / 2) // 2 == y
            return colour + (255,) if edge or flap else (255, 255, 255, 255)
        if shape == "circle":
            cx, cy = (width - 1) / 2, (height - 1) / 2
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            return colour + (255,) if 3.5 <= d <= 5.5 else clear
        on_short = x <= 5 and abs(y - (6 + x)) <= 1
        on_long = x >= 5 and abs(y - (11 - (x - 5))) <= 1
        return colour + (255,) if on_short or on_long else clear

    return pixel


def tab_face(state):
    top, bottom = {"n": ((250, 252, 254), (226, 238, 248)), "h": ((255, 255, 255), (236, 246, 253)),
                   "d": ((255, 255, 255), (255, 255, 255))}[state]

    def pixel(x, y):
        if x in (0, 89) or y == 0:
            return TAB_LINE
        if state != "d" and y == 19:
            return TAB_LINE
        return mix(top, bottom, y / 19)

    return pixel


def pager_button(glyph, state):
    face = {"n": (240, 247, 252), "h": (226, 241, 252), "d": (196, 224, 247), "disab": (242, 244, 246)}[state]
    colour = GLYPH_DISABLED if state == "disab" else GLYPH

    def pixel(x, y):
        if x in (0, 20) or y in (0, 19):
            return (170, 196, 218)
        dy = abs(y - 9.5)
        if glyph in ("head", "end") and x == (6 if glyph == "head" else 14) and dy <= 4:
            return colour
        if glyph in ("head", "forward"):
            tip = 7 if glyph == "head" else 7
            if tip <= x <= tip + 5 and dy <= (x - tip) * 0.8:
                return colour
        else:
            tip = 13
            if tip - 5 <= x <= tip and dy <= (tip - x) * 0.8:
                return colour
        return face

    return pixel


def generate(root):
    main = os.path.join(root, "main")
    write_bmp(os.path.join(main, "ListHead.bmp"), 4, 23, vertical(HEAD_TOP, HEAD_BOTTOM, 23))
    write_bmp(os.path.join(main, "ListHead_line.bmp"), 2, 21, lambda x, y: LINE_DARK if x == 0 else LINE_LIGHT)
    write_bmp(os.path.join(main, "ListHead_Hover.bmp"), 4, 21, vertical((255, 255, 255), (230, 243, 252), 21))
    write_bmp(os.path.join(main, "ListHead_Sel.bmp"), 4, 21, vertical((206, 228, 246), (186, 214, 240), 21))
    write_bmp(os.path.join(main, "arrup.bmp"), 7, 4, header_arrow(True))
    write_bmp(os.path.join(main, "arrdown.bmp"), 7, 4, header_arrow(False))
    for name, colour in (("Lnbk1.bmp", ROW_EVEN), ("Lnbk2.bmp", ROW_ODD), ("LnbkHour.bmp", ROW_HOVER),
                         ("LnbkSel.bmp", ROW_SELECTED)):
        write_bmp(os.path.join(main, name), 4, 46, row_face(colour))
    write_png(os.path.join(main, "State1.png"), 14, 12, state_mark(14, 12, (70, 140, 200), "circle"))
    write_png(os.path.join(main, "State2.png"), 14, 11, state_mark(14, 11, (110, 130, 150), "envelope"))
    write_png(os.path.join(main, "State3.png"), 16, 12, state_mark(16, 12, (40, 160, 60), "check"))
    write_png(os.path.join(main, "State4.png"), 14, 11, state_mark(14, 11, (220, 40, 40), "envelope"))

    upper = os.path.join(root, "Main")
    for state in ("n", "h", "d"):
        write_bmp(os.path.join(upper, "quest_tab_%s.bmp" % state), 90, 20, tab_face(state))
    write_bmp(os.path.join(upper, "quest_tab_bk.bmp"), 4, 20, lambda x, y: TAB_LINE if y == 19 else (255, 255, 255))
    for glyph in ("head", "forward", "back", "end"):
        for state in ("n", "h", "d", "disab"):
            write_bmp(os.path.join(upper, "page%s_%s.bmp" % (glyph, state)), 21, 20, pager_button(glyph, state))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
