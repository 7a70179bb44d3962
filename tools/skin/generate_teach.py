#!/usr/bin/env python3
"""Draws the default skin's lecture video pictures: the video window's nine background pieces
in "Chat/Teach" and the zoom window's buttons (minimise, close, default size, keep on top and
stop keeping on top) in "chat/teach", as the code names them.

    tools/skin/generate_teach.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mix, write_bmp  # noqa: E402
from generate_main import glyph_button  # noqa: E402
from glyphs import GLYPHS  # noqa: E402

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


def generate(root):
    back = os.path.join(root, "Chat", "Teach")
    for name in ("LT", "T", "RT", "L", "C", "R", "LB", "B", "RB"):
        write_bmp(os.path.join(back, "WndBackground%s.bmp" % name), EDGE, EDGE, background_piece(name))
    folder = os.path.join(root, "chat", "teach")
    for name, glyph in ZOOM_BUTTONS:
        for state in "nhd":
            write_bmp(os.path.join(folder, "%s-%s.bmp" % (name, state)), 22, 20, glyph_button(22, 20, state, glyph, True))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
