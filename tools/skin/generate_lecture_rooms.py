#!/usr/bin/env python3
"""Draws the default skin's pictures of the group lecture lists: the room tree's row hover
bars, room locks, roles, the room-status marks (listening, speaking, raised hands), the
invisible badge and the microphone queue's microphones, as the code names them.

    tools/skin/generate_lecture_rooms.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_png  # noqa: E402
from generate_main import glyph_button  # noqa: E402
from generate_panels import BITMAP_KEY, status_mark  # noqa: E402
from glyphs import GLYPHS, centred_glyph, rounded_face  # noqa: E402

LECTURE_GLYPHS = {
    # The announcement's expand button once the announcement is folded away.
    "fold_up": GLYPHS["down"][::-1],
    "lock": [
        ".##.",
        "#..#",
        "####",
        "####",
        "####",
        "####",
    ],
    "unlock": [
        ".##.",
        "#...",
        "####",
        "####",
        "####",
        "####",
    ],
    "shield": [
        "#####",
        "#####",
        "#####",
        ".###.",
        "..#..",
    ],
    "star": [
        "..#..",
        "..#..",
        "#####",
        ".###.",
        ".#.#.",
    ],
    "ear": [
        ".###.",
        "#...#",
        "...#.",
        "..#..",
        "..#..",
        ".....",
        "..#..",
    ],
    "mic": [
        ".##.",
        "####",
        "####",
        "####",
        ".##.",
        "#..#",
        ".##.",
        "..#.",
        ".###",
    ],
    "hand": [
        ".#.#.",
        ".#.#.#",
        "######",
        "######",
        ".####.",
        "..##..",
    ],
}
GLYPHS.update(LECTURE_GLYPHS)

BLUE = (47, 110, 186)
GREEN = (40, 150, 60)
ORANGE = (226, 132, 24)
GREY = (150, 150, 150)
RED = (205, 50, 40)


def glyph_png(path, width, height, glyph, ink, scale=1):
    mark = centred_glyph(glyph, width, height, scale=scale)

    def pixel(x, y):
        return ink + (255,) if mark(x, y) == "#" else (0, 0, 0, 0)

    write_png(path, width, height, pixel)


def glyph_bmp(path, width, height, glyph, ink, scale=1):
    mark = centred_glyph(glyph, width, height, scale=scale)
    write_bmp(path, width, height, lambda x, y: ink if mark(x, y) == "#" else BITMAP_KEY)


def hover_bar(width, height, top, bottom):
    """A bar fading from `top` to `bottom` with a one-pixel lighter rim."""
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return mix(top, (255, 255, 255), 0.5)
        return mix(top, bottom, y / max(1, height - 1))

    return pixel


def write_right_panel(root):
    """The group window's right panel: its strip and tab backgrounds, the room tabs (two cells of
    53 x 25 on the key), the tab faces, and the group head drawn in the window's header."""
    chat, lower = os.path.join(root, "Chat"), os.path.join(root, "chat")
    write_bmp(os.path.join(root, "Main", "button_bk.bmp"), 260, 30, hover_bar(260, 30, (236, 244, 252), (214, 230, 246)))
    write_bmp(os.path.join(lower, "grouptabbk.bmp"), 260, 25, hover_bar(260, 25, (244, 248, 252), (226, 236, 246)))
    write_bmp(os.path.join(lower, "tabRightgroup-bk.bmp"), 260, 25, lambda x, y: (226, 236, 246))
    write_bmp(os.path.join(lower, "tabRightgroup-n.bmp"), 53, 25, hover_bar(53, 25, (236, 244, 252), (210, 229, 247)))
    write_bmp(os.path.join(lower, "tabRightgroup-d.bmp"), 53, 25, hover_bar(53, 25, (255, 255, 255), (236, 244, 252)))
    marks = [centred_glyph(name, 53, 25) for name in ("group", "person")]
    write_bmp(os.path.join(chat, "tabRight_main.bmp"), 106, 25,
              lambda x, y: BLUE if marks[x // 53](x % 53, y) == "#" else KEY)
    # The microphone buttons carry their captions as text on a framed face; the mode arrow,
    # search and expand buttons a glyph.
    for state in "nhd":
        for name, width in (("micRob", 33), ("micForbidRob", 55), ("micCtrl", 33)):
            face = rounded_face(width, 17, *BUTTON_STATES[state], 3)
            write_bmp(os.path.join(chat, "%s_%s.bmp" % (name, state)), width, 17, lambda x, y, f=face: f(x, y) or KEY)
        for name, width, height, glyph in (("micmodeEx", 15, 17, "down"), ("SelfStockSearchBtn", 20, 20, "magnifier"),
                                           ("ExpendShrink", 17, 20, "down"), ("ExpendShrink2", 17, 20, "fold_up")):
            write_bmp(os.path.join(chat, "%s_%s.bmp" % (name, state)), width, height,
                      glyph_button(width, height, state, glyph))
    head = centred_glyph("group", 36, 36, scale=2)
    write_bmp(os.path.join(chat, "group_head.bmp"), 36, 36,
              lambda x, y: (255, 255, 255) if head(x, y) == "#" else mix((120, 180, 235), (60, 120, 200), y / 35))


def generate(root):
    chat = os.path.join(root, "Chat")
    write_bmp(os.path.join(chat, "room.bmp"), 180, 20, hover_bar(180, 20, (222, 238, 250), (196, 222, 243)))
    write_bmp(os.path.join(chat, "memberSlip.bmp"), 180, 24, hover_bar(180, 24, (236, 244, 252), (210, 229, 247)))
    glyph_png(os.path.join(chat, "lock.png"), 6, 6, "lock", ORANGE)
    glyph_png(os.path.join(chat, "unlock.png"), 6, 6, "unlock", GREEN)
    glyph_png(os.path.join(chat, "admin.png"), 14, 18, "shield", BLUE, scale=2)
    glyph_png(os.path.join(chat, "Creator.png"), 14, 18, "star", ORANGE, scale=2)
    glyph_png(os.path.join(chat, "Listen.png"), 13, 12, "ear", BLUE)
    glyph_png(os.path.join(chat, "say.png"), 12, 15, "mic", GREEN)
    glyph_png(os.path.join(chat, "teacher_say.png"), 12, 15, "mic", RED)
    glyph_png(os.path.join(chat, "mic.png"), 12, 15, "mic", GREEN)
    glyph_png(os.path.join(chat, "mic_gray.png"), 12, 15, "mic", GREY)
    glyph_png(os.path.join(chat, "raise_handle.png"), 16, 14, "hand", ORANGE, scale=2)
    glyph_bmp(os.path.join(chat, "raise_handle.bmp"), 10, 11, "hand", ORANGE)
    write_right_panel(root)
    invisible = status_mark("invisible", 9)
    write_bmp(os.path.join(root, "Status", "invisible.bmp"), 9, 9,
              lambda x, y: invisible(x, y)[:3] if invisible(x, y)[3] > 127 else BITMAP_KEY)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))


if __name__ == "__main__":
    main()
