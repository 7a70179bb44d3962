#!/usr/bin/env python3
"""Draws the default skin's list and tree pictures: the sort arrows of the sortable list's
header (7 x 4, key colour RGB(255, 0, 228) around the triangle) and the tree's expanded and
collapsed group boxes (9 x 9 PNG). Uses the drawing helpers of generate.py.

    tools/skin/generate_lists.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import write_bmp, write_png  # noqa: E402

BITMAP_KEY = (255, 0, 228)
ARROW = (70, 110, 140)
BOX_BORDER = (120, 150, 170)
BOX_FACE = (255, 255, 255)
SIGN = (40, 80, 110)


def arrow(up):
    """A triangle 7 wide and 4 high: point at the top when up."""

    def pixel(x, y):
        row = y if up else 3 - y
        return ARROW if abs(x - 3) <= row else BITMAP_KEY

    return pixel


def group_box(expanded):
    def pixel(x, y):
        if x in (0, 8) or y in (0, 8):
            return BOX_BORDER + (255,)
        if y == 4 and 2 <= x <= 6:
            return SIGN + (255,)
        if not expanded and x == 4 and 2 <= y <= 6:
            return SIGN + (255,)
        return BOX_FACE + (255,)

    return pixel


def generate(root):
    write_bmp(os.path.join(root, "public", "listbk", "sortup.bmp"), 7, 4, arrow(True))
    write_bmp(os.path.join(root, "public", "listbk", "sortdown.bmp"), 7, 4, arrow(False))
    write_png(os.path.join(root, "Chat", "expend.png"), 9, 9, group_box(True))
    write_png(os.path.join(root, "Chat", "close.png"), 9, 9, group_box(False))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
