#!/usr/bin/python3
"""Pictures open fitted to the editor in the real program on a virtual
display, driven by keys: a 4000 x 3000 photo made by the test (red, green
and blue quarters and one of one-pixel black and white squares) opens whole
on the screen, its squares shown as the grey they average to; Ctrl+1 shows
its actual pixels (only the red quarter fills the editor); File > Open then
opens a 32-pixel icon, which is fitted too, at a whole zoom above 100 %.
Screenshots of each step are kept in OUT_DIR when given.
Exits 77 (skipped) without xvfb-run or ImageMagick's import.
usage: zoom_xvfb_test.py VEXMIRA [OUT_DIR]"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, SCREEN, STATUS_BAR, output_folder, run_under_xvfb, settle  # noqa: E402
from save_xvfb_test import press_until  # noqa: E402

PROGRAM = OUT = None
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"))
PHOTO = (4000, 3000)
RED, GREEN, BLUE, MAGENTA = (230, 20, 20), (20, 200, 40), (30, 40, 220), (250, 0, 250)
# Where the editor lies in the main window's first layout: below the tiles,
# left of the size and frame strips (which show the pictures too).
EDITOR = (245, 360, 745, SCREEN[1] - 24)


def make_photo(path):
    """Red, green and blue quarters; the bottom-right one holds one-pixel
    black and white squares, which only an averaging reduction shows grey."""
    w, h = PHOTO
    im = Image.new("RGB", PHOTO, RED)
    im.paste(GREEN, (w // 2, 0, w, h // 2))
    im.paste(BLUE, (0, h // 2, w // 2, h))
    even, odd = b"\xff\x00" * (w // 4), b"\x00\xff" * (w // 4)
    squares = Image.frombytes("L", (w // 2, h // 2), (even + odd) * (h // 4))
    im.paste(squares.convert("RGB"), (w // 2, h // 2))
    im.save(path, compress_level=1)


def screenshot(path):
    done = subprocess.run(["import", "-window", "root", path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError("import failed: %s" % done.stderr)
    with Image.open(path) as im:
        return im.convert("RGB")


def box_of(im, colour, give=12):
    """The box (left, top, right, bottom excl.) on the screen of the editor's
    pixels within `give` of `colour` in every channel, and their count;
    (None, 0) without any."""
    im = im.crop(EDITOR)
    masks = [band.point(lambda v, c=c: 255 if abs(v - c) <= give else 0) for band, c in zip(im.split(), colour)]
    mask = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2])
    count = mask.histogram()[255]
    if not count:
        return None, 0
    box = mask.getbbox()
    return (box[0] + EDITOR[0], box[1] + EDITOR[1], box[2] + EDITOR[0], box[3] + EDITOR[1]), count


class ZoomThatFitsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, "pictures")
        os.makedirs(folder)
        cls.shots = os.path.join(cls.tmp.name, "shots")
        os.makedirs(cls.shots)
        photo = os.path.join(folder, "photo.png")
        make_photo(photo)
        cls.icon = os.path.join(folder, "icon.png")
        Image.new("RGB", (32, 32), MAGENTA).save(cls.icon)
        cls.program = Program(PROGRAM, cls.tmp.name, photo)
        cls.failure = None
        cls.images = {}
        try:
            x = Display()
            try:
                cls.drive(x)
            finally:
                x.close()
        except Exception as e:  # reported by each test, with the windows shown and the program's output
            try:
                shown = Display()
                titles = shown.titles()
                shown.close()
                cls.keep(screenshot(os.path.join(cls.shots, "failed.png")), "vexmira-zoom-failed.png")
            except Exception:
                titles = []
            cls.failure = "%s\nwindows: %s\nprogram output:\n%s" % (e, titles, cls.program.output())
        finally:
            cls.program.finish()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def keep(cls, im, name):
        if OUT:
            im.save(os.path.join(OUT, name))

    @classmethod
    def shot(cls, name):
        im = screenshot(os.path.join(cls.shots, name))
        cls.keep(im, "vexmira-zoom-%s" % name)
        cls.images[name] = im
        return im

    @classmethod
    def drive(cls, x):
        wait_for(lambda: any("photo.png" in t for t in x.titles()), "the photo's window", timeout=90)
        # Fitted: the four quarters are all on the screen.
        wait_for(lambda: box_of(cls.shot("fitted.png"), GREEN)[0] is not None, "the whole photo", timeout=20)
        settle()
        cls.shot("fitted.png")
        # A click on the status bar gives the window the keyboard.
        x.click(*STATUS_BAR)
        settle()
        # Actual size: the red quarter alone fills the editor.
        press_until(x, "Control+1", lambda: box_of(cls.shot("actual.png"), GREEN)[0] is None, "actual size")
        settle()
        cls.shot("actual.png")
        # File > Open (Ctrl+O) on the icon.
        press_until(x, "Control+o", lambda: any("Open" in t for t in x.titles()), "the Open dialog")
        settle()
        x.key("Control+a")
        x.type(cls.icon)
        x.key("Return")
        wait_for(lambda: any("icon.png" in t for t in x.titles()), "the icon's window")
        wait_for(lambda: box_of(cls.shot("icon.png"), MAGENTA)[0] is not None, "the icon on the screen")
        settle()
        cls.shot("icon.png")

    def setUp(self):
        if self.failure:
            self.fail(self.failure)

    def test_the_photo_opens_whole_and_averaged(self):
        im = self.images["fitted.png"]
        boxes = {name: box_of(im, colour) for name, colour in (("red", RED), ("green", GREEN), ("blue", BLUE))}
        for name, (box, count) in boxes.items():
            self.assertIsNotNone(box, "no %s quarter on the screen" % name)
        red, green, blue = boxes["red"][0], boxes["green"][0], boxes["blue"][0]
        width, height = green[2] - red[0], blue[3] - red[1]
        # Whole and shrunk: far smaller than the photo, its shape kept.
        self.assertGreater(width, 300)
        self.assertAlmostEqual(width / height, PHOTO[0] / PHOTO[1], delta=0.05)
        # The squares' quarter shows the grey they average to, not black
        # and white samples.
        px = im.load()
        cx, cy = (green[0] + green[2]) // 2, (blue[1] + blue[3]) // 2
        for dx in range(-20, 21, 5):
            for dy in range(-20, 21, 5):
                level = px[cx + dx, cy + dy]
                self.assertTrue(all(100 <= c <= 155 for c in level), "at %s: %s" % ((cx + dx, cy + dy), level))

    def test_actual_size_shows_the_photos_own_pixels(self):
        im = self.images["actual.png"]
        red, count = box_of(im, RED)
        self.assertIsNotNone(red)
        # The red quarter, 2000 x 1500 pixels, fills the editor.
        self.assertGreater(red[2] - red[0], 400)
        self.assertGreater(red[3] - red[1], 400)
        self.assertGreater(count, 400 * 400)
        for colour in (GREEN, BLUE):
            self.assertIsNone(box_of(im, colour)[0])

    def test_the_next_icon_opens_fitted_above_actual_size(self):
        im = self.images["icon.png"]
        box, count = box_of(im, MAGENTA)
        self.assertIsNotNone(box)
        side = box[2] - box[0]
        self.assertLessEqual(abs(side - (box[3] - box[1])), 2, box)
        # At a whole zoom, far above 100 %: every picture pixel a square.
        self.assertGreaterEqual(side, 32 * 4, "the icon shows at %d pixels" % side)
        self.assertLessEqual(abs(side - 32 * round(side / 32)), 2, "%d is not a whole zoom of 32" % side)
        self.assertIsNone(box_of(im, RED)[0], "the photo is gone")


def take_arguments(args):
    global PROGRAM, OUT
    PROGRAM = os.path.abspath(args[0])
    OUT = output_folder(args, 1)


if __name__ == "__main__":
    sys.exit(run_under_xvfb(__file__, take_arguments, NEEDS))
