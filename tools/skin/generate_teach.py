#!/usr/bin/env python3
"""Draws the default skin's lecture pictures: the video window's nine background pieces in
"Chat/Teach" and the zoom window's buttons (minimise, close, default size, keep on top and
stop keeping on top) in "chat/teach", as the code names them; and, in "Chat/Teach", the
teaching bar's flag and the teaching tool bar's backgrounds and buttons (the music button's
note, and its stop mark while music plays).

    tools/skin/generate_teach.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, rounded_button, write_bmp, write_png  # noqa: E402
from generate_main import STATE_INK, glyph_button  # noqa: E402
from glyphs import GLYPHS, centred_glyph  # noqa: E402

TEACH_GLYPHS = {
    "zoom-min": [
        "........",
        "........",
        "........",
        "........",
        "........",
        "########",
        "########",
    ],
    "zoom-restore": [
        "########",
        "########",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "########",
    ],
    "zoom-pin": [
        "..####..",
        "..####..",
        "..####..",
        ".######.",
        "########",
        "...##...",
        "...##...",
        "...##...",
    ],
    "zoom-unpin": [
        "...##...",
        "...##...",
        "...##...",
        "########",
        ".######.",
        "..####..",
        "..####..",
        "..####..",
    ],
}
TEACH_GLYPHS.update({
    "bar-shrink": [
        "...#...",
        "..###..",
        ".#####.",
        "#######",
    ],
    "bar-expand": [
        "#######",
        ".#####.",
        "..###..",
        "...#...",
    ],
    "hand": [
        "..#.#.#..",
        "..#.#.#.#",
        "..#.#.#.#",
        "#.#######",
        "#########",
        ".########",
        "..######.",
        "...####..",
    ],
    "pop-out": [
        "....#####",
        ".....####",
        "....#####",
        "###.##.##",
        "#...#...#",
        "#.......#",
        "#.......#",
        "#########",
    ],
    "note": [
        "...###",
        "...#.#",
        "...#.#",
        "...#..",
        "...#..",
        ".###..",
        "####..",
        ".##...",
    ],
    "stop": [
        "######",
        "######",
        "######",
        "######",
        "######",
        "######",
    ],
    "pop-in": [
        "####.....",
        "###......",
        "####.....",
        "##.##....",
        "#...#####",
        "#.......#",
        "#.......#",
        "#########",
    ],
})
GLYPHS.update(TEACH_GLYPHS)

# file name, glyph
ZOOM_BUTTONS = (
    ("zoomdlgmin", "zoom-min"),
    ("zoomdlgclose", "cross"),
    ("zoomdlgrestore", "zoom-restore"),
    ("zoomtopmost", "zoom-pin"),
    ("zoomnottopmost", "zoom-unpin"),
)


VIDEO_BACK = (227, 242, 246)
VIDEO_EDGE = (150, 190, 216)
EDGE = 4


def background_piece(name):
    """A piece of a 4-pixel frame that fades from the edge colour into the video background."""
    def pixel(x, y):
        distances = []
        if "L" in name:
            distances.append(x)
        if "R" in name:
            distances.append(EDGE - 1 - x)
        if "T" in name:
            distances.append(y)
        if "B" in name:
            distances.append(EDGE - 1 - y)
        if not distances:
            return VIDEO_BACK
        return mix(VIDEO_EDGE, VIDEO_BACK, min(distances) / EDGE)
    return pixel


# The teaching tool bar: its strip (a lesson runs: "Background?.bmp"; join mode: "Background?_B.bmp")
# and its buttons: file name, width, height, glyph (None: a plain face for a caption), with a
# fourth, disabled picture under the given name.
TOOL_STRIP = {"": ((240, 248, 252), (214, 232, 242), (160, 196, 220)),
              "_B": ((250, 253, 254), (232, 244, 250), (190, 214, 230))}
TOOL_BUTTONS = (
    ("close", 17, 20, "bar-shrink", None),
    ("expend", 17, 20, "bar-expand", None),
    ("ask", 25, 21, "hand", "ask-disable"),
    ("zoom", 25, 21, "pop-out", None),
    ("zoomclose", 25, 21, "pop-in", None),
    ("exit", 25, 21, "power", None),
    ("setting", 36, 21, "gear", "setting-u"),
    ("music", 12, 21, "note", None),
    ("musicstop", 12, 21, "stop", None),
    ("normal", 55, 21, None, None),
)
STRIP_EDGE = 3
STRIP_HEIGHT = 30


def strip_piece(side, top, bottom, border):
    """A 4-pixel piece of the tool bar's strip: a gradient, framed on the side it ends."""
    def pixel(x, y):
        if y == 0 or y == STRIP_HEIGHT - 1 or (side == "L" and x == 0) or (side == "R" and x == STRIP_EDGE):
            return border
        return mix(top, bottom, y / (STRIP_HEIGHT - 1))
    return pixel


def generate_tool_bar(folder):
    for suffix, (top, bottom, border) in TOOL_STRIP.items():
        for side in "LCR":
            write_bmp(os.path.join(folder, "Background%s%s.bmp" % (side, suffix)), STRIP_EDGE + 1, STRIP_HEIGHT,
                      strip_piece(side, top, bottom, border))
    top, bottom, _ = TOOL_STRIP["_B"]
    write_bmp(os.path.join(folder, "st_bk.bmp"), 57, 15, lambda x, y: mix(top, bottom, (y + 8) / 29))
    for name, width, height, glyph, disabled in TOOL_BUTTONS:
        for state in "nhd":
            if glyph:
                pixel = glyph_button(width, height, state, glyph, True)
            else:
                pixel = rounded_button(width, height, *BUTTON_STATES[state])
            write_bmp(os.path.join(folder, "%s-%s.bmp" % (name, state)), width, height, pixel)
        if disabled:
            write_bmp(os.path.join(folder, disabled + ".bmp"), width, height, glyph_button(width, height, "u", glyph, True))
    flag = centred_glyph("info", 17, 16)
    ink = STATE_INK["d"]
    write_png(os.path.join(folder, "infoflag.png"), 17, 16,
              lambda x, y: ink + (255,) if flag(x, y) == "#" else (0, 0, 0, 0))


def generate(root):
    back = os.path.join(root, "Chat", "Teach")
    generate_tool_bar(back)
    for name in ("LT", "T", "RT", "L", "C", "R", "LB", "B", "RB"):
        write_bmp(os.path.join(back, "WndBackground%s.bmp" % name), EDGE, EDGE, background_piece(name))
    folder = os.path.join(root, "chat", "teach")
    for name, glyph in ZOOM_BUTTONS:
        for state in "nhd":
            write_bmp(os.path.join(folder, "%s-%s.bmp" % (name, state)), 22, 20, glyph_button(22, 20, state, glyph, True))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
