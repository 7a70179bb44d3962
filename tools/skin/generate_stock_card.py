#!/usr/bin/env python3
"""Draws the default skin's pictures of the stock card: the background of the intraday page's
diagnosis radar ("Main/rander.bmp", 242 x 162), a web of three pentagons and five spokes
around the radar's centre. Uses the helpers of generate.py.

    tools/skin/generate_stock_card.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mix, write_bmp  # noqa: E402

RADAR_SIZE = (242, 162)
# The radar's centre in the picture and its corners at a full score (company operation, money
# flow, finance risk, price risk, agency rating), as the page draws them.
RADAR_CENTRE = (110, 89)
RADAR_CORNERS = ((0, -70), (65, -22), (41, 55), (-43, 55), (-66, -22))
WEB = (196, 208, 224)
BACK_TOP = (250, 252, 255)
BACK_BOTTOM = (238, 244, 250)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def radar_segments():
    cx, cy = RADAR_CENTRE
    segments = []
    for share in (1 / 3, 2 / 3, 1.0):
        points = [(cx + x * share, cy + y * share) for x, y in RADAR_CORNERS]
        segments += [points[i] + points[(i + 1) % 5] for i in range(5)]
    segments += [(cx, cy, cx + x, cy + y) for x, y in RADAR_CORNERS]
    return segments


def radar_background():
    segments = radar_segments()

    def pixel(x, y):
        back = mix(BACK_TOP, BACK_BOTTOM, y / (RADAR_SIZE[1] - 1))
        near = min(segment_distance(x, y, *segment) for segment in segments)
        return mix(WEB, back, min(1.0, near / 0.8)) if near < 0.8 else back

    return pixel


def generate(root):
    write_bmp(os.path.join(root, "Main", "rander.bmp"), RADAR_SIZE[0], RADAR_SIZE[1], radar_background())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
