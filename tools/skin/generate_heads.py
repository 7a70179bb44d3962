#!/usr/bin/env python3
"""Draws the default skin's head pictures: the default heads of contacts without a picture of
their own ("Head/<number>.jpg", 40 x 40: number 0 the male head, 6 the female one) and the
small group mark of the message manager ("Main/grouptip.bmp", 16 x 16). Uses the helpers of
generate.py and generate_panels.py.

    tools/skin/generate_heads.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import KEY, write_bmp, write_jpg  # noqa: E402
from generate_panels import GROUP_HEAD, head_picture  # noqa: E402

# Head number -> the gradient behind the silhouette.
DEFAULT_HEADS = {
    0: ((110, 170, 236), (40, 96, 180)),   # male
    6: ((244, 150, 186), (200, 80, 130)),  # female
}


def generate(root):
    for number, colours in DEFAULT_HEADS.items():
        write_jpg(os.path.join(root, "Head", "%d.jpg" % number), 40, 40, head_picture(40, colours, "person", scale=3))
    write_bmp(os.path.join(root, "Main", "grouptip.bmp"), 16, 16, head_picture(16, GROUP_HEAD, "group", KEY))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default")
    generate(os.path.normpath(root))


if __name__ == "__main__":
    main()
