#!/usr/bin/env python3
"""Draws the default skin's pictures of the own-stock lists: the column header's background
(100 x 80: the caption band over the index strip), the highlighted column (73 x 32), its sort
arrows (7 x 4) and overflow
button (14 x 14, normal and highlighted; the overlays on the key RGB(255, 0, 255)), the list rows (even, odd, under the
pointer, focused; 10 x 45, stretched over a row), the row's delete button (normal, hover,
pressed; 14 x 14 on the key RGB(255, 0, 228)), the stock mini card's background
(262 x 280: a dark head band over a light body) and the market index sprite's clock face, its
three hands and its digit strip (glyphs 14 x 23 for 0 to 9, the colon at x = 140).

    tools/skin/generate_stock_lists.py [output folder]   (default: skin/default beside this tree)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import write_bmp, write_png  # noqa: E402

KEY = (255, 0, 255)
HEADER_TOP = (236, 242, 250)
HEADER_BOTTOM = (214, 226, 242)
HEADER_LINE = (180, 196, 220)
STRIP = (250, 252, 255)
HEADER_HOT = (255, 246, 214)
HEADER_ARROW = (100, 22, 22)
OVERFLOW = {"stkheader_overflow.bmp": (120, 140, 170), "stkheader_overflow_h.bmp": (40, 90, 200)}
ROW_KEY = (255, 0, 228)
ROWS = {"stkitem1_n.bmp": (255, 255, 255), "stkitem2_n.bmp": (244, 247, 252), "stkitem_h.bmp": (232, 240, 252),
        "stkitem_s.bmp": (214, 228, 250)}
ROW_LINE = (222, 228, 238)
DELETE = {"stkitem_del_n.bmp": (150, 160, 175), "stkitem_del_h.bmp": (220, 60, 60), "stkitem_del_s.bmp": (170, 30, 30)}
CARD_HEAD = (24, 52, 96)
CARD_BODY = (246, 249, 253)
CARD_BORDER = (120, 140, 170)
FACE = (250, 250, 246)
RIM = (60, 80, 120)
TICK = (40, 50, 70)
HANDS = {"index1.png": (6, 50, (30, 40, 60)), "index2.png": (4, 66, (30, 40, 60)), "index3.png": (2, 74, (200, 30, 30))}
DIGIT = (20, 90, 200)
# Seven segments of a 14 x 23 glyph: a top, b top right, c bottom right, d bottom, e bottom left,
# f top left, g middle.
SEGMENTS = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg",
            9: "abcdfg"}


def header_background(x, y):
    if y in (32, 79):
        return HEADER_LINE
    if y < 32:
        t = y / 31
        return tuple(round(a + (b - a) * t) for a, b in zip(HEADER_TOP, HEADER_BOTTOM))
    return STRIP


def header_arrow(up):
    def pixel(x, y):
        row = y if up else 3 - y
        return HEADER_ARROW if abs(x - 3) <= row else KEY

    return pixel


def overflow_button(colour):
    def pixel(x, y):
        # Two chevrons pointing right.
        for start in (3, 7):
            if x - start == abs(y - 7) // 2 and 3 <= y <= 11:
                return colour
        return KEY

    return pixel


def row(colour):
    return lambda x, y: ROW_LINE if y == 44 else colour


def delete_button(colour):
    def pixel(x, y):
        inside = 1 <= x <= 12 and 1 <= y <= 12
        cross = abs(x - y) <= 0 or abs(x + y - 13) <= 0
        if inside and cross and 3 <= x <= 10:
            return (255, 255, 255)
        return colour if inside else ROW_KEY

    return pixel


def card(x, y):
    if x in (0, 261) or y in (0, 279):
        return CARD_BORDER
    return CARD_HEAD if y < 46 else CARD_BODY


def face(x, y):
    c = 79.5
    r = math.hypot(x - c, y - c)
    if r > 79:
        return (0, 0, 0, 0)
    if r > 74:
        return RIM + (255,)
    angle = math.degrees(math.atan2(y - c, x - c)) % 30
    if r > 66 and (angle < 2 or angle > 28):
        return TICK + (255,)
    return FACE + (235,)


def hand(colour):
    return lambda x, y: colour + (255,)


def segment_on(segment, x, y):
    if segment == "a":
        return y in (1, 2) and 2 <= x <= 11
    if segment == "g":
        return y in (11, 12) and 2 <= x <= 11
    if segment == "d":
        return y in (20, 21) and 2 <= x <= 11
    upper = 2 <= y <= 11
    lower = 12 <= y <= 20
    if segment == "f":
        return upper and x in (1, 2)
    if segment == "b":
        return upper and x in (11, 12)
    if segment == "e":
        return lower and x in (1, 2)
    if segment == "c":
        return lower and x in (11, 12)
    return False


def digits(x, y):
    glyph, gx = divmod(x, 14)
    if glyph == 10:
        return DIGIT + (255,) if gx in (6, 7) and y in (7, 8, 15, 16) else (0, 0, 0, 0)
    on = any(segment_on(s, gx, y) for s in SEGMENTS[glyph])
    return DIGIT + (255,) if on else (0, 0, 0, 0)


def generate(root):
    write_bmp(os.path.join(root, "main", "stkheader.bmp"), 100, 80, header_background)
    write_bmp(os.path.join(root, "main", "stkheader_h.bmp"), 73, 32, lambda x, y: HEADER_HOT)
    write_bmp(os.path.join(root, "main", "stkheader_arrup.bmp"), 7, 4, header_arrow(True))
    write_bmp(os.path.join(root, "main", "stkheader_arrdown.bmp"), 7, 4, header_arrow(False))
    for name, colour in OVERFLOW.items():
        write_bmp(os.path.join(root, "main", name), 14, 14, overflow_button(colour))
    for name, colour in ROWS.items():
        write_bmp(os.path.join(root, "main", name), 10, 45, row(colour))
    for name, colour in DELETE.items():
        write_bmp(os.path.join(root, "main", name), 14, 14, delete_button(colour))
    write_bmp(os.path.join(root, "Main", "StockMiniCard.bmp"), 262, 280, card)
    folder = os.path.join(root, "Stock", "MarketIndex")
    write_png(os.path.join(folder, "bk.png"), 160, 160, face)
    for name, (width, height, colour) in HANDS.items():
        write_png(os.path.join(folder, name), width, height, hand(colour))
    write_png(os.path.join(folder, "DigitNUM.png"), 154, 23, digits)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
