#!/usr/bin/python3
"""The icon designer's path in the real program on a virtual display, by
keys, menus and the mouse: File > New (Ctrl+N) makes an icon of 16, 32, 48
and 256 pixels at 32 bits on a transparent background (the sizes ticked by
Tab and Space in the dialog); the pencil, chosen by its key B, draws a stroke
across the 16-pixel frame in the foreground colour at half opacity (the
colour a user left chosen in an earlier session, so in the settings);
Frames > Add Sizes adds 24 pixels; File > Save As writes made.ico and File >
Exit ends the program. icotool and Pillow then read five entries in size
order, all 32-bit, the stroke's colour and alpha exact and the background
transparent. Screenshots of the New dialog and of the drawn icon are kept in
OUT_DIR when given. Exits 77 (skipped) without xvfb-run or icotool.
usage: designer_xvfb_test.py VEXMIRA [OUT_DIR]"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, SCREEN, STATUS_BAR, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402
from save_xvfb_test import file_done, press_until  # noqa: E402

PROGRAM = OUT = None
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"), ("icotool", "icoutils"))
# RGB(50, 128, 200) at alpha 128: the top byte of the stored colour is its
# transparency, 255 minus the alpha.
INK = (50, 128, 200, 128)
SETTINGS = "[Software]\nQuorvane\\Vexmira\\Config\\Display\\cur.edit.color=dword:7fc88032\n"
# The colour of the dotted frame and its handles around the shown frame.
FRAME_COLOUR = (60, 30, 230)
# The stroke, in pixels of the 16-pixel frame: row 8 from column 2 to 13.
STROKE_ROW, STROKE_FROM, STROKE_TO = 8, 2, 13


def screenshot(path):
    done = subprocess.run(["import", "-window", "root", path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError("import failed: %s" % done.stderr)
    with Image.open(path) as im:
        return im.convert("RGB")


def shown_frame(im):
    """The shown frame's box on the screen (left, top, side) from the handles
    of its dotted frame: they stand four pixels outside each corner."""
    px = im.load()
    found = [(x, y) for y in range(SCREEN[1] // 3, SCREEN[1] - 40) for x in range(250, SCREEN[0] // 2 + 300)
             if px[x, y] == FRAME_COLOUR]
    if not found:
        raise AssertionError("no framed canvas on the screen")
    left, top = min(p[0] for p in found) + 4, min(p[1] for p in found) + 4
    right, bottom = max(p[0] for p in found) - 3, max(p[1] for p in found) - 3
    if right - left != bottom - top:
        raise AssertionError("the framed canvas %s is not square" % ((left, top, right, bottom),))
    return left, top, right - left


class DesignerPathTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        work = os.path.join(cls.tmp.name, "icons")
        os.makedirs(work)
        cls.shots = os.path.join(cls.tmp.name, "shots")
        os.makedirs(cls.shots)
        cls.icon = os.path.join(work, "made.ico")
        cls.program = Program(PROGRAM, cls.tmp.name, work, settings=SETTINGS)
        cls.failure = None
        try:
            x = Display()
            try:
                cls.drive(x)
            finally:
                x.close()
            cls.program.proc.wait(timeout=60)
        except Exception as e:  # reported by each test, with the windows shown and the program's output
            try:
                shown = Display()
                titles = shown.titles()
                shown.close()
                cls.keep(screenshot(os.path.join(cls.shots, "failed.png")), "vexmira-designer-failed.png")
            except Exception:
                titles = []
            cls.failure = "%s\nwindows: %s\nprogram output:\n%s" % (e, titles, cls.program.output())
        finally:
            cls.program.finish()

    @classmethod
    def keep(cls, im, name):
        if OUT:
            im.save(os.path.join(OUT, name))

    @classmethod
    def drive(cls, x):
        wait_for(lambda: any(t.startswith("Vexmira - ") for t in x.titles()), "the main window", timeout=90)
        settle()
        x.click(*STATUS_BAR)
        # The windows shown while nothing runs: a change's progress window
        # must be gone before a menu is opened (a menu counts as one more).
        idle = x.shown()
        press_until(x, "Control+n", lambda: "New Image" in x.titles(), "the New Image dialog")
        settle()
        # The kind takes the first stop (Icon); Tab then walks the sizes in
        # their order: 16, 20, 24, 32 (ticked at first), 40, 48, 64, 96, 128, 256.
        for tabs in (1, 5, 4):
            for _ in range(tabs):
                x.key("Tab")
            x.key(" ")
        settle()
        cls.keep(screenshot(os.path.join(cls.shots, "new.png")), "vexmira-new-dialog.png")
        x.key("Return")
        wait_for(lambda: "New Image" not in x.titles() and any("Untitled-" in t for t in x.titles()),
                 "the untitled icon's window")
        settle()
        # The smallest size shows first.
        before = screenshot(os.path.join(cls.shots, "canvas.png"))
        left, top, side = shown_frame(before)
        zoom = side // 16
        if zoom < 2 or side != 16 * zoom:
            raise AssertionError("the shown frame is %d pixels wide, not the 16-pixel frame zoomed" % side)
        y = top + STROKE_ROW * zoom + zoom // 2
        middle = (left + (STROKE_FROM + STROKE_TO) // 2 * zoom + zoom // 2, y)
        # The pencil by its key, then one stroke. A key that comes before the
        # window has taken the keyboard chooses nothing and the drag draws
        # nothing (the move tool): then both are tried again.
        for _ in range(5):
            x.click(*STATUS_BAR)
            settle()
            x.key("b")
            settle()
            x.drag([(left + c * zoom + zoom // 2, y) for c in range(STROKE_FROM, STROKE_TO + 1)])
            settle()
            drawn = screenshot(os.path.join(cls.shots, "drawn.png"))
            if max(abs(a - b) for a, b in zip(drawn.getpixel(middle), before.getpixel(middle))) > 24:
                break
        else:
            raise AssertionError("the stroke never showed on the canvas")
        cls.keep(drawn, "vexmira-designer-drawn.png")
        # Frames > Add Sizes: the sizes the icon has are ticked and greyed, so
        # the first stop is 20 and the next 24.
        open_menu(x, "Alt+r")
        x.key("z")
        wait_for(lambda: "Add Sizes" in x.titles(), "the Add Sizes dialog")
        settle()
        x.key("Tab")
        x.key(" ")
        settle()
        cls.keep(screenshot(os.path.join(cls.shots, "add.png")), "vexmira-add-sizes.png")
        x.key("Return")
        wait_for(lambda: "Add Sizes" not in x.titles(), "the Add Sizes dialog to close")
        wait_for(lambda: x.shown() <= idle, "the new size to be made")
        settle()
        # File > Save As: the name typed over the proposed one.
        open_menu(x, "Alt+f")
        x.key("a")
        wait_for(lambda: "Save As" in x.titles(), "the Save As dialog")
        settle()
        x.key("Control+a")
        x.type(cls.icon)
        x.key("Return")
        wait_for(lambda: file_done(cls.icon), "made.ico to be written")
        wait_for(lambda: any("made.ico" in t and not t.endswith("*") for t in x.titles()), "the saved title")
        open_menu(x, "Alt+f")
        x.key("x")

    def setUp(self):
        if self.failure:
            self.fail(self.failure)

    def test_icotool_lists_five_32_bit_entries_in_size_order(self):
        done = subprocess.run(["icotool", "-l", self.icon], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        entries = [(int(re.search(r"--width=(\d+)", line).group(1)), int(re.search(r"--bit-depth=(\d+)", line).group(1)))
                   for line in done.stdout.splitlines() if "--width" in line]
        self.assertEqual(entries, [(16, 32), (24, 32), (32, 32), (48, 32), (256, 32)], done.stdout)

    def test_pillow_reads_the_stroke_exactly_on_a_transparent_background(self):
        with Image.open(self.icon) as ico:
            self.assertEqual(sorted(ico.ico.sizes()), [(16, 16), (24, 24), (32, 32), (48, 48), (256, 256)])
            small = ico.ico.getimage((16, 16)).convert("RGBA")
            large = ico.ico.getimage((256, 256)).convert("RGBA")
        for c in range(STROKE_FROM, STROKE_TO + 1):
            self.assertEqual(small.getpixel((c, STROKE_ROW)), INK, "stroke at column %d" % c)
        for p in [(0, 0), (15, 15), (STROKE_FROM, STROKE_ROW - 2), (STROKE_TO, STROKE_ROW + 2)]:
            self.assertEqual(small.getpixel(p)[3], 0, "background at %s" % (p,))
        self.assertEqual(large.getextrema()[3], (0, 0), "the 256 frame is transparent all over")


def take_arguments(args):
    global PROGRAM, OUT
    PROGRAM = os.path.abspath(args[0])
    OUT = output_folder(args, 1)


if __name__ == "__main__":
    sys.exit(run_under_xvfb(__file__, take_arguments, NEEDS))
