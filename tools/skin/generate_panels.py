#!/usr/bin/env python3
"""Draws the default skin's pictures of the contact and group panels and of the application
controls: the folder arrows, the default group and discussion heads, the status overlays,
the group-role marks and member buttons, the hover cards' background, the head ring and
page picture of the information dialogs, the select box with its buttons and the stock
search pieces. Names, folders and sizes are the ones those windows use. Uses the helpers
of generate.py and glyphs.py.

    tools/skin/generate_panels.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_bmp_rle8, write_png  # noqa: E402
from generate_dialogs import EDGE  # noqa: E402
from generate_main import BAND_LINE, STATE_INK, glyph_button  # noqa: E402
from glyphs import centred_glyph, coverage, rounded_face, write_ico  # noqa: E402

BITMAP_KEY = (255, 0, 228)
ARROW = (90, 110, 130)
GROUP_HEAD = ((92, 156, 230), (46, 100, 184))
DISCUSS_HEAD = ((96, 196, 150), (40, 140, 100))
STOCK_HEAD = ((240, 120, 90), (200, 60, 50))

# --- Status marks: a soft-edged dot per status, drawn at any size ------------------------
STATUS_COLOURS = {
    "online": (60, 190, 70),
    "busy": (226, 60, 50),
    "away": (246, 170, 30),
    "invisible": (150, 160, 170),
    "block": (214, 40, 40),
}


def status_mark(name, size):
    """(r, g, b, a) pixels: a dot with a white rim; busy has a bar, away clock hands,
    invisible is a ring and block a struck-through ring."""
    colour = STATUS_COLOURS[name]
    c = size / 2
    outer = size / 2
    inner = outer - max(1.0, size / 9)

    def pixel(x, y):
        rim = coverage(x, y, c, c, outer)
        if rim == 0:
            return (0, 0, 0, 0)
        body = coverage(x, y, c, c, inner)
        hollow = coverage(x, y, c, c, inner - max(1.5, size / 6)) if name in ("invisible", "block") else 0
        rgb = mix((255, 255, 255), colour, body - hollow)
        px, py = x + 0.5 - c, y + 0.5 - c
        if name == "busy" and abs(py) < size / 9 and abs(px) < inner * 0.6:
            rgb = (255, 255, 255)
        hands = (abs(px) < 0.6 and -inner * 0.6 < py <= 0.5) or (abs(py) < 0.6 and 0 <= px < inner * 0.5)
        if name == "away" and hands:
            rgb = (255, 255, 255)
        if name == "block" and abs(px + py) < max(1.0, size / 8) and abs(px) < inner:
            rgb = colour
        return rgb + (int(round(255 * rim)),)

    return pixel


def write_status_marks(folder, size, names, suffix=""):
    for name in names:
        write_png(os.path.join(folder, "%s%s.png" % (name, suffix)), size, size, status_mark(name, size))


# --- Heads and list pictures -------------------------------------------------------------
def head_picture(size, colours, glyph, key=None, scale=1):
    """A gradient square (rounded when `key` marks its cut corners) with a white glyph,
    the glyph drawn `scale` times bigger."""
    top, bottom = colours
    radius = max(2, size // 8) if key else 0
    gw = size // scale

    mark = centred_glyph(glyph, gw, gw)

    def pixel(x, y):
        if radius:
            cx = min(max(x, radius), size - 1 - radius)
            cy = min(max(y, radius), size - 1 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
                return key
        c = mark(x // scale, y // scale)
        if c == "#":
            return (255, 255, 255)
        if c == "+":
            return mix(top, (255, 255, 255), 0.7)
        return mix(top, bottom, y / (size - 1))

    return pixel


def alpha(pixel, key):
    return lambda x, y: (0, 0, 0, 0) if pixel(x, y) == key else pixel(x, y) + (255,)


def folder_arrows(x, y):
    """24 x 12: image 0 the expanded folder (pointing down), image 1 the collapsed one (right)."""
    glyph = "down" if x < 12 else "right"
    return ARROW if centred_glyph(glyph, 12, 12)(x % 12, y) == "#" else BITMAP_KEY


def hover_card(x, y):
    """250 x 135: the hover cards' background, white fading to a light tint, one-pixel edge."""
    if x in (0, 249) or y in (0, 134):
        return EDGE
    return mix((255, 255, 255), (240, 247, 253), y / 134)


def head_ring(x, y):
    """72 x 72: a three-pixel white ring with a soft edge around a head picture; open inside."""
    face = rounded_face(72, 72, (255, 255, 255), (255, 255, 255), BAND_LINE, 4)(x, y)
    if face is None or (3 <= x < 69 and 3 <= y < 69):
        return (0, 0, 0, 0)
    return face + (255,)


def role_icon(glyph, ink, key=BITMAP_KEY):
    """A 16 x 16 mark in `ink`, the key colour around it."""
    mark = centred_glyph(glyph, 16, 16)

    def pixel(x, y):
        c = mark(x, y)
        if c == "#":
            return ink
        if c == "+":
            return mix(ink, (255, 255, 255), 0.6)
        return key

    return pixel


# The group member page's buttons, 22 x 22: normal, hover, pressed and disabled ("s").
MEMBER_BUTTONS = (("setadmin", "badge"), ("deladmin", "badge_remove"), ("addmember", "people_add"),
                  ("delmember", "people_remove"))


def write_panel_pictures(root):
    group = os.path.join(root, "group")
    for name, glyph in MEMBER_BUTTONS:
        for suffix, state in (("n", "n"), ("h", "h"), ("d", "d"), ("s", "u")):
            write_bmp(os.path.join(group, "%s-%s.bmp" % (name, suffix)), 22, 22, glyph_button(22, 22, state, glyph))
    # The picture of the profile pages in their page list.
    write_bmp(os.path.join(root, "Config", "setting_title.bmp"), 16, 16, role_icon("person", STATE_INK["d"], KEY))
    # The general page's entry in the settings window's page list.
    gear = centred_glyph("gear", 16, 16)
    write_ico(os.path.join(root, "Config", "general.ico"), 16,
              lambda x, y: (46, 100, 184, 255) if gear(x, y) == "#" else (0, 0, 0, 0))
    main = os.path.join(root, "Main")
    write_bmp(os.path.join(main, "creater.bmp"), 16, 16, role_icon("crown", (236, 160, 20)))
    write_bmp(os.path.join(main, "admin.bmp"), 16, 16, role_icon("badge", (46, 100, 184)))
    write_bmp_rle8(os.path.join(main, "minicard.bmp"), 250, 135, hover_card)
    write_png(os.path.join(main, "HeadFrame.png"), 72, 72, head_ring)
    write_bmp(os.path.join(main, "Arrows.bmp"), 24, 12, folder_arrows)
    write_png(os.path.join(main, "grouptip.png"), 40, 40,
              alpha(head_picture(40, GROUP_HEAD, "group", KEY, 2), KEY))
    write_png(os.path.join(main, "discuss.png"), 40, 40,
              alpha(head_picture(40, DISCUSS_HEAD, "bubbles", KEY, 2), KEY))
    # Heads also drawn without transparency are square and opaque.
    write_bmp(os.path.join(main, "group.bmp"), 40, 40, head_picture(40, GROUP_HEAD, "group", scale=2))
    write_bmp(os.path.join(main, "discuss.bmp"), 20, 20, head_picture(20, DISCUSS_HEAD, "bubbles"))
    write_bmp(os.path.join(main, "stock.bmp"), 18, 18, head_picture(18, STOCK_HEAD, "candles"))
    status = os.path.join(root, "Status")
    write_status_marks(status, 13, ("online", "busy", "away", "invisible", "block"))
    write_status_marks(status, 9, ("busy", "away"), "-s")


# --- Select box and stock search -----------------------------------------------------------
def select_field(width, height):
    """The select box's face: white with a soft border and rounded corners."""
    face = rounded_face(width, height, (255, 255, 255), (250, 252, 255), BAND_LINE, 2)
    return lambda x, y: face(x, y) or (255, 255, 255)


def write_control_pictures(root):
    lower = os.path.join(root, "main")
    write_bmp(os.path.join(lower, "select.bmp"), 40, 18, select_field(40, 18))
    # A tile for pattern brushes behind edits and list boxes.
    write_bmp(os.path.join(lower, "selectedit.bmp"), 8, 8, lambda x, y: (255, 255, 255))
    main = os.path.join(root, "Main")
    for state in "nhd":
        for name, width, glyph in (("clear", 22, "cross"), ("enter", 28, "enter"), ("lsearch", 19, "magnifier")):
            write_bmp(os.path.join(main, "%s-%s.bmp" % (name, state)), width, 18,
                      glyph_button(width, 18, state, glyph))
    search = os.path.join(root, "Stock", "Search")
    selected = BUTTON_STATES["h"]
    write_bmp(os.path.join(search, "SelfStockSearchListCtrl_ItemBkGround.bmp"), 4, 20,
              lambda x, y: selected[2] if y in (0, 19) else mix(selected[0], selected[1], y / 19))
    write_bmp(os.path.join(search, "SearchHeaderCtrl_Background.bmp"), 4, 20,
              lambda x, y: BAND_LINE if y == 19 else mix((252, 252, 252), (232, 238, 246), y / 19))
    write_bmp(os.path.join(search, "SearchHeaderCtrl_Splider.bmp"), 2, 20,
              lambda x, y: BAND_LINE if x == 0 else (255, 255, 255))
    for name, state in (("Normal", "n"), ("Hover", "h"), ("Click", "d")):
        write_bmp(os.path.join(search, "SelfStockSearchBtn_%s.bmp" % name), 26, 22, add_button(state))


def add_button(state):
    """The own-stock add button: a blue face with a white plus."""
    shade = {"n": 0.0, "h": -0.15, "d": 0.2}[state]
    top = mix((108, 160, 226), (0, 0, 0) if shade > 0 else (255, 255, 255), abs(shade))
    bottom = mix((46, 100, 184), (0, 0, 0) if shade > 0 else (255, 255, 255), abs(shade))
    face = rounded_face(26, 22, top, bottom, STATE_INK["d"], 2)
    mark = centred_glyph("plus", 26, 22)

    def pixel(x, y):
        colour = face(x, y)
        if colour is None:
            return KEY
        return (255, 255, 255) if mark(x, y) == "#" else colour

    return pixel


def generate(root):
    write_panel_pictures(root)
    write_control_pictures(root)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
