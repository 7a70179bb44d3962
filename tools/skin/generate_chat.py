#!/usr/bin/env python3
"""Draws the default skin's chat pictures: the chat window's frame pieces, buttons and header
frame, the session, group and input toolbars, the side bar's tabs and background, the shared
stock list's page buttons, the stock tip, the notice strip's icon and the file-transfer item's
progress bar and buttons. Uses the drawing helpers of generate.py, glyphs.py and generate_main.py.

Each picture goes to the folder spelt as the code names it: the window frame, the bar
backgrounds, the picture placeholders and the side bar's background to "chat", the buttons,
tabs and stock pictures to "Chat".

    tools/skin/generate_chat.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import BUTTON_STATES, KEY, mix, write_bmp, write_png  # noqa: E402
from generate_main import STATE_INK, glyph_button, with_drop  # noqa: E402
from generate_panels import BITMAP_KEY  # noqa: E402
from glyphs import GLYPHS, centred_glyph, rounded_face  # noqa: E402

FRAME_TOP = (221, 238, 250)
FRAME_BOTTOM = (196, 224, 244)
FRAME_LINE = (96, 150, 196)
BAR_TOP = (236, 244, 252)
BAR_BOTTOM = (214, 230, 246)
SIDEBAR = (236, 247, 251)
TAB_LINE = (51, 150, 219)
STOCK_BACK = (222, 223, 233)

# Marks of the chat buttons that the shared glyph set lacks.
CHAT_GLYPHS = {
    "font": [
        "...##...",
        "..####..",
        "..#..#..",
        ".##..##.",
        ".######.",
        "##....##",
        "##....##",
    ],
    "face": [
        "..####..",
        ".#....#.",
        "#.#..#.#",
        "#......#",
        "#.#..#.#",
        "#..##..#",
        ".#....#.",
        "..####..",
    ],
    "picture": [
        "##########",
        "#........#",
        "#.##.....#",
        "#.##...#.#",
        "#.....###",
        "#..#####.#",
        "#.#######",
        "##########",
    ],
    "capture": [
        "##..##..##",
        "#........#",
        "..........",
        "#........#",
        "#........#",
        "..........",
        "#........#",
        "##..##..##",
    ],
    "forbid": [
        "..####..",
        ".#....#.",
        "#....#.#",
        "#...#..#",
        "#..#...#",
        "#.#....#",
        ".#....#.",
        "..####..",
    ],
    "send": [
        "#.......",
        "###.....",
        "#####...",
        "########",
        "#####...",
        "###.....",
        "#.......",
    ],
    "vote": [
        "......##",
        "......##",
        "...##.##",
        "...##.##",
        "##.##.##",
        "##.##.##",
    ],
    "up": [
        "....#....",
        "...###...",
        "..#####..",
        ".#######.",
        "#########",
    ],
    "speaker": [
        "....#...",
        "...##.#.",
        "####..#.",
        "####.#.#",
        "####.#.#",
        "####..#.",
        "...##.#.",
        "....#...",
    ],
    "speaker_off": [
        "....#.....",
        "...##.....",
        "####..#..#",
        "####...##.",
        "####...##.",
        "####..#..#",
        "...##.....",
        "....#.....",
    ],
    "mic_off": [
        "..##...#",
        ".####.#.",
        ".####.#.",
        ".###.#..",
        "#.##.#.#",
        ".#.#.#..",
        "..#.#...",
        "..##....",
        ".####...",
    ],
    "mic": [
        "..##..",
        ".####.",
        ".####.",
        ".####.",
        "#.##.#",
        ".#..#.",
        "..##..",
        "..##..",
        ".####.",
    ],
    "record": [
        "..###..",
        ".#####.",
        "#######",
        "#######",
        "#######",
        ".#####.",
        "..###..",
    ],
    "stop_record": [
        "#######",
        "#######",
        "#######",
        "#######",
        "#######",
        "#######",
        "#######",
    ],
}
GLYPHS.update(CHAT_GLYPHS)

# The gift box button's present: "r" the box, "y" its ribbon and bow.
PRESENT = [
    ".yyy...yyy.",
    "...yy.yy...",
    "rrrrryrrrrr",
    "rrrrryrrrrr",
    ".rrrryrrrr.",
    ".rrrryrrrr.",
    ".rrrryrrrr.",
    ".rrrryrrrr.",
    ".rrrryrrrr.",
    ".rrrryrrrr.",
]
GLYPHS["present"] = PRESENT
PRESENT_INK = {"r": {"n": (206, 48, 52), "h": (228, 60, 60), "d": (176, 36, 40)},
               "y": {"n": (236, 176, 30), "h": (250, 196, 40), "d": (210, 150, 20)}}


def present_button(width, height, state):
    """The gift box button: a red present with a golden ribbon on a framed face, in colour so
    that it stands out of the quick bar."""
    face = rounded_face(width, height, *BUTTON_STATES[state], 3)
    mark = centred_glyph("present", width, height)

    def pixel(x, y):
        c = mark(x, y)
        if c in PRESENT_INK:
            return PRESENT_INK[c][state]
        return face(x, y) or KEY

    return pixel

# Toolbar pictures (39 x 38): base name, glyph.
TOOL_PICTURES = (
    ("bigtb_send", "send"),
    ("Invite", "people_add"),
    ("bigtb_Add", "plus"),
    ("report", "info"),
    ("Star_Teach", "crown"),
    ("Recharge", "candles"),
    ("ask", "question"),
    ("Vote", "vote"),
    ("Offic_Stok", "grid"),
    ("setting", "gear"),
)
# The group toolbar's disabled pictures (the settings button reuses its normal one).
DISABLED_TOOLS = ("Star_Teach", "Invite", "Recharge", "ask", "Vote", "Offic_Stok")
# Quickbar pictures (26 x 24): base name, glyph; states "", "2", "3".
QUICK_PICTURES = (("font", "font"), ("face", "face"), ("pic", "picture"), ("catch", "capture"),
                  ("forbiden", "forbid"), ("unforbiden", "people_remove"))
STATES = ("n", "h", "d")


# The tool bars' glyphs are drawn at twice their size: at one they are specks on 39-pixel buttons.
TOOL_GLYPH_SCALE = 2


def tool_picture(width, height, state, glyph, disabled=False):
    if disabled:
        face = rounded_face(width, height, *BUTTON_STATES["u"], 3)
        mark = centred_glyph(glyph, width, height, scale=TOOL_GLYPH_SCALE)

        def grey(x, y):
            if mark(x, y) == "#":
                return STATE_INK["u"]
            return KEY

        return grey
    return glyph_button(width, height, state, glyph, scale=TOOL_GLYPH_SCALE)


def drop_arrow(width, height, state, background):
    mark = centred_glyph("drop", width, height)
    return lambda x, y: STATE_INK[state] if mark(x, y) == "#" else background


def plain(colour):
    return lambda x, y: colour


def vertical(top, bottom, height):
    return lambda x, y: mix(top, bottom, y / max(height - 1, 1))


def write_toolbars(folder, backgrounds):
    for name, glyph in TOOL_PICTURES:
        for state in STATES:
            write_bmp(os.path.join(folder, "%s_%s.bmp" % (name, state)), 39, 38, tool_picture(39, 38, state, glyph))
    for name, glyph in TOOL_PICTURES:
        if name in DISABLED_TOOLS:
            write_bmp(os.path.join(folder, name + "_disab.bmp"), 39, 38, tool_picture(39, 38, "n", glyph, True))
    for index, state in enumerate(STATES, 1):
        write_bmp(os.path.join(folder, "exit_dis%d.bmp" % index), 39, 38, tool_picture(39, 38, state, "power"))
        for name in ("toolBuddybar_drop", "toolbar_drop"):
            write_bmp(os.path.join(folder, "%s%d.bmp" % (name, index)), 12, 38, drop_arrow(12, 38, state, KEY))
        write_bmp(os.path.join(folder, "quickbar_drop%d.bmp" % index), 10, 20, drop_arrow(10, 20, state, KEY))
    write_bmp(os.path.join(backgrounds, "bt_back.bmp"), 4, 38, vertical(BAR_TOP, BAR_BOTTOM, 38))
    for name, glyph in QUICK_PICTURES:
        for suffix, state in zip(("", "2", "3"), STATES):
            write_bmp(os.path.join(folder, "%s%s.bmp" % (name, suffix)), 26, 24, glyph_button(26, 24, state, glyph))
    # The quickbar strip is a light bar of the window's body, shaded like the toolbar's.
    for side in ("l", "m", "r"):
        write_bmp(os.path.join(backgrounds, "quickbar_%s.bmp" % side), 4, 30, vertical(BAR_TOP, BAR_BOTTOM, 30))


def write_window(folder, frame):
    """The chat window's frame (a header band of 83 pixels over a light body) and buttons."""
    header = vertical(FRAME_TOP, FRAME_BOTTOM, 83)

    def edge(x, y):
        return FRAME_LINE

    pieces = {
        "BackgroundLT.bmp": (6, 83, lambda x, y: FRAME_LINE if x == 0 or y == 0 else header(x, y)),
        "BackgroundT.bmp": (1, 83, lambda x, y: FRAME_LINE if y == 0 else header(x, y)),
        "BackgroundRT.bmp": (6, 83, lambda x, y: FRAME_LINE if x == 5 or y == 0 else header(x, y)),
        "BackgroundL.bmp": (3, 1, lambda x, y: FRAME_LINE if x == 0 else FRAME_BOTTOM),
        "BackgroundR.bmp": (3, 1, lambda x, y: FRAME_LINE if x == 2 else FRAME_BOTTOM),
        "BackgroundB.bmp": (1, 3, lambda x, y: FRAME_LINE if y == 2 else FRAME_BOTTOM),
        "BackgroundLB.bmp": (6, 3, lambda x, y: FRAME_LINE if x == 0 or y == 2 else FRAME_BOTTOM),
        "BackgroundRB.bmp": (6, 3, lambda x, y: FRAME_LINE if x == 5 or y == 2 else FRAME_BOTTOM),
        "BackgroundC.bmp": (1, 1, plain(FRAME_BOTTOM)),
        "Split_Bk.bmp": (7, 8, lambda x, y: FRAME_LINE if x in (0, 6) else mix(BAR_TOP, BAR_BOTTOM, x / 6)),
    }
    # The right-hand pieces of each layout (panel hidden, records, member list, files) share
    # the frame's look.
    for layout in ("short", "long", "list", "file"):
        pieces["righttop_%s.bmp" % layout] = (6, 83, lambda x, y: FRAME_LINE if x == 5 or y == 0 else header(x, y))
        pieces["rightbottom_%s.bmp" % layout] = (6, 3, lambda x, y: FRAME_LINE if x == 5 or y == 2 else FRAME_BOTTOM)
        pieces["right_%s.bmp" % layout] = (3, 1, edge)
    for name, (width, height, pixel) in pieces.items():
        write_bmp(os.path.join(frame, name), width, height, pixel)
    for state in STATES:
        write_bmp(os.path.join(folder, "send_l_%s.bmp" % state), 60, 24, glyph_button(60, 24, state, "send", True))
        write_bmp(os.path.join(folder, "send_r_%s.bmp" % state), 24, 24, glyph_button(24, 24, state, "drop", True))
    for index, state in enumerate(STATES, 1):
        history = with_drop(glyph_button(84, 24, state, "envelope", True, dx=-6), 84, 24, state)
        write_bmp(os.path.join(folder, "history%d.bmp" % index), 84, 24, history)
    for name, glyph in (("hide", "right"), ("show", "left")):
        for state in ("h", "d"):
            write_bmp(os.path.join(folder, "%s_%s.bmp" % (name, state)), 7, 52, glyph_button(7, 52, state, glyph, True))
    ring = rounded_face(36, 36, (255, 255, 255), (230, 238, 246), FRAME_LINE, 3)
    # Drawn as a transparent bitmap, whose key is not magenta.
    write_bmp(os.path.join(folder, "HeadFrame.bmp"), 36, 36, lambda x, y: ring(x, y) or BITMAP_KEY)
    for name, glyph in (("Image_recv", "picture"), ("Image_fail", "cross")):
        mark = centred_glyph(glyph, 32, 32, scale=2)
        write_bmp(os.path.join(frame, name + ".bmp"), 32, 32,
                  lambda x, y, mark=mark: (150, 160, 172) if mark(x, y) == "#" else (244, 246, 248))


def write_side_bar(folder, background):
    for name, state in (("Normal", "n"), ("Select", "d"), ("Hover", "h")):
        top, bottom, _ = BUTTON_STATES[state]
        write_bmp(os.path.join(folder, "SideBarTab_%s.bmp" % name), 80, 24,
                  lambda x, y, t=top, b=bottom: TAB_LINE if y == 0 or x in (0, 79) else mix(t, b, y / 23))
    write_bmp(os.path.join(folder, "tabbk.bmp"), 4, 24, lambda x, y: TAB_LINE if y == 23 else SIDEBAR)
    write_bmp(os.path.join(background, "sidebar_background.bmp"), 8, 8,
              lambda x, y: mix(SIDEBAR, (255, 255, 255), 0.5) if (x + y) % 8 == 0 else SIDEBAR)


def write_stock_pictures(folder, tips):
    up = centred_glyph("up", 9, 5)
    write_bmp(os.path.join(folder, "Stock_Up.bmp"), 9, 5, lambda x, y: (90, 100, 120) if up(x, y) == "#" else KEY)
    write_bmp(os.path.join(folder, "Stock_Down.bmp"), 9, 5,
              lambda x, y: (90, 100, 120) if up(x, 4 - y) == "#" else KEY)
    write_bmp(os.path.join(tips, "back.bmp"), 245, 21,
              lambda x, y: FRAME_LINE if x in (0, 244) or y in (0, 20) else STOCK_BACK)
    for name, glyph in (("add", "plus"), ("info", "info"), ("go", "right"), ("isadded", "badge")):
        for index, state in enumerate(STATES, 1):
            picture = glyph_button(15, 21, state, glyph, True)
            write_bmp(os.path.join(tips, "%s%02d.bmp" % (name, index)), 15, 21, picture)


def write_file_transfer(folder):
    """The transfer item's progress bar (an empty trough and its blue fill) and the background
    of its small text buttons."""
    trough = lambda x, y: FRAME_LINE if y in (0, 9) or x in (0, 195) else (240, 244, 248)
    write_bmp(os.path.join(folder, "FileTransfer", "progress_background.bmp"), 196, 10, trough)
    write_bmp(os.path.join(folder, "FileTransfer", "progress_forground.bmp"), 196, 10,
              lambda x, y: mix((110, 180, 240), (40, 120, 200), y / 9))
    write_bmp(os.path.join(folder, "filetrans_btnbk.bmp"), 24, 12, lambda x, y: mix(BAR_TOP, BAR_BOTTOM, y / 11))


def write_voice_controls(folder):
    """The group window's speaker, microphone, microphone-extra, record and stop-recording buttons
    (with their disabled looks), the gift button, and the volume slider's track, active part and thumb."""
    buttons = (("Speaker", "speaker", 28, True), ("Mic", "mic", 26, True), ("MicEx", "drop", 17, False),
               ("Record", "record", 86, True), ("stopRecord", "stop_record", 86, True))
    for name, glyph, width, disabled in buttons:
        for state in STATES:
            write_bmp(os.path.join(folder, "%s_%s.bmp" % (name, state)), width, 27, glyph_button(width, 27, state, glyph))
        if disabled:
            write_bmp(os.path.join(folder, name + "_disable.bmp"), width, 27, tool_picture(width, 27, "n", glyph, True))
    # The muted speaker and microphone.
    for name, glyph, width in (("Speaker2", "speaker_off", 28), ("Mic2", "mic_off", 26)):
        for state in STATES:
            write_bmp(os.path.join(folder, "%s_%s.bmp" % (name, state)), width, 27, glyph_button(width, 27, state, glyph))
    for state in STATES:
        write_bmp(os.path.join(folder, "gift_btn_%s.bmp" % state), 27, 24, present_button(27, 24, state))

    def trough(fill):
        return lambda x, y: fill if 6 <= y <= 9 else (FRAME_LINE if y in (5, 10) else KEY)

    write_bmp(os.path.join(folder, "Slider_bk.bmp"), 55, 16, trough((240, 244, 248)))
    write_bmp(os.path.join(folder, "Mic_Active.bmp"), 55, 16, trough((70, 150, 220)))
    write_bmp(os.path.join(folder, "Slider_disable.bmp"), 55, 16, trough((200, 200, 200)))
    knob = rounded_face(9, 16, (250, 252, 255), (196, 224, 244), FRAME_LINE, 3)
    write_bmp(os.path.join(folder, "Slider_Thumb.bmp"), 9, 16, lambda x, y: knob(x, y) or KEY)
    grey = rounded_face(9, 16, (230, 230, 230), (200, 200, 200), (150, 150, 150), 3)
    write_bmp(os.path.join(folder, "Slider_Thumb_disable.bmp"), 9, 16, lambda x, y: grey(x, y) or KEY)
    # The audio settings page's wider sliders: track, filled part, input level and thumb.
    write_bmp(os.path.join(folder, "Audio_Slider.bmp"), 270, 16, trough((240, 244, 248)))
    write_bmp(os.path.join(folder, "Audio_Slider_Active.bmp"), 270, 16, trough((70, 150, 220)))
    write_bmp(os.path.join(folder, "Audio_Expend.bmp"), 270, 16, trough((90, 200, 110)))
    write_bmp(os.path.join(folder, "Audio_Thumb.bmp"), 9, 16, lambda x, y: knob(x, y) or KEY)


def generate(root):
    chat, lower = os.path.join(root, "Chat"), os.path.join(root, "chat")
    write_file_transfer(chat)
    write_voice_controls(chat)
    write_toolbars(chat, lower)
    write_window(chat, lower)
    write_side_bar(os.path.join(chat, "SideBar"), os.path.join(lower, "sidebar"))
    write_stock_pictures(chat, os.path.join(chat, "StockTips"))
    info = centred_glyph("info", 17, 16)
    write_png(os.path.join(root, "bluebar", "info.png"), 17, 16,
              lambda x, y: (46, 100, 184, 255) if info(x, y) == "#" else (0, 0, 0, 0))
    # Drawn as a colour-keyed bitmap: its see-through pixels take the bitmap key, not magenta.
    discuss = centred_glyph("bubbles", 32, 32, scale=2)
    write_bmp(os.path.join(root, "Main", "discuss-s.bmp"), 32, 32,
              lambda x, y: (46, 100, 184) if discuss(x, y) == "#" else BITMAP_KEY)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
