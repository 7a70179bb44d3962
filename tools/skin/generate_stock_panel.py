#!/usr/bin/env python3
"""Draws the stock panel's pictures: the three pieces of the news strip's frame
(main/markMsgLeft.bmp, markMsgMid.bmp, markMsgright.bmp), the search button that opens the
own-stock add box (Main/Btn_Search_*.bmp, with a magnifier) and the own-stock folder tabs
(Stock/TabPanel/Button_*.bmp).

    tools/skin/generate_stock_panel.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, rounded_button, write_bmp  # noqa: E402

STRIP_HEIGHT = 47
STRIP_TOP, STRIP_BOTTOM, STRIP_BORDER = (246, 250, 254), (222, 234, 246), (145, 186, 207)
SEARCH_WIDTH, SEARCH_HEIGHT = 84, 21
TAB_WIDTH, TAB_HEIGHT = 70, 23
# Folder tabs carry white text: blue faces, lighter under the pointer, darker when pushed.
TAB_STATES = {
    "Normal": ((96, 150, 214), (58, 110, 182)),
    "Hover": ((122, 174, 232), (76, 132, 204)),
    "Click": ((44, 92, 160), (30, 70, 134)),
}


def strip_piece(width, left_edge, right_edge):
    """A piece of the news strip's frame: a light gradient with the border on the given sides."""

    def pixel(x, y):
        if y in (0, STRIP_HEIGHT - 1) or (left_edge and x == 0) or (right_edge and x == width - 1):
            return STRIP_BORDER
        return mix(STRIP_TOP, STRIP_BOTTOM, y / (STRIP_HEIGHT - 1))

    return pixel


def search_button(state):
    """The push-button face of the state with a magnifier on its left."""
    top, bottom, border = BUTTON_STATES[state]
    face = rounded_button(SEARCH_WIDTH, SEARCH_HEIGHT, top, bottom, border)
    glass = (70, 100, 140)

    def pixel(x, y):
        dx, dy = x - 12, y - 9
        reach = (dx * dx + dy * dy) ** 0.5
        if 3.2 <= reach <= 4.6 or (x - y == 3 and 16 <= x <= 19):
            return glass
        return face(x, y)

    return pixel


def folder_tab(top, bottom):
    """A tab face with rounded upper corners and no border at its foot."""

    def pixel(x, y):
        if y < 2 and (x < 2 - y or x > TAB_WIDTH - 3 + y):
            return KEY
        if x in (0, TAB_WIDTH - 1) or y == 0:
            return mix(bottom, (0, 0, 0), 0.25)
        return mix(top, bottom, y / (TAB_HEIGHT - 1))

    return pixel


def generate(root):
    main = os.path.join(root, "main")
    write_bmp(os.path.join(main, "markMsgLeft.bmp"), 6, STRIP_HEIGHT, strip_piece(6, True, False))
    write_bmp(os.path.join(main, "markMsgMid.bmp"), 4, STRIP_HEIGHT, strip_piece(4, False, False))
    write_bmp(os.path.join(main, "markMsgright.bmp"), 6, STRIP_HEIGHT, strip_piece(6, False, True))
    for suffix, state in (("n", "n"), ("h", "h"), ("d", "d")):
        write_bmp(os.path.join(root, "Main", "Btn_Search_%s.bmp" % suffix), SEARCH_WIDTH, SEARCH_HEIGHT,
                  search_button(state))
    for name, (top, bottom) in TAB_STATES.items():
        write_bmp(os.path.join(root, "Stock", "TabPanel", "Button_%s.bmp" % name), TAB_WIDTH, TAB_HEIGHT,
                  folder_tab(top, bottom))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
