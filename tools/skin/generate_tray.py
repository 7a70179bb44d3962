#!/usr/bin/env python3
"""Draws the tray's pictures: Notibar/<status>.ico for the own status (a filled dot, a ring for
invisible), Notibar/<kind>.ico for the kinds of pending messages (a square) and the blue head
band of the pending-message box, Notibar/MsgContainer_Head.bmp, and the warning sign of the
reconnection tip, Notibar/Tip_Icon.png, and its backgrounds by direction, Notibar/Tip_*.bmp.

    tools/skin/generate_tray.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mix, write_bmp, write_png  # noqa: E402
from glyphs import write_ico  # noqa: E402

SIZE = 16
STATUS_DOTS = {
    "online": (60, 190, 70),
    "offline": (150, 150, 150),
    "busy": (220, 60, 50),
    "away": (240, 190, 40),
}
HEAD_WIDTH, HEAD_HEIGHT = 217, 35
HEAD_TOP, HEAD_BOTTOM = (70, 150, 220), (30, 100, 180)
MESSAGE_KINDS = {
    "group": (60, 120, 220),
    "discuss": (150, 80, 200),
    "systemmsg": (240, 140, 30),
}


def shape(colour, square=False, ring=False):
    """pixel(x, y) -> (r, g, b, a): a dot or a square of `colour` with a darker rim."""
    rim = tuple(int(v * 0.6) for v in colour)

    def pixel(x, y):
        dx, dy = x - 7.5, y - 7.5
        reach = max(abs(dx), abs(dy)) if square else (dx * dx + dy * dy) ** 0.5
        if reach > 6.5:
            return (0, 0, 0, 0)
        if reach > 5.5:
            return rim + (255,)
        return (0, 0, 0, 0) if ring else colour + (255,)

    return pixel


def warning_sign(x, y):
    """An orange triangle with a dark mark in its middle, transparent around it."""
    half_width = (y + 1) / 2
    if y < 1 or y > 14 or abs(x - 7.5) > half_width:
        return (0, 0, 0, 0)
    if 7 <= x <= 8 and (5 <= y <= 10 or y == 12):
        return (60, 40, 0, 255)
    return (245, 160, 30, 255)


TIP_WIDTH, TIP_HEIGHT, TIP_POINTER = 214, 91, 12
TIP_FILL, TIP_EDGE, TIP_KEY = (255, 250, 215), (128, 128, 128), (255, 0, 228)
CLOSE_SIZE = 13
CLOSE_INK, CLOSE_HOT, CLOSE_HOT_INK = (96, 96, 96), (214, 64, 48), (255, 255, 255)


def tip(pointer_x, pointer_below):
    """The reconnection tip's background: a box with a pointer towards the tray icon, the key
    colour around them (the window's shape)."""
    top = 0 if pointer_below else TIP_POINTER
    bottom = TIP_HEIGHT - TIP_POINTER if pointer_below else TIP_HEIGHT

    def inside(x, y):
        if top <= y < bottom:
            return True
        depth = y - bottom + 1 if pointer_below else top - y
        return abs(x - pointer_x) < TIP_POINTER - depth

    def pixel(x, y):
        if not inside(x, y):
            return TIP_KEY
        edge = any(not (0 <= x + dx < TIP_WIDTH and 0 <= y + dy < TIP_HEIGHT and inside(x + dx, y + dy))
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return TIP_EDGE if edge else TIP_FILL
    return pixel


def close_button(hot):
    """The tip's close button: a cross on the tip's fill, white on red under the pointer."""
    def pixel(x, y):
        on_cross = 3 <= x <= CLOSE_SIZE - 4 and 3 <= y <= CLOSE_SIZE - 4 and (x == y or x + y == CLOSE_SIZE - 1)
        if hot:
            return CLOSE_HOT_INK if on_cross else CLOSE_HOT
        return CLOSE_INK if on_cross else TIP_FILL
    return pixel


def generate(root):
    folder = os.path.join(root, "Notibar")
    for name, colour in STATUS_DOTS.items():
        write_ico(os.path.join(folder, name + ".ico"), SIZE, shape(colour))
    write_ico(os.path.join(folder, "invisible.ico"), SIZE, shape(STATUS_DOTS["offline"], ring=True))
    for name, colour in MESSAGE_KINDS.items():
        write_ico(os.path.join(folder, name + ".ico"), SIZE, shape(colour, square=True))
    write_png(os.path.join(folder, "Tip_Icon.png"), SIZE, SIZE, warning_sign)
    for name, pointer_x, below in (("BR", TIP_WIDTH - 24, True), ("BL", 16, True), ("TL", 16, False),
                                   ("TR", TIP_WIDTH - 24, False)):
        write_bmp(os.path.join(folder, "Tip_%s.bmp" % name), TIP_WIDTH, TIP_HEIGHT, tip(pointer_x, below))
    write_bmp(os.path.join(folder, "Tip_Close_Normal.bmp"), CLOSE_SIZE, CLOSE_SIZE, close_button(False))
    write_bmp(os.path.join(folder, "Tip_Close_Over.bmp"), CLOSE_SIZE, CLOSE_SIZE, close_button(True))
    write_bmp(os.path.join(folder, "MsgContainer_Head.bmp"), HEAD_WIDTH, HEAD_HEIGHT,
              lambda x, y: mix(HEAD_TOP, HEAD_BOTTOM, y / (HEAD_HEIGHT - 1)))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")))
