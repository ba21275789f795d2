#!/usr/bin/python3
"""The file list's tiles as files, in the real program on a virtual display
by keys and the mouse: a tile renamed with F2 (typing keeps the extension),
then again through its right-click menu (the editor's title follows), then
dragged onto the editor, which asks how to use it in the Paste dialog. The window with the Paste dialog is
kept in OUT_DIR when given. Exits 77 (skipped) without xvfb-run or import.
usage: tiles_xvfb_test.py VEXMIRA [OUT_DIR]"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, SCREEN, STATUS_BAR, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402
from save_xvfb_test import press_until  # noqa: E402

PROGRAM = OUT = None
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"))
# One colour per picture, so each tile can be found on the screen.
PICTURES = {"a_first.bmp": (220, 0, 0), "b_second.bmp": (0, 200, 0), "c_third.bmp": (0, 0, 220),
            "d_fourth.bmp": (230, 230, 0)}
GREEN = PICTURES["b_second.bmp"]
TILE = 32


def screenshot(path):
    done = subprocess.run(["import", "-window", "root", path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError("import failed: %s" % done.stderr)
    with Image.open(path) as im:
        return im.convert("RGB")


def near(a, b):
    # A selected tile is drawn a little tinted.
    return max(abs(p - q) for p, q in zip(a, b)) <= 60


def find_tile(im, colour):
    """The middle of the tile drawn in colour: a run of exactly one tile's
    width (the editor and the frame strip show the same picture larger)."""
    px = im.load()
    for y in range(SCREEN[1] - 40):
        x = 0
        while x < SCREEN[0]:
            if not near(px[x, y], colour):
                x += 1
                continue
            start = x
            while x < SCREEN[0] and near(px[x, y], colour):
                x += 1
            if x - start == TILE and near(px[start, y + TILE - 1], colour):
                return start + TILE // 2, y + TILE // 2
    raise AssertionError("no tile of colour %s on the screen" % (colour,))


class TilesAsFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.folder = os.path.join(cls.tmp.name, "icons")
        os.makedirs(cls.folder)
        for name, colour in PICTURES.items():
            Image.new("RGB", (48, 48), colour).save(os.path.join(cls.folder, name))
        cls.shots = os.path.join(cls.tmp.name, "shots")
        os.makedirs(cls.shots)
        cls.program = Program(PROGRAM, cls.tmp.name, cls.folder)
        cls.failure = None
        cls.paste_shown = False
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
                cls.keep(screenshot(os.path.join(cls.shots, "failed.png")), "vexmira-tiles-failed.png")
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
    def path(cls, name):
        return os.path.join(cls.folder, name)

    @classmethod
    def green_tile(cls):
        return find_tile(screenshot(os.path.join(cls.shots, "list.png")), GREEN)

    @classmethod
    def rename(cls, x, typed, new_name):
        wait_for(lambda: "Rename" in x.titles(), "the Rename dialog")
        settle()
        x.type(typed)
        x.key("Return")
        wait_for(lambda: os.path.exists(cls.path(new_name)), new_name + " on disk")
        wait_for(lambda: "Rename" not in x.titles(), "the Rename dialog to close")
        settle()

    @classmethod
    def drive(cls, x):
        wait_for(lambda: any(t.startswith("Vexmira - ") for t in x.titles()), "the main window", timeout=90)
        settle()
        x.click(*STATUS_BAR)
        settle()
        # F2 on the selected tile: the name before the extension is chosen,
        # so typing keeps ".bmp".
        x.click(*cls.green_tile())
        press_until(x, "F2", lambda: "Rename" in x.titles(), "the Rename dialog")
        cls.rename(x, "renamed", "renamed.bmp")
        # The tile's menu, by a right click and the item's key.
        menus = x.shown()
        x.click(*cls.green_tile(), button=3)
        wait_for(lambda: x.shown() > menus, "the tile's menu")
        settle()
        x.key("r")
        cls.rename(x, "zz_menu", "zz_menu.bmp")
        # The editor shows the file under its new name.
        wait_for(lambda: any(t.endswith("zz_menu.bmp]") for t in x.titles()), "the new name in the title")
        # Dragged onto the editor (below the list): the Paste dialog asks.
        sx, sy = cls.green_tile()
        target = (SCREEN[0] * 3 // 8, SCREEN[1] * 3 // 4)
        steps = 12
        x.drag([(sx + (target[0] - sx) * i // steps, sy + (target[1] - sy) * i // steps) for i in range(steps + 1)])
        wait_for(lambda: "Paste" in x.titles(), "the Paste dialog")
        cls.paste_shown = True
        settle()
        cls.keep(screenshot(os.path.join(cls.shots, "paste.png")), "vexmira-tiles-paste.png")
        x.key("Escape")
        wait_for(lambda: "Paste" not in x.titles(), "the Paste dialog to close")
        open_menu(x, "Alt+f")
        x.key("x")

    def setUp(self):
        if self.failure:
            self.fail(self.failure)

    def test_renamed_twice_on_disk(self):
        names = sorted(os.listdir(self.folder))
        self.assertEqual(names, ["a_first.bmp", "c_third.bmp", "d_fourth.bmp", "zz_menu.bmp"])

    def test_dragged_tile_reached_the_paste_dialog(self):
        self.assertTrue(self.paste_shown)


def take_arguments(args):
    global PROGRAM, OUT
    PROGRAM = os.path.abspath(args[0])
    OUT = output_folder(args, 1)


if __name__ == "__main__":
    sys.exit(run_under_xvfb(__file__, take_arguments, NEEDS))
