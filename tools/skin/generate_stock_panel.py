#!/usr/bin/env python3
"""Draws the stock panel's pictures: the three pieces of the news strip's frame
(main/markMsgLeft.bmp, markMsgMid.bmp, markMsgright.bmp), the search button that opens the
own-stock add box (Main/Btn_Search_*.bmp, with a magnifier), the own-stock folder tabs
(Stock/TabPanel/Button_*.bmp), the sort bar (main/sortBk.bmp, Main/default-*.bmp,
Main/Price-*.bmp, Main/Rise-*.bmp; its sort arrows are the question list header's), and the
stock search box
and chosen-stock cells of the question dialog (main/Search_l|m|r.bmp, main/searchStockEdit.bmp,
main/stocksell.bmp, Main/del_*.bmp).

    tools/skin/generate_stock_panel.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, rounded_button, write_bmp  # noqa: E402
from glyphs import centred_glyph  # noqa: E402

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


SORT_WIDTH, SORT_HEIGHT = 65, 25
DEFAULT_WIDTH = 83
ARROW_KEY = (255, 0, 228)
SEARCH_FRAME = (145, 186, 207)
SEARCH_BOX_HEIGHT = 22
CELL_WIDTH, CELL_HEIGHT = 144, 18


def glyph_button(width, height, state, glyph):
    """The push-button face of the state with a dark glyph in its middle."""
    top, bottom, border = BUTTON_STATES[state]
    face = rounded_button(width, height, top, bottom, border)
    mark = centred_glyph(glyph, width, height)

    def pixel(x, y):
        return (50, 70, 100) if mark(x, y) == "#" else face(x, y)

    return pixel


def delete_mark(state):
    """An 11 x 11 cross, red when the pointer is over it."""
    colour = {"n": (150, 150, 150), "h": (220, 50, 50), "d": (170, 30, 30)}[state]

    def pixel(x, y):
        on_cross = x == y or x + y == 10
        return colour if on_cross and 1 <= x <= 9 else KEY

    return pixel


def write_sort_bar(root):
    write_bmp(os.path.join(root, "main", "sortBk.bmp"), 4, SORT_HEIGHT,
              lambda x, y: mix((250, 252, 255), (226, 234, 244), y / (SORT_HEIGHT - 1)))
    for state in ("n", "d"):
        write_bmp(os.path.join(root, "Main", "default-%s.bmp" % state), DEFAULT_WIDTH, SORT_HEIGHT,
                  glyph_button(DEFAULT_WIDTH, SORT_HEIGHT, state, "menu"))
    for state in ("n", "h", "d"):
        write_bmp(os.path.join(root, "Main", "Price-%s.bmp" % state), SORT_WIDTH, SORT_HEIGHT,
                  glyph_button(SORT_WIDTH, SORT_HEIGHT, state, "candles"))
        write_bmp(os.path.join(root, "Main", "Rise-%s.bmp" % state), SORT_WIDTH, SORT_HEIGHT,
                  glyph_button(SORT_WIDTH, SORT_HEIGHT, state, "arrow"))


def write_question_search(root):
    main = os.path.join(root, "main")
    write_bmp(os.path.join(main, "Search_l.bmp"), 2, SEARCH_BOX_HEIGHT, lambda x, y: SEARCH_FRAME)
    write_bmp(os.path.join(main, "Search_r.bmp"), 2, SEARCH_BOX_HEIGHT, lambda x, y: SEARCH_FRAME)
    write_bmp(os.path.join(main, "Search_m.bmp"), 4, SEARCH_BOX_HEIGHT,
              lambda x, y: SEARCH_FRAME if y in (0, SEARCH_BOX_HEIGHT - 1) else (255, 255, 255))
    write_bmp(os.path.join(main, "searchStockEdit.bmp"), 4, 20, lambda x, y: (255, 255, 255))
    write_bmp(os.path.join(main, "stocksell.bmp"), CELL_WIDTH, CELL_HEIGHT,
              lambda x, y: SEARCH_FRAME if y in (0, CELL_HEIGHT - 1) or x in (0, CELL_WIDTH - 1)
              else mix((255, 255, 255), (214, 232, 246), y / (CELL_HEIGHT - 1)))
    for state in ("n", "h", "d"):
        write_bmp(os.path.join(root, "Main", "del_%s.bmp" % state), 11, 11, delete_mark(state))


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
    write_sort_bar(root)
    write_question_search(root)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
