#!/usr/bin/env python3
"""Draws the default skin's pictures of the lecture window's member search box and
announcement box: the search box's background and its clear and enter buttons, the
announcement's background and its edit button, in the folders the code names ("chat" and
"Chat").

    tools/skin/generate_room_boxes.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mix, write_bmp  # noqa: E402
from generate_main import glyph_button  # noqa: E402
from glyphs import GLYPHS  # noqa: E402

GLYPHS.update({
    "pencil": [
        "......##",
        ".....#.#",
        "....#.#.",
        "...#.#..",
        "..#.#...",
        ".#.#....",
        "##......",
        "###.....",
    ],
})

# The search field's slate band (the edit's own brush is 0x7A6864) with a lighter rim.
SEARCH_TOP = (118, 122, 140)
SEARCH_BOTTOM = (96, 100, 118)
SEARCH_RIM = (150, 156, 176)
# The announcement's pale paper.
NOTICE_TOP = (255, 252, 240)
NOTICE_BOTTOM = (246, 238, 214)
NOTICE_LINE = (222, 206, 160)


def search_background(width, height):
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return SEARCH_RIM
        return mix(SEARCH_TOP, SEARCH_BOTTOM, y / (height - 1))
    return pixel


def notice_background(width, height):
    def pixel(x, y):
        if y == height - 1:
            return NOTICE_LINE
        return mix(NOTICE_TOP, NOTICE_BOTTOM, y / (height - 1))
    return pixel


def generate(root):
    lower, upper = os.path.join(root, "chat"), os.path.join(root, "Chat")
    write_bmp(os.path.join(upper, "Search.bmp"), 40, 45, search_background(40, 45))
    write_bmp(os.path.join(lower, "StaticBK.bmp"), 40, 60, notice_background(40, 60))
    # The gift strip of the group window's right panel lies on the same background.
    write_bmp(os.path.join(root, "Main", "StaticBK.bmp"), 40, 60, notice_background(40, 60))
    for state in "nhd":
        write_bmp(os.path.join(lower, "clear-%s.bmp" % state), 21, 23, glyph_button(21, 23, state, "cross", framed=True))
        write_bmp(os.path.join(lower, "enter-%s.bmp" % state), 27, 23, glyph_button(27, 23, state, "enter", framed=True))
        write_bmp(os.path.join(upper, "LessonMsg_%s.bmp" % state), 26, 24, glyph_button(26, 24, state, "pencil"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
