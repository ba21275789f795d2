#!/usr/bin/python3
"""The real program on a virtual display, drawn on with the mouse: it opens
a small magenta icon, the rectangle tool is chosen by clicking its toolbar
button, a rectangle is dragged on the canvas, the line tool is chosen the
same way and a line is dragged, Ctrl+S saves the icon in place and File >
Exit ends the program. Pillow then reads the saved icon: the rectangle's
border and the line are in the default foreground colour, everything else
is still magenta.

The canvas is found on a screenshot as the magenta block left of the frame
strip (its size gives the zoom). The toolbar buttons are found by what
choosing a tool through the Tools menu changes on the toolbar: the chosen
button shows checked and the one before does not.
A screenshot of the window after drawing is kept as vexmira-draw.png in
OUT_DIR when given. Exits 77 (skipped) without xvfb-run.
usage: draw_xvfb_test.py VEXMIRA SOURCE_DIR [OUT_DIR]"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402

PROGRAM = SOURCE = OUT = None
from xvfb_program import SCREEN, STATUS_BAR  # noqa: E402

# The display server, and ImageMagick's import for the screenshots the test reads.
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"))
SIDE = 32
MAGENTA = (255, 0, 255)
# The default foreground colour, RGB(50, 128, 200).
INK = (50, 128, 200)
# In icon pixels: the rectangle's corners as dragged (right and bottom edges
# lie outside the figure) and the line's ends.
RECT_FROM, RECT_TO = (4, 4), (20, 14)
LINE_FROM, LINE_TO = (2, 26), (28, 26)


def screenshot(folder, name):
    path = os.path.join(folder, name)
    done = subprocess.run(["import", "-window", "root", path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError("import failed: %s" % done.stderr)
    with Image.open(path) as im:
        return im.convert("RGB")


def magenta_blocks(im):
    """Bounding boxes (left, top, right, bottom excluded) of the pure magenta
    areas at least 16 pixels wide and high."""
    w, h = im.size
    px = im.load()
    seen = set()
    blocks = []
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            if (x, y) in seen or px[x, y] != MAGENTA:
                continue
            left = x
            while left > 0 and px[left - 1, y] == MAGENTA:
                left -= 1
            right = x
            while right < w and px[right, y] == MAGENTA:
                right += 1
            top = y
            while top > 0 and px[left, top - 1] == MAGENTA:
                top -= 1
            bottom = y
            while bottom < h and px[left, bottom] == MAGENTA:
                bottom += 1
            for yy in range(top, bottom, 4):
                for xx in range(left - left % 4, right, 4):
                    seen.add((xx, yy))
            if right - left >= 16 and bottom - top >= 16:
                blocks.append((left, top, right, bottom))
    return sorted(set(blocks))


def find_canvas(im):
    """The canvas's magenta block: below the file list (the upper fifth of
    the screen) and the leftmost one there (the frame strip lies right of
    the canvas). Returns (left, top, zoom)."""
    blocks = [b for b in magenta_blocks(im) if b[1] > SCREEN[1] // 5]
    if not blocks:
        raise AssertionError("no magenta canvas on the screen")
    left, top, right, bottom = min(blocks)
    # The dotted frame around the shown frame runs on its outer pixels: the
    # gaps between its dots still show magenta at the true edges.
    px = im.load()
    edge = [(x, y) for y in range(max(0, top - 3), min(SCREEN[1], bottom + 3))
            for x in range(max(0, left - 3), min(SCREEN[0], right + 3)) if px[x, y] == MAGENTA]
    left, top = min(p[0] for p in edge), min(p[1] for p in edge)
    right, bottom = max(p[0] for p in edge) + 1, max(p[1] for p in edge) + 1
    zoom = (right - left) // SIDE
    if zoom < 1 or right - left != zoom * SIDE or bottom - top != zoom * SIDE:
        raise AssertionError("the canvas block %s is not %d pixels at a whole zoom" % ((left, top, right, bottom), SIDE))
    return left, top, zoom


def changed_boxes(a, b, below):
    """Boxes of the areas that differ between two screenshots above `below`,
    merged where they lie within 3 pixels of each other."""
    diff = ImageChops.difference(a.crop((0, 0, SCREEN[0], below)), b.crop((0, 0, SCREEN[0], below))).convert("L")
    px = diff.load()
    boxes = []
    for y in range(below):
        for x in range(SCREEN[0]):
            if px[x, y] > 24:
                for i, (l, t, r, bt) in enumerate(boxes):
                    if l - 3 <= x <= r + 3 and t - 3 <= y <= bt + 3:
                        boxes[i] = (min(l, x), min(t, y), max(r, x), max(bt, y))
                        break
                else:
                    boxes.append((x, y, x, y))
    return boxes


def overlaps(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)



def choose_tool(x, letter):
    before = x.shown()
    open_menu(x, "Alt+t")
    x.key(letter)
    wait_for(lambda: x.shown() <= before, "the Tools menu to close")
    settle()


class DrawWithTheMouseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        # The working screenshots go beside the icon's folder, not into it,
        # so the file list has nothing new to show while the test looks.
        shots = os.path.join(folder, "shots")
        os.makedirs(shots)
        folder = os.path.join(folder, "icon")
        os.makedirs(folder)
        cls.icon = os.path.join(folder, "magenta.ico")
        Image.new("RGBA", (SIDE, SIDE), MAGENTA + (255,)).save(cls.icon, sizes=[(SIDE, SIDE)])
        cls.before_save = os.path.getmtime(cls.icon)
        cls.shot = os.path.join(OUT, "vexmira-draw.png") if OUT else None
        cls.program = Program(PROGRAM, os.path.dirname(folder), cls.icon)
        cls.failure = None
        cls.canvas = None
        try:
            x = Display()
            try:
                cls.drive(x, shots)
            finally:
                x.close()
            cls.program.proc.wait(timeout=60)
        except Exception as e:  # reported by each test, with the program's output
            cls.failure = "%s\nprogram output:\n%s" % (e, cls.program.output())
        finally:
            cls.program.finish()

    @classmethod
    def drive(cls, x, folder):
        found = []

        def canvas_shown():
            try:
                found.append(find_canvas(screenshot(folder, "start.png")))
                return True
            except AssertionError:
                return False

        wait_for(canvas_shown, "the icon on the canvas", timeout=90, step=0.5)
        settle()
        left, top, zoom = find_canvas(screenshot(folder, "start.png"))
        cls.canvas = (left, top, zoom)
        print("canvas at %d,%d, zoom %d" % cls.canvas)
        # The buttons of the rectangle and the line tools, by what choosing
        # them through the Tools menu checks and unchecks on the toolbar.
        start = screenshot(folder, "start.png")
        choose_tool(x, "r")
        rect_chosen = screenshot(folder, "rect.png")
        choose_tool(x, "l")
        line_chosen = screenshot(folder, "line.png")
        choose_tool(x, "m")
        move_chosen = screenshot(folder, "move.png")
        toolbars = top - 20
        move_to_rect = changed_boxes(start, rect_chosen, toolbars)
        rect_to_line = changed_boxes(rect_chosen, line_chosen, toolbars)
        rect_buttons = [b for b in move_to_rect if any(overlaps(b, c) for c in rect_to_line)]
        # The line's button sits in the rectangle's row (other panes may
        # repaint meanwhile, so only that row counts).
        line_buttons = [b for b in rect_to_line if len(rect_buttons) == 1 and not overlaps(b, rect_buttons[0])
                        and abs(b[1] - rect_buttons[0][1]) <= 2 and abs(b[3] - rect_buttons[0][3]) <= 2]
        if len(rect_buttons) != 1 or len(line_buttons) != 1:
            raise AssertionError("toolbar changes: move->rect %s, rect->line %s" % (move_to_rect, rect_to_line))
        rect_button, line_button = rect_buttons[0], line_buttons[0]
        print("rectangle button %s, line button %s" % (rect_button, line_button))

        def cell(p):
            return (left + p[0] * zoom + zoom // 2, top + p[1] * zoom + zoom // 2)

        def path(a, b, steps=8):
            return [cell((a[0] + (b[0] - a[0]) * i // steps, a[1] + (b[1] - a[1]) * i // steps))
                    for i in range(steps + 1)]

        x.click(*centre(rect_button))
        settle()
        clicked = screenshot(folder, "clicked.png")
        if not changed_boxes(move_chosen, clicked, toolbars):
            raise AssertionError("clicking the rectangle button changed nothing on the toolbar")
        x.drag(path(RECT_FROM, RECT_TO))
        settle()
        x.click(*centre(line_button))
        settle()
        x.drag(path(LINE_FROM, LINE_TO))
        settle()
        if cls.shot:
            screenshot(os.path.dirname(cls.shot), os.path.basename(cls.shot))
            print("drawing screenshot: %s" % cls.shot)
        # Save in place, then leave through the File menu.
        x.click(*STATUS_BAR)
        settle()
        for _ in range(10):
            x.key("Control+s")
            try:
                wait_for(lambda: os.path.getmtime(cls.icon) != cls.before_save, "the icon to be saved", timeout=3)
                break
            except AssertionError:
                x.click(*STATUS_BAR)
        else:
            raise AssertionError("Ctrl+S did not save the icon")
        settle()
        open_menu(x, "Alt+f")
        x.key("x")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit(self):
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())

    def test_saved_icon_holds_the_rectangle_and_the_line(self):
        with Image.open(self.icon) as im:
            pixels = im.convert("RGBA")
        self.assertEqual(pixels.size, (SIDE, SIDE))
        want = {}
        (l, t), (r, b) = RECT_FROM, RECT_TO
        for xx in range(l, r):
            want[(xx, t)] = want[(xx, b - 1)] = INK
        for yy in range(t, b):
            want[(l, yy)] = want[(r - 1, yy)] = INK
        for xx in range(LINE_FROM[0], LINE_TO[0] + 1):
            want[(xx, LINE_FROM[1])] = INK
        wrong = []
        for yy in range(SIDE):
            for xx in range(SIDE):
                have = pixels.getpixel((xx, yy))
                colour = want.get((xx, yy), MAGENTA)
                if have != colour + (255,):
                    wrong.append("(%d, %d) is %s, want %s" % (xx, yy, have, colour))
        self.assertEqual(wrong[:10], [], "%d pixels differ" % len(wrong))


def main():
    def take(args):
        global PROGRAM, SOURCE, OUT
        PROGRAM, SOURCE = (os.path.abspath(a) for a in args[:2])
        OUT = output_folder(args, 2)
    return run_under_xvfb(__file__, take, NEEDS)


if __name__ == "__main__":
    sys.exit(main())
