#!/usr/bin/python3
"""Recovery after a crash, in the real program on a virtual display: an icon
and a three-frame animated cursor (alpha, a hotspot and a delay of its own in
each frame) are opened in turn, three lines are drawn with the mouse, and
once the recovery copy is on disk the program is killed with SIGKILL. Started
again, it shows the Recovery window listing the image; Restore opens it
modified, Ctrl+S writes it to its original file, which then holds exactly
the drawn picture (every other frame, alpha, hotspot and delay as they were,
read by our tool), and the copy is gone. File > Exit leaves no copy behind.

Each run has its own XDG_STATE_HOME. The Recovery window is kept as
vexmira-recovery-EXT.png in OUT_DIR when given. Exits 77 (skipped) without
xvfb-run or ImageMagick's import.
usage: recovery_xvfb_test.py VEXMIRA VEXMIRA_TOOL SOURCE_DIR [OUT_DIR]"""
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import STATUS_BAR, Program, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402
import draw_xvfb_test as drawing  # noqa: E402
import save_xvfb_test as driven  # noqa: E402

PROGRAM = TOOL = SOURCE = OUT = None
NEEDS = (("xvfb-run", "xvfb, xauth"), ("import", "imagemagick"))
SIDE = drawing.SIDE
MAGENTA = drawing.MAGENTA
INK = drawing.INK
# Three strokes of the line tool, in icon pixels: (row, first column, last column).
STROKES = ((6, 2, 28), (14, 4, 26), (22, 2, 28))
# The cursor's frames after the first: their own hotspots and delays (jiffies).
HOTSPOTS = ((16, 16), (3, 29), (30, 1))
DELAYS = (6, 12, 30)


def cursor_entry(pixels, hotspot):
    """One 32 x 32 32-bit cursor image (BGRA rows bottom-up, empty mask)."""
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, 2 * SIDE, 1, 32, 0, SIDE * SIDE * 4, 0, 0, 0, 0)
    rows = b"".join(bytes((b, g, r, a)) for y in reversed(range(SIDE)) for (r, g, b, a) in pixels[y])
    image = header + rows + b"\0" * (SIDE * 4)
    return (struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", SIDE, SIDE, 0, 0, hotspot[0], hotspot[1],
                                                        len(image), 22) + image)


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def frame_pixels(n):
    """Frame 0 opaque magenta (the canvas the test finds); the others
    gradients of colour and alpha."""
    if n == 0:
        return [[MAGENTA + (255,)] * SIDE for _ in range(SIDE)]
    return [[((x * 8 * n) % 256, (y * 8) % 256, 40 * n, (x * 8 + y * 3 + 10 * n) % 256) for x in range(SIDE)]
            for y in range(SIDE)]


def write_cursor(path):
    icons = b"".join(chunk(b"icon", cursor_entry(frame_pixels(n), HOTSPOTS[n])) for n in range(3))
    header = struct.pack("<9I", 36, 3, 3, 0, 0, 0, 0, DELAYS[0], 1)
    rates = struct.pack("<3I", *DELAYS)
    body = b"ACON" + chunk(b"anih", header) + chunk(b"rate", rates) + chunk(b"LIST", b"fram" + icons)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def drawn_problem(im):
    """None when the picture is magenta with the three lines in the ink colour."""
    im = im.convert("RGBA")
    if im.size != (SIDE, SIDE):
        return "the picture is %dx%d" % im.size
    want = {}
    for row, first, last in STROKES:
        for x in range(first, last + 1):
            want[(x, row)] = INK
    wrong = []
    for y in range(SIDE):
        for x in range(SIDE):
            colour = want.get((x, y), MAGENTA) + (255,)
            if im.getpixel((x, y)) != colour:
                wrong.append("(%d, %d) is %s, want %s" % (x, y, im.getpixel((x, y)), colour))
    return "; ".join(wrong[:8]) if wrong else None


def find_enlarged_canvas(im):
    """(left, top, zoom) of the enlarged magenta canvas: the rows below the
    file list holding a magenta run of at least 64 pixels (the size strip's
    pictures are 32 wide; a cursor's hotspot cross only splits the runs)."""
    w, h = im.size
    px = im.load()
    left = top = right = bottom = None
    for y in range(h // 5, h):
        x = 0
        while x < w:
            if px[x, y] != MAGENTA:
                x += 1
                continue
            start = x
            while x < w and px[x, y] == MAGENTA:
                x += 1
            if x - start >= 64:
                left = start if left is None else min(left, start)
                right = x if right is None else max(right, x)
                top = y if top is None else top
                bottom = y + 1
    if left is None:
        raise AssertionError("no enlarged magenta canvas on the screen")
    zoom = (right - left) // SIDE
    # The dotted frame runs on the outer rows: the height may lack a row at each end.
    if zoom < 2 or right - left != zoom * SIDE or not 0 <= zoom * SIDE - (bottom - top) <= 4:
        raise AssertionError("the canvas %s is not %d pixels at a whole zoom" % ((left, top, right, bottom), SIDE))
    return left, (top + bottom - zoom * SIDE) // 2, zoom


def tool_info(path):
    done = subprocess.run([TOOL, "info", "--json", path], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)
    return json.loads(done.stdout)


def tool_frame(path, n, folder):
    out = os.path.join(folder, "frame-%d-%f.png" % (n, time.monotonic()))
    done = subprocess.run([TOOL, "convert", path, out, "--frame", str(n)], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)
    with Image.open(out) as im:
        return im.convert("RGBA")


def copies(state):
    return glob.glob(os.path.join(state, "vexmira", "recovery", "*.vxrc"))


def main_title_marked(x, name):
    return any(t.startswith(driven.MENU_TITLE + " - ") and name in t and t.endswith(" *]") for t in x.titles())


class RecoveryAfterAKill:
    """The run for one file; the test classes below name the file."""
    EXT = None

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        shots = os.path.join(root, "shots")
        folder = os.path.join(root, "image")
        cls.state = os.path.join(root, "state")
        for f in (shots, folder, cls.state):
            os.makedirs(f)
        cls.path = os.path.join(folder, "picture." + cls.EXT)
        if cls.EXT == "ani":
            write_cursor(cls.path)
        else:
            Image.new("RGBA", (SIDE, SIDE), MAGENTA + (255,)).save(cls.path, sizes=[(SIDE, SIDE)])
        cls.original = os.path.join(root, "original." + cls.EXT)
        with open(cls.path, "rb") as src, open(cls.original, "wb") as dst:
            dst.write(src.read())
        cls.shot = os.path.join(OUT, "vexmira-recovery-%s.png" % cls.EXT) if OUT else None
        cls.steps = []
        cls.failure = None
        cls.left_after_save = cls.left_after_exit = None
        first = second = None
        try:
            x = Display()
            try:
                first = Program(PROGRAM, root, cls.path, XDG_STATE_HOME=cls.state)
                cls.draw_and_wait(x, shots)
                first.proc.kill()
                first.proc.wait(timeout=30)
                cls.steps.append("killed")
                if not copies(cls.state):
                    raise AssertionError("no recovery copy after the kill")
                # Started on the folder, not the file: the file list opens
                # the file as it is on disk in the first window.
                second = Program(PROGRAM, os.path.join(root, "start"), folder, XDG_STATE_HOME=cls.state)
                cls.restore_and_save(x, shots)
                second.proc.wait(timeout=60)
                cls.exit_code = second.proc.returncode
                cls.left_after_exit = copies(cls.state)
            finally:
                x.close()
        except Exception as e:  # reported by each test, with the programs' output
            cls.failure = "%s (done: %s)\nfirst run:\n%s\nsecond run:\n%s" % (
                e, ", ".join(cls.steps), first.output() if first else "", second.output() if second else "")
        finally:
            for program in (first, second):
                if program:
                    program.finish()

    @classmethod
    def draw_and_wait(cls, x, shots):
        found = []

        def canvas_shown():
            try:
                found.append(find_enlarged_canvas(drawing.screenshot(shots, "start.png")))
                return True
            except AssertionError:
                return False

        if cls.EXT == "ani":
            # An animation plays as it opens: Frames > Stop shows frame 0 and
            # keeps it, which the canvas shows on several pictures in a row.
            wait_for(lambda: any(t.startswith(driven.MENU_TITLE + " - ") for t in x.titles()), "the main window",
                     timeout=90, step=0.3)

            def stopped():
                before = x.shown()
                open_menu(x, "Alt+r")
                x.key("s")
                wait_for(lambda: x.shown() <= before, "the Frames menu to close")
                for _ in range(4):
                    time.sleep(0.35)
                    if not canvas_shown():
                        return False
                return True

            wait_for(stopped, "the animation to stop on frame 0", timeout=120, step=0.5)
        wait_for(canvas_shown, "the image on the canvas", timeout=90, step=0.5)
        left, top, zoom = found[-1]
        drawing.choose_tool(x, "l")

        def cell(column, row):
            return (left + column * zoom + zoom // 2, top + row * zoom + zoom // 2)

        for row, first, last in STROKES:
            x.drag([cell(first + (last - first) * i // 8, row) for i in range(9)])
            settle()
        drawn = time.time()
        wait_for(lambda: main_title_marked(x, os.path.basename(cls.path)), "the modified mark after drawing")
        cls.steps.append("drawn")
        # The copy holds every stroke once it is written after the last one.
        wait_for(lambda: any(os.path.getmtime(c) >= drawn for c in copies(cls.state)),
                 "the recovery copy after the last stroke", timeout=60, step=0.2)
        cls.steps.append("copy written")

    @classmethod
    def restore_and_save(cls, x, shots):
        wait_for(lambda: "Recovery" in x.titles(), "the Recovery window", timeout=90, step=0.3)
        settle()
        cls.steps.append("recovery window")
        if cls.shot:
            drawing.screenshot(os.path.dirname(cls.shot), os.path.basename(cls.shot))
            print("recovery window: %s" % cls.shot)
        cls.listed = x.titles()
        box = x.window_box("Recovery")
        if not box:
            raise AssertionError("no geometry for the Recovery window")
        bx, by, bw, bh = box
        # A click inside the window gives it the keyboard (there is no window manager).
        for _ in range(10):
            x.click(bx + bw // 2, by + bh // 2)
            settle()
            x.key("Alt+r")
            settle()
            try:
                wait_for(lambda: "Recovery" not in x.titles(), "the Recovery window to close", timeout=5)
                break
            except AssertionError:
                continue
        else:
            raise AssertionError("Restore did not close the Recovery window")
        name = os.path.basename(cls.path)
        wait_for(lambda: main_title_marked(x, name), "the restored image marked modified")
        cls.steps.append("restored")
        before = os.path.getmtime(cls.path)
        for _ in range(10):
            x.click(*STATUS_BAR)
            settle()
            x.key("Control+s")
            settle()
            try:
                wait_for(lambda: os.path.getmtime(cls.path) != before, "the save", timeout=5)
                break
            except AssertionError:
                continue
        else:
            raise AssertionError("Ctrl+S did not save the restored image")
        wait_for(lambda: driven.file_done(cls.path), "the file to be written")
        wait_for(lambda: not copies(cls.state), "the copy to go after the save", timeout=30)
        cls.left_after_save = copies(cls.state)
        cls.steps.append("saved")
        settle()
        open_menu(x, "Alt+f")
        x.key("x")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit_without_a_copy(self):
        self.assertEqual(self.exit_code, 0)
        self.assertEqual(self.left_after_save, [])
        self.assertEqual(self.left_after_exit, [])

    def test_saved_file_holds_the_drawing_and_every_frame_as_before(self):
        saved, original = tool_info(self.path), tool_info(self.original)
        self.assertEqual(saved["type"], original["type"])
        self.assertEqual(saved["frame_count"], original["frame_count"])
        for have, want in zip(saved["frames"], original["frames"]):
            for field in ("width", "height", "hotspot", "delay", "has_alpha"):
                self.assertEqual(have[field], want[field], "frame %d %s" % (want["index"], field))
        with tempfile.TemporaryDirectory() as folder:
            self.assertIsNone(drawn_problem(tool_frame(self.path, 0, folder)))
            for n in range(1, saved["frame_count"]):
                have, want = tool_frame(self.path, n, folder), tool_frame(self.original, n, folder)
                self.assertEqual(list(have.getdata()), list(want.getdata()), "frame %d differs" % n)


class IconRecoveryTest(RecoveryAfterAKill, unittest.TestCase):
    EXT = "ico"


class AnimatedCursorRecoveryTest(RecoveryAfterAKill, unittest.TestCase):
    EXT = "ani"

    def test_cursor_keeps_its_hotspots_and_delays(self):
        frames = tool_info(self.path)["frames"]
        self.assertEqual([tuple(f["hotspot"]) for f in frames], list(HOTSPOTS))
        self.assertEqual([f["delay"] for f in frames], list(DELAYS))


def main():
    def take(args):
        global PROGRAM, TOOL, SOURCE, OUT
        PROGRAM, TOOL, SOURCE = (os.path.abspath(a) for a in args[:3])
        OUT = output_folder(args, 3)
        drawing.SOURCE, driven.SOURCE = SOURCE, SOURCE
    return run_under_xvfb(__file__, take, NEEDS)


if __name__ == "__main__":
    sys.exit(main())
