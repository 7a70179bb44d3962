#!/usr/bin/env python3
"""Draws the whole default skin: runs every picture script of this folder into one folder.

    tools/skin/generate_all.py [output folder]   (default: skin/default beside this tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402
import generate_chat  # noqa: E402
import generate_dialogs  # noqa: E402
import generate_faces  # noqa: E402
import generate_gift  # noqa: E402
import generate_heads  # noqa: E402
import generate_lecture_rooms  # noqa: E402
import generate_lists  # noqa: E402
import generate_login  # noqa: E402
import generate_main  # noqa: E402
import generate_panels  # noqa: E402
import generate_questions  # noqa: E402
import generate_resources  # noqa: E402
import generate_room_boxes  # noqa: E402
import generate_stock_card  # noqa: E402
import generate_stock_lists  # noqa: E402
import generate_stock_panel  # noqa: E402
import generate_teach  # noqa: E402
import generate_tray  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "skin", "default"))
    generate.generate(root)
    generate.generate_controls(root)
    for module in (generate_dialogs, generate_lists, generate_main, generate_panels, generate_login, generate_chat,
                   generate_faces, generate_tray, generate_teach, generate_room_boxes,
                   generate_lecture_rooms, generate_gift, generate_questions, generate_stock_lists,
                   generate_stock_card, generate_stock_panel, generate_heads, generate_resources):
        module.generate(root)


if __name__ == "__main__":
    main()
