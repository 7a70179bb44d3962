#!/usr/bin/env python3
"""Checks of the default skin: the checked-in pictures are what the scripts draw, every
skin picture the windows name by a literal exists, the chat window's bars belong to its light
body, and the compressed writers (RLE8 BMP, GIF) produce streams that decode back to their
input.

    python3 tools/skin/skin_pictures_test.py
"""
import filecmp
import os
import random
import re
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIN = os.path.join(TREE, "skin", "default")
sys.path.insert(0, HERE)
import generate  # noqa: E402
import generate_all  # noqa: E402
import generate_chat  # noqa: E402
import generate_login  # noqa: E402
import generate_panels  # noqa: E402

PICTURE = re.compile(r'"([^"\n]+\.(?:bmp|png|gif|ico|jpg))"', re.IGNORECASE)
# The start of a picture name completed at run time: a folder, a name, no extension
# ("Chat\\stopRecord_", completed with "n.bmp", "h.bmp", ...).
STEM = re.compile(r'"([A-Za-z]+\\\\[^"\n.%:\\]+)"')


def lzw_decode(data, min_code_size):
    """A plain GIF LZW decoder (codes packed least significant bit first)."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    bits = int.from_bytes(data, "little")
    position, size = 0, min_code_size + 1
    table, previous, out = None, None, bytearray()
    while True:
        code = (bits >> position) & ((1 << size) - 1)
        position += size
        if code == clear:
            table = [bytes((i,)) for i in range(clear)] + [b"", b""]
            size, previous = min_code_size + 1, None
            continue
        if code == end:
            return bytes(out)
        if previous is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else previous + previous[:1]
            table.append(previous + entry[:1])
            if len(table) == 1 << size and size < 12:
                size += 1
        out += entry
        previous = entry


def gif_frames(data):
    """The LZW streams of a GIF's images, joined from their sub-blocks."""
    flags = data[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    frames = []
    while data[at] != 0x3B:
        if data[at] == 0x21:
            at += 2
            while data[at]:
                at += data[at] + 1
            at += 1
            continue
        at += 10
        min_code_size = data[at]
        at += 1
        stream = bytearray()
        while data[at]:
            stream += data[at + 1:at + 1 + data[at]]
            at += data[at] + 1
        at += 1
        frames.append(lzw_decode(bytes(stream), min_code_size))
    return frames


def rle8_rows(path):
    """The palette indexes of an RLE8 BMP, top row first, and its palette size."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bit_count, compression = struct.unpack_from("<iiHHI", data, 18)
    colours = struct.unpack_from("<I", data, 46)[0]
    assert (bit_count, compression) == (8, 1)
    rows, row, at = [], [], offset
    while True:
        count, value = data[at], data[at + 1]
        at += 2
        if count:
            row += [value] * count
        elif value in (0, 1):
            rows.append(row)
            row = []
            if value == 1:
                break
    assert len(rows) == height and all(len(r) == width for r in rows)
    return rows[::-1], colours


def bmp_pixels(path):
    """The (r, g, b) rows of a 24-bit BMP, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bit_count = struct.unpack_from("<iiHH", data, 18)
    assert bit_count == 24
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        at = offset + y * row_size
        rows.append([tuple(data[at + 3 * x:at + 3 * x + 3][::-1]) for x in range(width)])
    return rows[::-1]


def lightness(colour):
    r, g, b = colour
    return (299 * r + 587 * g + 114 * b) // 1000


def contrast(a, b):
    """The contrast ratio of two colours, 1 to 21, as for text on a background."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class GeneratedSkinTest(unittest.TestCase):
    def test_checked_in_pictures_are_what_the_scripts_draw(self):
        with tempfile.TemporaryDirectory() as out:
            sys.argv = ["generate_all.py", out]
            generate_all.main()
            drawn = sorted(os.path.relpath(os.path.join(d, n), out) for d, _, ns in os.walk(out) for n in ns)
            stored = sorted(os.path.relpath(os.path.join(d, n), SKIN) for d, _, ns in os.walk(SKIN) for n in ns
                            if PICTURE.match('"%s"' % n))
            self.assertEqual(drawn, stored)
            changed = [name for name in drawn
                       if not filecmp.cmp(os.path.join(out, name), os.path.join(SKIN, name), shallow=False)]
            self.assertEqual(changed, [])

    def test_chat_bars_are_as_light_as_the_window_body(self):
        body = lightness(bmp_pixels(os.path.join(SKIN, "chat", "BackgroundC.bmp"))[0][0])
        for name in ("quickbar_l.bmp", "quickbar_m.bmp", "quickbar_r.bmp", "bt_back.bmp"):
            with self.subTest(name):
                darkest = min(lightness(c) for row in bmp_pixels(os.path.join(SKIN, "chat", name)) for c in row)
                self.assertGreaterEqual(darkest, body)
        # The quickbar's buttons let the strip through until they are hovered.
        for name in ("font.bmp", "face.bmp", "pic.bmp", "catch.bmp", "forbiden.bmp", "unforbiden.bmp"):
            with self.subTest(name):
                self.assertEqual(bmp_pixels(os.path.join(SKIN, "Chat", name))[0][0], generate.KEY)

    def test_chat_tool_buttons_stand_out_of_their_bars(self):
        # Their glyphs contrast with the window body as text must (4.5:1), and the tool bars'
        # glyphs at least 16 of their 38 pixels: specks in a mild grey went unseen.
        body = bmp_pixels(os.path.join(SKIN, "chat", "BackgroundC.bmp"))[0][0]
        tools = ["%s_n.bmp" % name for name, _ in generate_chat.TOOL_PICTURES] + ["exit_dis1.bmp"]
        quick = ["%s.bmp" % name for name, _ in generate_chat.QUICK_PICTURES]
        for name in tools + quick:
            with self.subTest(name):
                rows = bmp_pixels(os.path.join(SKIN, "Chat", name))
                ink = [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row)
                       if c != generate.KEY and contrast(c, body) >= 4.5]
                self.assertTrue(ink)
                if name in tools:
                    extent = max(max(p[i] for p in ink) - min(p[i] for p in ink) + 1 for i in (0, 1))
                    self.assertGreaterEqual(extent, 16)

    def test_caption_buttons_read_on_light_and_dark_captions(self):
        # The buttons are drawn on the dialogs' dark caption and on the chat and group windows'
        # light one: on each, some of the glyph stands out as a graphic must (3:1).
        import generate_dialogs  # noqa: E402
        for name in ("MinimizeNormal.bmp", "MaxMizeNormal.bmp", "SmallMizeNormal.bmp", "CloseNormal.bmp"):
            ink = {c for row in bmp_pixels(os.path.join(SKIN, "dialog", name)) for c in row if c != generate.KEY}
            for caption in (generate_chat.FRAME_TOP, generate_dialogs.CAPTION_TOP):
                with self.subTest(name=name, caption=caption):
                    self.assertGreaterEqual(max(contrast(c, caption) for c in ink), 3)

    def test_gift_links_show_a_word_as_tall_as_text(self):
        # A link is its word: ink as tall as 11-pixel text, not a bar of dots standing in for it.
        for name in ("detail_n.bmp", "gift_recharge_n.bmp", "cash_n.bmp"):
            with self.subTest(name):
                rows = bmp_pixels(os.path.join(SKIN, "chat", name))
                inked = [y for y, row in enumerate(rows) if any(c != generate.KEY for c in row)]
                self.assertGreaterEqual(max(inked) - min(inked) + 1, 10)

    def test_transparent_bitmaps_are_keyed_with_the_bitmap_key(self):
        # The transparent-bitmap helper leaves out (255, 0, 228); magenta would show.
        for name in (os.path.join("Chat", "HeadFrame.bmp"), os.path.join("bluebar", "close.bmp")):
            with self.subTest(name):
                pixels = {c for row in bmp_pixels(os.path.join(SKIN, name)) for c in row}
                self.assertIn(generate_panels.BITMAP_KEY, pixels)
                self.assertNotIn(generate.KEY, pixels)

    def test_every_named_skin_picture_exists(self):
        missing = set()
        for folder in ("mainwindow", "misc", "controls", "skin/src", "chat"):
            for directory, _, names in os.walk(os.path.join(TREE, folder)):
                if re.search(r"(^|/)tests?(/|$)", os.path.relpath(directory, TREE)):
                    continue
                for name in names:
                    if not name.endswith(".cpp"):
                        continue
                    with open(os.path.join(directory, name), encoding="utf-8") as f:
                        code = "\n".join(line for line in f if not line.lstrip().startswith("//"))
                    for literal in PICTURE.findall(code):
                        relative = literal.replace("\\\\", "/")
                        if "/" not in relative or ":" in relative:
                            continue  # a piece name joined to a folder elsewhere, or another root
                        if "%" in relative:
                            continue  # a pattern ("Face\\%d.gif") filled in at run time
                        if relative.startswith("Skin/"):
                            relative = relative[len("Skin/"):]
                        # A name filled in at run time ("Face/%1.gif") is checked by its first index.
                        relative = relative.replace("%1", "0").replace("%d", "0")
                        if not os.path.isfile(os.path.join(SKIN, relative)):
                            missing.add(relative)
                    # A name put together at run time: every stem of the file with every ending
                    # the file has for it (a picture piece without a folder).
                    endings = [e for e in PICTURE.findall(code) if "\\" not in e and "/" not in e]
                    for stem in STEM.findall(code):
                        for ending in endings:
                            relative = (stem + ending).replace("\\\\", "/")
                            if not os.path.isfile(os.path.join(SKIN, relative)):
                                missing.add(relative)
        self.assertEqual(sorted(missing), [])


class CompressedWritersTest(unittest.TestCase):
    def test_gif_streams_decode_to_their_frames(self):
        noisy = random.Random(7)
        cases = {
            "one value": [bytes((5,))],
            "flat": [bytes(300)],
            # Enough different runs to fill the code table and force a clear.
            "noise": [bytes(noisy.randrange(8) for _ in range(40000))],
            "spinner": generate_login.spinner_frames(148, 108),
        }
        for label, frames in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as out:
                path = os.path.join(out, "a.gif")
                width = len(frames[0]) if label != "spinner" else 148
                generate_login.write_gif(path, width, len(frames[0]) // width, frames, 100)
                with open(path, "rb") as f:
                    self.assertEqual(gif_frames(f.read()), [bytes(frame) for frame in frames])

    def test_rle8_rows_keep_runs_longer_than_a_count_byte(self):
        def pixel(x, y):
            return (0, 0, 0) if x < 300 else ((x * 7 + y) % 5 * 40, 0, y * 50)

        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "a.bmp")
            generate.write_bmp_rle8(path, 310, 3, pixel)
            rows, colours = rle8_rows(path)
        palette_order = {}
        expected = [[palette_order.setdefault(pixel(x, y), len(palette_order)) for x in range(310)]
                    for y in (2, 1, 0)][::-1]
        self.assertEqual(rows, expected)
        self.assertEqual(colours, len(palette_order))

    def test_rle8_refuses_more_than_256_colours(self):
        with tempfile.TemporaryDirectory() as out:
            with self.assertRaises(ValueError):
                generate.write_bmp_rle8(os.path.join(out, "a.bmp"), 257, 1, lambda x, y: (x % 256, x // 256, 0))


if __name__ == "__main__":
    unittest.main()
