#!/usr/bin/python3
"""The real program on a virtual display converts a cursor theme from its
File menu: a small Windows scheme made here (three .cur files named after
their roles, each with its own hotspot) is typed into "Convert Cursor
Theme…" and written as an X theme at the default sizes; Yes to the question
that follows shows the theme's cursors in the browser. The files must be an
X theme: index.theme, one Xcursor file per role with every size and the
hotspot scaled (exact at the source's 32 pixels), alias links. Screenshots of the dialog and of the browser on
the converted theme are kept as vexmira-theme-dialog.png and
vexmira-theme-tiles.png in OUT_DIR when given. Exits 77 (skipped) without
xvfb-run.
usage: theme_xvfb_test.py VEXMIRA OUT_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402

PROGRAM = OUT = None
CAPTION = "Convert Cursor Theme"
# Role file of the scheme, hotspot at 32 pixels, and the X name it becomes.
SCHEME = [("arrow.cur", (3, 2), "left_ptr"), ("beam.cur", (15, 16), "xterm"), ("link.cur", (9, 1), "hand2")]


def cursor_bytes(side, hotspot, seed):
    """A one-entry .cur of side x side, 32-bit with alpha: a filled square
    whose colour depends on seed, transparent round its edge."""
    rows = []
    for y in range(side):
        row = b""
        for x in range(side):
            inside = 2 <= x < side - 2 and 2 <= y < side - 2
            row += bytes((seed * 40 % 256, 255 - x * 4, y * 4, 255)) if inside else b"\0\0\0\0"
        rows.append(row)
    pixels = b"".join(reversed(rows))  # bottom row first
    mask_row = ((side + 31) // 32) * 4
    mask = b"\0" * (mask_row * side)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    entry = struct.pack("<BBBBHHII", side, side, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def xcursor_images(path):
    """(nominal size, width, height, xhot, yhot, delay) of every image chunk
    of an Xcursor file, in table order."""
    with open(path, "rb") as f:
        data = f.read()
    magic, header, _version, count = struct.unpack_from("<4sIII", data, 0)
    if magic != b"Xcur":
        raise AssertionError("%s is not an Xcursor file" % path)
    out = []
    for i in range(count):
        kind, subtype, position = struct.unpack_from("<III", data, header + 12 * i)
        if kind == 0xFFFD0002:
            fields = struct.unpack_from("<9I", data, position)
            out.append((subtype,) + fields[4:9])
    return out


def open_dialog(x):
    """File, then the item's key; again until the dialog shows (the menu
    takes the keyboard a moment after it shows)."""
    for _ in range(10):
        open_menu(x, "Alt+f")
        settle()
        x.key("t")
        try:
            wait_for(lambda: CAPTION in x.titles(), "the conversion dialog", timeout=3)
            return
        except AssertionError:
            x.key("Escape")
    raise AssertionError("the conversion dialog did not open")


class ConvertThroughTheMenuTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.scheme = os.path.join(cls.tmp.name, "scheme")
        os.makedirs(cls.scheme)
        for i, (name, hotspot, _) in enumerate(SCHEME):
            with open(os.path.join(cls.scheme, name), "wb") as f:
                f.write(cursor_bytes(32, hotspot, i))
        cls.out = os.path.join(cls.tmp.name, "out")
        cls.theme = os.path.join(cls.out, "Tiny")
        shots = OUT and shutil.which("import")
        cls.program = Program(PROGRAM, cls.tmp.name, cls.scheme)
        cls.failure = None
        cls.steps = []
        try:
            x = Display()
            try:
                open_dialog(x)
                cls.steps.append("dialog")
                settle()
                # The source field has the focus; the others are reached by
                # their labels' keys.
                x.type(cls.scheme)
                x.key("Alt+o")
                x.type(cls.out)
                x.key("Alt+n")
                x.type("Tiny")
                settle()
                if shots:
                    subprocess.run(["import", "-window", "root", os.path.join(OUT, "vexmira-theme-dialog.png")],
                                   capture_output=True)
                x.key("Return")
                wait_for(lambda: os.path.isdir(cls.theme), "the theme to be written", timeout=60)
                cls.steps.append("converted")
                # The message about what was written asks whether to show it.
                wait_for(lambda: list(x.titles()).count(CAPTION) >= 2, "the message after the conversion")
                x.key("Alt+y")
                wait_for(lambda: list(x.titles()).count(CAPTION) == 0, "the dialog to close")
                cls.steps.append("shown")
                settle()
                if shots:
                    subprocess.run(["import", "-window", "root", os.path.join(OUT, "vexmira-theme-tiles.png")],
                                   capture_output=True)
                open_menu(x, "Alt+f")
                x.key("x")
            finally:
                x.close()
            cls.program.proc.wait(timeout=60)
        except Exception as e:  # reported by each test, with the program's output
            if shots:
                subprocess.run(["import", "-window", "root", os.path.join(OUT, "vexmira-theme-failure.png")],
                               capture_output=True)
            cls.failure = "%s (done: %s)\nprogram output:\n%s" % (e, ", ".join(cls.steps), cls.program.output())
        finally:
            cls.program.finish()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit(self):
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())

    def test_index_names_the_theme(self):
        with open(os.path.join(self.theme, "index.theme"), encoding="utf-8") as f:
            self.assertIn("Name=Tiny", f.read())

    def test_every_role_holds_each_size_with_its_hotspot_scaled(self):
        for _, (hx, hy), x_name in SCHEME:
            images = xcursor_images(os.path.join(self.theme, "cursors", x_name))
            self.assertEqual([(size, w, h) for size, w, h, _, _, _ in images],
                             [(size, size, size) for size in self.sizes()], x_name)
            for size, _, _, xh, yh, _ in images:
                # Scaled to the nearest pixel; how a half rounds is the
                # converter's choice, so a pixel either way is allowed.
                want = (hx * size / 32, hy * size / 32)
                self.assertLessEqual(abs(xh - want[0]), 1, "%s at %d: %s" % (x_name, size, (xh, yh)))
                self.assertLessEqual(abs(yh - want[1]), 1, "%s at %d: %s" % (x_name, size, (xh, yh)))
                if size == 32:
                    self.assertEqual((xh, yh), (hx, hy), x_name)

    def test_aliases_are_links_to_the_role(self):
        link = os.path.join(self.theme, "cursors", "default")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.path.realpath(link), os.path.realpath(os.path.join(self.theme, "cursors", "left_ptr")))

    @staticmethod
    def sizes():
        return (24, 32, 48, 64, 96, 128)


def main():
    def take(args):
        global PROGRAM, OUT
        PROGRAM = os.path.abspath(args[0])
        OUT = output_folder(args, 1)
    return run_under_xvfb(__file__, take)


if __name__ == "__main__":
    sys.exit(main())
