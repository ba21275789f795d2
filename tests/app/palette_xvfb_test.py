#!/usr/bin/python3
"""The real program on a virtual display, one palette entry changed in the
palette editor: it opens a 32 x 32 icon of 4 bits per pixel made here (entry
5 colours the top-left 8 x 8 block; entry 6 is a colour no pixel uses, so
its cell is found on the screen), brings the palette page up with View >
"Edit the Palette...", double-clicks entry 5's cell (the cell left of entry
6's), types "#12ab34" into the colour dialog's HTML field and confirms it,
saves with Ctrl+S and ends through File > Exit. The saved icon's palette
entry 5 must be the new colour, every other entry as before, and its block
of pixels must read as that colour with Pillow.
Screenshots of the page before and after the edit are kept as
vexmira-palette-page.png and vexmira-palette-edited.png in OUT_DIR when
given. Exits 77 (skipped) without xvfb-run or ImageMagick's import.
usage: palette_xvfb_test.py VEXMIRA [OUT_DIR]"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
import save_xvfb_test as driven  # noqa: E402
from commands_xvfb_test import press_in_window, title_marked  # noqa: E402
from xvfb_program import Program, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402

# The display server, and ImageMagick's import for the screenshots the test reads.
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"))

PROGRAM = OUT = None
SIDE = 32
EDITED, MARKER = 5, 6
PALETTE = [(0, 0, 0), (250, 250, 250), (40, 90, 200), (230, 200, 20), (120, 60, 10), (200, 40, 40),
           (3, 141, 77), (90, 90, 90), (10, 10, 120), (160, 0, 160), (0, 160, 160), (70, 70, 0),
           (255, 128, 0), (128, 255, 0), (0, 128, 255), (255, 0, 128)]
NEW_COLOUR = (0x12, 0xAB, 0x34)


def pixel_index(x, y):
    """The palette index of the pixel at column x, row y from the top."""
    if x < 8 and y < 8:
        return EDITED
    return 1 if x < SIDE // 2 else 2


def four_bit_icon():
    """One 4-bit image in an icon file: header, palette, rows bottom-up, an
    empty mask (every pixel opaque)."""
    rows = []
    for y in range(SIDE - 1, -1, -1):
        rows.append(bytes(pixel_index(x, y) << 4 | pixel_index(x + 1, y) for x in range(0, SIDE, 2)))
    pixels = b"".join(rows)
    mask = b"\0" * (4 * SIDE)
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, 2 * SIDE, 1, 4, 0, len(pixels) + len(mask), 0, 0, 16, 0)
    image = header + b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE) + pixels + mask
    entry = struct.pack("<BBBBHHII", SIDE, SIDE, 16, 0, 1, 4, len(image), 22)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def saved_palette(path):
    """The first image's palette as (red, green, blue, fourth byte) entries."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack("<I", data[18:22])[0]
    size, _, _, _, bits = struct.unpack("<IiiHH", data[offset:offset + 16])
    count = 1 << bits
    table = data[offset + size:offset + size + 4 * count]
    return [(table[4 * i + 2], table[4 * i + 1], table[4 * i], table[4 * i + 3]) for i in range(count)]


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], capture_output=True, check=True)
    from PIL import Image
    return Image.open(path).convert("RGB")


def find_cells(image):
    """The centre of the edited entry's cell: the marker's cell is the only
    place its colour shows; the edited cell is the nearest run of the
    edited colour to its left on the same row. None while not shown."""
    px = image.load()
    marker = [(x, y) for y in range(image.height) for x in range(image.width) if px[x, y] == PALETTE[MARKER]]
    if not marker:
        return None
    xs = [p[0] for p in marker]
    ys = [p[1] for p in marker]
    row = (min(ys) + max(ys)) // 2
    x = min(xs) - 1
    while x >= 0 and px[x, row] != PALETTE[EDITED]:
        x -= 1
    if x < 0:
        return None
    right = x
    while x >= 0 and px[x, row] == PALETTE[EDITED]:
        x -= 1
    return ((x + 1 + right) // 2, row)


def double_click(x, at):
    x.click(*at)
    time.sleep(0.05)
    x.click(*at)


class PaletteEntryThroughThePageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, "icon")
        os.makedirs(folder)
        shots = OUT or cls.tmp.name
        cls.icon = os.path.join(folder, "four.ico")
        with open(cls.icon, "wb") as f:
            f.write(four_bit_icon())
        before_save = os.path.getmtime(cls.icon)
        cls.program = Program(PROGRAM, cls.tmp.name, cls.icon)
        cls.failure = None
        cls.steps = []
        try:
            x = Display()
            try:
                # Until the icon is loaded the command is disabled: asked again.
                cell = None
                for _ in range(20):
                    open_menu(x, "Alt+v")
                    x.key("p")
                    settle()
                    cell = find_cells(screenshot(os.path.join(shots, "vexmira-palette-page.png")))
                    if cell:
                        break
                if not cell:
                    raise AssertionError("the palette page did not show entry %d's colour" % MARKER)
                cls.steps.append("page shown")
                before = set(x.titles())
                extra = lambda: [t for t in x.titles() if t not in before and driven.is_dialog_title(t)]
                for _ in range(10):
                    double_click(x, cell)
                    try:
                        wait_for(extra, "the colour dialog", timeout=3)
                        break
                    except AssertionError:
                        continue
                cls.dialog = extra()
                cls.steps.append("dialog %s" % cls.dialog)
                settle()
                x.key("Alt+h")
                x.key("Control+a")
                x.type("#%02x%02x%02x" % NEW_COLOUR)
                settle()
                x.key("Return")
                wait_for(lambda: not extra(), "the dialog to close")
                wait_for(lambda: title_marked(x, True), "the modified mark after the edit")
                cls.steps.append("edited")
                settle()
                screenshot(os.path.join(shots, "vexmira-palette-edited.png"))
                press_in_window(x, "Control+s", lambda: title_marked(x, False), "the save")
                wait_for(lambda: os.path.getmtime(cls.icon) != before_save and driven.file_done(cls.icon),
                         "the icon to be written")
                cls.steps.append("saved")
                driven.open_file_menu(x)
                x.key("x")
            finally:
                x.close()
            cls.program.proc.wait(timeout=60)
        except Exception as e:  # reported by each test, with the program's output
            cls.failure = "%s (done: %s)\nprogram output:\n%s" % (e, ", ".join(cls.steps), cls.program.output())
        finally:
            cls.program.finish()
        if OUT:
            print("palette screenshots: %s" % ", ".join(
                os.path.join(OUT, n) for n in ("vexmira-palette-page.png", "vexmira-palette-edited.png")))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit(self):
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())

    def test_the_colour_dialog_opened(self):
        self.assertEqual(len(self.dialog), 1, self.dialog)

    def test_saved_palette_holds_the_new_entry(self):
        have = saved_palette(self.icon)
        want = [c + (0,) for c in PALETTE]
        want[EDITED] = NEW_COLOUR + (0,)
        self.assertEqual(have, want)

    def test_pillow_reads_the_new_colour_where_the_entry_is_used(self):
        from PIL import Image
        with Image.open(self.icon) as im:
            im = im.convert("RGBA")
            for y in range(SIDE):
                for x in range(SIDE):
                    want = PALETTE[pixel_index(x, y)] if pixel_index(x, y) != EDITED else NEW_COLOUR
                    self.assertEqual(im.getpixel((x, y)), want + (255,), "pixel %d,%d" % (x, y))


def main():
    def take(args):
        global PROGRAM, OUT
        PROGRAM = os.path.abspath(args[0])
        OUT = output_folder(args, 1)
    return run_under_xvfb(__file__, take, NEEDS)


if __name__ == "__main__":
    sys.exit(main())
