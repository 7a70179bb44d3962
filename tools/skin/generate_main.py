#!/usr/bin/env python3
"""Draws the default skin's main-window pictures: the main frame and its search band, the
tool buttons, the main and contact tabs, the question box, the head frame, the menu icons,
the right-column toggle and the pictures of the small main-window dialogs (about banner,
close choice, register frame). Names, folders (with the letter case the windows ask for)
and sizes are the ones those windows use. Uses the helpers of generate.py and glyphs.py.

    tools/skin/generate_main.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_bmp_rle8  # noqa: E402
from generate_dialogs import (BORDER, CAPTION_BOTTOM, CAPTION_HEIGHT, CAPTION_TOP, EDGE, FACE, logo,  # noqa: E402
                              write_corner_masks, write_frame)
from glyphs import centred_glyph, rounded_face, write_ico  # noqa: E402

INK = (46, 100, 184)
HEADER_TOP = (214, 232, 250)
BAND_TOP = (236, 244, 252)
BAND_BOTTOM = (222, 236, 250)
BAND_LINE = (172, 200, 232)
TAB_LINE = (51, 150, 219)
STATE_INK = {"n": (56, 76, 104), "h": (76, 138, 210), "d": (46, 100, 184), "u": (172, 176, 182)}

# --- The main window's frame -------------------------------------------------------------
# The top band holds the caption, the head picture and the name (102 pixels, down to the
# search band); the bottom band the tool buttons (40 pixels).
MAIN_TOP = 102
MAIN_BOTTOM = 40
MAIN_SIDE = 2
MAIN_CORNER = 6


def main_frame_pixel(width, height, x, y):
    if x == 0 or y == 0 or x == width - 1 or y == height - 1:
        return BORDER
    if y < CAPTION_HEIGHT:
        return mix(CAPTION_TOP, CAPTION_BOTTOM, y / (CAPTION_HEIGHT - 1))
    if y < MAIN_TOP:
        return mix(HEADER_TOP, FACE, (y - CAPTION_HEIGHT) / (MAIN_TOP - CAPTION_HEIGHT - 1))
    if y >= height - MAIN_BOTTOM:
        return mix(FACE, HEADER_TOP, (y - (height - MAIN_BOTTOM)) / (MAIN_BOTTOM - 1))
    if x < MAIN_SIDE or x >= width - MAIN_SIDE:
        return EDGE
    return (255, 255, 255)


def write_main_frame(folder):
    w, h = 40, MAIN_TOP + MAIN_BOTTOM + 10
    pieces = {
        "BackgroundLT.bmp": (0, 0, MAIN_CORNER, MAIN_TOP),
        "BackgroundT.bmp": (MAIN_CORNER, 0, 1, MAIN_TOP),
        "BackgroundRT.bmp": (w - MAIN_CORNER, 0, MAIN_CORNER, MAIN_TOP),
        "BackgroundL.bmp": (0, MAIN_TOP, MAIN_SIDE, 1),
        "BackgroundR.bmp": (w - MAIN_SIDE, MAIN_TOP, MAIN_SIDE, 1),
        "BackgroundB.bmp": (MAIN_CORNER, h - MAIN_BOTTOM, 1, MAIN_BOTTOM),
        "BackgroundLB.bmp": (0, h - MAIN_BOTTOM, MAIN_CORNER, MAIN_BOTTOM),
        "BackgroundRB.bmp": (w - MAIN_CORNER, h - MAIN_BOTTOM, MAIN_CORNER, MAIN_BOTTOM),
        "BackgroundC.bmp": (MAIN_SIDE, MAIN_TOP, 1, 1),
    }
    for name, (px, py, pw, ph) in pieces.items():
        write_bmp(os.path.join(folder, name), pw, ph,
                  lambda x, y, px=px, py=py: main_frame_pixel(w, h, px + x, py + y))
    # The signed-out middle: the header colour fading to the face.
    write_bmp(os.path.join(folder, "BackgroundM.bmp"), 4, 64, lambda x, y: mix(HEADER_TOP, FACE, y / 63))
    write_corner_masks(folder)


def band_piece(height, side):
    """One slice of a light band with a closing line at the bottom; `side` draws the outer edge."""

    def pixel(x, y):
        if y == height - 1 or (side == "l" and x == 0) or (side == "r" and x == 3):
            return BAND_LINE
        return mix(BAND_TOP, BAND_BOTTOM, y / (height - 1))

    return pixel


def write_main_pieces(folder):
    # The splitter: a light bar between two lines; the collapsed window shows its left five pixels.
    write_bmp(os.path.join(folder, "BackSplite.bmp"), 7, 32,
              lambda x, y: BAND_LINE if x in (0, 6) else mix(BAND_TOP, BAND_BOTTOM, x / 6))
    for prefix, height in (("SearchMidBk", 92), ("SearchLeftBk", 70), ("SearchBk", 61)):
        for side, width in (("l", 4), ("m", 1), ("r", 4)):
            write_bmp(os.path.join(folder, "%s%s.bmp" % (prefix, side)), width, height, band_piece(height, side))


# --- Buttons -----------------------------------------------------------------------------
def glyph_button(width, height, state, glyph, framed=False, dx=0, scale=1):
    """A tool button: see-through until hovered or pressed, a glyph in the state's ink.
    `framed` gives the normal state a face too (buttons that lie on busy backgrounds)."""
    top, bottom, border = BUTTON_STATES[state]
    face = rounded_face(width, height, top, bottom, border, 3)
    mark = centred_glyph(glyph, width, height, dx=dx, scale=scale)

    def pixel(x, y):
        c = mark(x, y)
        if c == "#":
            return STATE_INK[state]
        if c == "+":
            return mix(STATE_INK[state], (255, 255, 255), 0.5)
        if state == "n" and not framed:
            return KEY
        colour = face(x, y)
        return colour if colour else KEY

    return pixel


def with_drop(pixel, width, height, state):
    """Adds the small drop-down mark near the right edge of a button."""
    mark = centred_glyph("drop", 7, height, dx=width - 10)

    def drawn(x, y):
        return STATE_INK[state] if mark(x, y) == "#" else pixel(x, y)

    return drawn


# name, size, glyph: the bottom tool row, the group hall, the status drop-down and the
# create-discussion button.
TOOL_BUTTONS = (
    ("menu", 26, 26, "menu"),
    ("web", 28, 28, "globe"),
    ("setting", 28, 28, "gear"),
    ("msgmgr", 28, 28, "envelope"),
    ("createclass", 28, 28, "people_add"),
    ("search", 28, 28, "magnifier"),
)


def write_buttons(main):
    for state in "nhd":
        for name, width, height, glyph in TOOL_BUTTONS:
            write_bmp(os.path.join(main, "%s-%s.bmp" % (name, state)), width, height,
                      glyph_button(width, height, state, glyph))
        write_bmp(os.path.join(main, "hall_%s.bmp" % state), 28, 29, glyph_button(28, 29, state, "grid"))
        write_bmp(os.path.join(main, "status-%s.bmp" % state), 17, 14, glyph_button(17, 14, state, "down"))
        write_bmp(os.path.join(main, "create-%s.bmp" % state), 64, 19,
                  with_drop(glyph_button(64, 19, state, "plus", framed=True, dx=-8), 64, 19, state))
        # The question box: the big one leaves room at the right for the count text.
        write_bmp(os.path.join(main, "Question_%s.bmp" % state), 37, 22,
                  glyph_button(37, 22, state, "question", framed=True, dx=-10))
        write_bmp(os.path.join(main, "Question_Small_%s.bmp" % state), 24, 22,
                  glyph_button(24, 22, state, "question", framed=True))


def write_toggles(folder):
    """The right-column toggle, 7 x 51: "hide" points left (collapse), "show" points right."""
    for name, glyph in (("hide", "left"), ("show", "right")):
        for state in "nhd":
            top, bottom, border = BUTTON_STATES[state]
            mark = centred_glyph(glyph, 7, 51)

            def pixel(x, y, mark=mark, state=state, top=top, bottom=bottom, border=border):
                if mark(x, y) == "#":
                    return STATE_INK[state]
                if x in (0, 6):
                    return border
                return mix(top, bottom, x / 6)

            write_bmp(os.path.join(folder, "%s_%s.bmp" % (name, state)), 7, 51, pixel)


# --- Tabs --------------------------------------------------------------------------------
def tab_face(width, height, state):
    """Normal tabs let the band through; hovered ones get a light face, the selected one a
    white face open at the bottom."""
    if state == "n":
        return lambda x, y: KEY
    edge = TAB_LINE if state == "d" else BAND_LINE
    fill_top = (255, 255, 255) if state == "d" else BAND_TOP

    def pixel(x, y):
        if y < 2 and (x < 2 - y or x > width - 3 + y):
            return KEY
        if x in (0, width - 1) or y == 0:
            return edge
        return mix(fill_top, (255, 255, 255) if state == "d" else BAND_BOTTOM, y / (height - 1))

    return pixel


def tab_background(height):
    return lambda x, y: TAB_LINE if y == height - 1 else mix(BAND_TOP, BAND_BOTTOM, y / (height - 1))


def tab_icons(cell_width, height, glyphs):
    """An image list strip: the icons of the tabs for normal, hover and selected, four apart."""
    rows = {0: "n", 4: "h", 8: "d"}
    marks = [centred_glyph(g, cell_width, height) for g in glyphs]

    def pixel(x, y):
        cell, cx = divmod(x, cell_width)
        base = cell - cell % 4
        index = cell % 4
        if base not in rows or index >= len(marks):
            return KEY
        c = marks[index](cx, y)
        if c == "#":
            return STATE_INK[rows[base]]
        if c == "+":
            return mix(STATE_INK[rows[base]], (255, 255, 255), 0.5)
        return KEY

    return pixel


def write_tabs(main):
    for state in "nhd":
        write_bmp(os.path.join(main, "tab-%s.bmp" % state), 66, 29, tab_face(66, 29, state))
        write_bmp(os.path.join(main, "tabgroup-%s.bmp" % state), 51, 24, tab_face(51, 24, state))
    write_bmp(os.path.join(main, "tab_bk.bmp"), 4, 29, tab_background(29))
    write_bmp(os.path.join(main, "tabgroup-bk.bmp"), 4, 24, tab_background(24))
    # Image 0 the groups tab, image 1 the contacts tab.
    write_bmp_rle8(os.path.join(main, "tab_main.bmp"), 66 * 12, 29, tab_icons(66, 29, ("group", "person")))


# --- Head frame, menu icons, dialog pictures ---------------------------------------------
def head_frame(state):
    """51 x 51: a four-pixel rounded ring around the head picture, see-through outside."""
    ring = {"n": (200, 214, 230), "h": (120, 176, 236), "d": (76, 138, 210)}[state]
    face = rounded_face(51, 51, mix(ring, (255, 255, 255), 0.4), ring, mix(ring, (0, 0, 0), 0.2), 4)

    def pixel(x, y):
        colour = face(x, y)
        if colour is None:
            return KEY
        if 4 <= x < 47 and 4 <= y < 47:
            return (255, 255, 255)
        return colour

    return pixel


def menu_icon(glyph):
    mark = centred_glyph(glyph, 16, 16)

    def pixel(x, y):
        c = mark(x, y)
        if c == "#":
            return INK + (255,)
        if c == "+":
            return mix(INK, (255, 255, 255), 0.5) + (255,)
        return (0, 0, 0, 0)

    return pixel


def write_icons(folder):
    for name, glyph in (("setting", "gear"), ("search", "magnifier"), ("create", "people_add"),
                        ("about", "info"), ("exit", "power")):
        write_ico(os.path.join(folder, "%s.ico" % name), 16, menu_icon(glyph))


def about_banner(x, y):
    """381 x 70: the product mark on a caption-coloured band."""
    mark = logo(48)
    r, g, b, a = mark(x - 16, y - 11) if 16 <= x < 64 and 11 <= y < 59 else (0, 0, 0, 0)
    back = mix(CAPTION_TOP, HEADER_TOP, y / 69)
    return mix(back, (r, g, b), a / 255)


def exit_picture(x, y):
    """40 x 41: the close-choice dialog's picture, a power mark in a blue disc."""
    mark = centred_glyph("power", 40, 41)
    if (x - 19.5) ** 2 + (y - 20) ** 2 > 19 ** 2:
        return FACE
    if mark(x, y) == "#":
        return (255, 255, 255)
    return mix(CAPTION_TOP, CAPTION_BOTTOM, y / 40)


def msgmgr_toolbar():
    """The message manager's toolbar strip: export, delete and refresh, 24 x 24 each, on the key."""
    cells = [centred_glyph(name, 24, 24, scale=2) for name in ("arrow", "cross", "enter")]
    colour = (52, 104, 160)

    def pixel(x, y):
        return colour if cells[x // 24](x % 24, y) not in (".", " ") else KEY

    return pixel


def generate(root):
    lower = os.path.join(root, "main")
    write_main_frame(lower)
    write_main_pieces(lower)
    write_toggles(lower)
    main = os.path.join(root, "Main")
    write_buttons(main)
    write_tabs(main)
    write_bmp(os.path.join(main, "exit.bmp"), 40, 41, exit_picture)
    upper = os.path.join(root, "MAIN")
    for state in "nhd":
        write_bmp(os.path.join(upper, "HeadFrame_%s.bmp" % state), 51, 51, head_frame(state))
    write_icons(upper)
    write_bmp_rle8(os.path.join(root, "about", "baner.bmp"), 381, 70, about_banner)
    # The register dialog uses the dialog frame from its own folder.
    register = os.path.join(root, "msgmgr")
    write_frame(register)
    write_corner_masks(register)
    write_bmp(os.path.join(register, "toolbar.bmp"), 72, 24, msgmgr_toolbar())
    # The message manager's search button beside its search box.
    for state in "nhd":
        write_bmp(os.path.join(register, "search-%s.bmp" % state), 60, 26,
                  glyph_button(60, 26, state, "magnifier", framed=True))
    # The record pane's page buttons: first, previous, next and last page, with a disabled look.
    pages = (("RecordPageBTStart", "first"), ("RecordPageBTPre", "left"), ("RecordPageBTNext", "right"),
             ("RecordPageBTLast", "last"))
    for name, glyph in pages:
        for state in "nhdu":
            write_bmp(os.path.join(register, "%s_%s.bmp" % (name, state)), 16, 16, glyph_button(16, 16, state, glyph))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
