#!/usr/bin/env python3
"""Draws the default skin's gift dialog pictures in "chat" (the background, the send button and
the three link pictures of details, recharge and cash out, each its word), the group window's gift tabs and
gift strip button, and the member list header's two shield-link pictures in "Chat" (all
shielded, not all shielded).

    tools/skin/generate_gift.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_chat  # noqa: E402,F401  (its glyphs, "send" among them)
from generate import KEY, mix, write_bmp  # noqa: E402
from generate_lecture_rooms import BLUE, hover_bar  # noqa: E402
from generate_main import glyph_button  # noqa: E402
from generate_panels import BITMAP_KEY  # noqa: E402
from glyphs import centred_glyph  # noqa: E402

GIFT_BACK_TOP = (250, 246, 236)
GIFT_BACK_BOTTOM = (242, 242, 241)
LINK_INK = {"n": (38, 98, 176), "h": (220, 90, 20)}

# name, width, glyph: the links under the gift page (13 pixels high), each its word.
LINKS = (("detail", 47, "gift_details"), ("gift_recharge", 23, "gift_recharge"), ("cash", 23, "gift_cash"))


def gift_background(x, y):
    """Stretched over the dialog: a light fade from top to bottom."""
    return mix(GIFT_BACK_TOP, GIFT_BACK_BOTTOM, y / 63)


def link(width, height, state, word):
    """A link: its word in link blue, underlined when hovered, on the key the skinned buttons
    leave out (magenta)."""
    ink = LINK_INK[state]
    glyph = centred_glyph(word, width, height, dy=-1)

    def pixel(x, y):
        if glyph(x, y) == "#":
            return ink
        if state == "h" and y == height - 1:
            return ink
        return KEY

    return pixel


def shield_link(all_shielded):
    """The header's 70 x 19 link: a round mark (filled when all are shielded) and a word bar."""
    ink = (200, 60, 40) if all_shielded else (38, 98, 176)

    def pixel(x, y):
        dx, dy = x - 9, y - 9
        if dx * dx + dy * dy <= 36 and (all_shielded or dx * dx + dy * dy >= 16):
            return ink
        if 20 <= x <= 66 and 7 <= y <= 11 and x % 5 != 4:
            return ink
        return BITMAP_KEY

    return pixel


def generate(root):
    chat = os.path.join(root, "chat")
    write_bmp(os.path.join(chat, "Gift_bk.bmp"), 8, 64, gift_background)
    for name, width, word in LINKS:
        write_bmp(os.path.join(chat, "%s_n.bmp" % name), width, 13, link(width, 13, "n", word))
        write_bmp(os.path.join(chat, "%s_h.bmp" % name), width, 13, link(width, 13, "h", word))
    for state in "nhd":
        write_bmp(os.path.join(chat, "Gift_btn_send_%s.bmp" % state), 56, 26, glyph_button(56, 26, state, "send", True))
    folder = os.path.join(root, "Chat")
    # The right panel's gift tabs (one cell of 53 x 23 on the key) and its strip's gift button.
    write_bmp(os.path.join(chat, "tabGiftgroup-bk.bmp"), 260, 23, lambda x, y: (226, 236, 246))
    write_bmp(os.path.join(chat, "tabGiftgroup-n.bmp"), 53, 23, hover_bar(53, 23, (236, 244, 252), (210, 229, 247)))
    write_bmp(os.path.join(chat, "tabGiftgroup-d.bmp"), 53, 23, hover_bar(53, 23, (255, 255, 255), (236, 244, 252)))
    mark = centred_glyph("badge", 53, 23)
    write_bmp(os.path.join(folder, "tabGiftgroup_main.bmp"), 53, 23, lambda x, y: BLUE if mark(x, y) == "#" else KEY)
    for state in "nhd":
        write_bmp(os.path.join(folder, "Gift_%s.bmp" % state), 24, 24, glyph_button(24, 24, state, "badge", True))
    write_bmp(os.path.join(folder, "ListHeader1.bmp"), 70, 19, shield_link(True))
    write_bmp(os.path.join(folder, "ListHeader2.bmp"), 70, 19, shield_link(False))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
