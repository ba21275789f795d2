#!/usr/bin/python3
"""The real program on a virtual display, driven through its menus and
dialogs by keys and clicks (tests/app/x11_input.py): it opens the sample
animated cursor, Image > Mirror mirrors every frame (Yes to the "Multiple
Frames" question), and File > Save As writes it as .ani and as .gif, all
frames, answering the multi-frame question with Yes; File > Exit
then ends the program with nothing left to save. Both files must hold every
frame, mirrored, for our tool, for Pillow (GIF) and for icotool with
ImageMagick (ANI). A screenshot of the Save As dialog is kept as
vexmira-save-as.png in OUT_DIR when given.
Exits 77 (skipped) without xvfb-run.
usage: save_xvfb_test.py VEXMIRA VEXMIRA_TOOL SOURCE_DIR [OUT_DIR]"""
import importlib.util
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageSequence

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
from xvfb_program import Program, open_menu, output_folder, run_under_xvfb, settle  # noqa: E402

PROGRAM = TOOL = SOURCE = OUT = None
# Mirror is the sixth item of the Image menu.
MIRROR_DOWNS = (5,)


def sample_module():
    spec = importlib.util.spec_from_file_location("make_sample", os.path.join(SOURCE, "samples", "make_sample.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module



def file_done(path):
    """The file exists and its size has stayed the same for a moment."""
    if not os.path.exists(path):
        return False
    size = os.path.getsize(path)
    time.sleep(0.3)
    return size > 0 and os.path.getsize(path) == size


def press_until(x, key, done, what):
    """A window takes the keyboard a moment after it shows: the key is
    pressed again when the program handled it without its effect."""
    for _ in range(10):
        settle()
        x.key(key)
        settle()
        try:
            wait_for(done, what, timeout=5)
            return
        except AssertionError:
            continue
    raise AssertionError("timed out waiting for " + what)


def open_file_menu(x):
    open_menu(x, "Alt+f")


# The popup of an open menu carries the program's name as its title; the
# main window's title starts with it and changes as the image loads.
MENU_TITLE = "Vexmira"


def is_dialog_title(title):
    return title != MENU_TITLE and not title.startswith(MENU_TITLE + " - ")


def ask_through_menu(x, key, downs, question="Multiple Frames", attempts=20):
    """Chooses a menu item by its place: the menu opened by `key` shows its
    first item chosen and each Down moves to the next enabled item. The
    item's window (`question`) must show; another window means an item
    before it was enabled and took the place, so it is escaped and the next
    count of `downs` is tried. Nothing at all: the image is not loaded yet
    and the commands are still disabled, so everything is tried again."""
    for _ in range(attempts):
        for n in downs:
            before = set(x.titles())
            open_menu(x, key)
            for _ in range(n):
                x.key("Down")
            x.key("Return")
            settle()
            other = lambda: [t for t in x.titles() if t not in before and is_dialog_title(t)]
            try:
                wait_for(lambda: other(), "a window from the menu", timeout=5)
            except AssertionError:
                x.key("Escape")
                break
            if question in x.titles():
                return
            x.key("Escape")
            wait_for(lambda: not other(), "the window to close")
        settle()
    raise AssertionError("the menu %s never asked %r" % (key, question))


def answer_yes(x, question="Multiple Frames"):
    press_until(x, "Alt+y", lambda: question not in x.titles(), "the question to close")


def save_as(x, path, shot=None):
    """File > Save As, the name typed over the proposed one, Enter: a type
    that holds every frame takes them all without a question."""
    open_file_menu(x)
    x.key("a")
    wait_for(lambda: "Save As" in x.titles(), "the Save As dialog")
    settle()
    if shot:
        subprocess.run(["import", "-window", "root", shot], capture_output=True)
    x.key("Control+a")
    x.type(path)
    x.key("Return")
    wait_for(lambda: file_done(path), "%s to be written" % path)
    if "Multi-Frame Image" in x.titles():
        raise AssertionError("saving %s asked the multi-frame question" % path)


def mirrored_problem(frames, sample):
    """None when the frames are the sample's steps mirrored left to right,
    transparent where the cursor is, else what differs."""
    if len(frames) != sample.STEPS:
        return "%d frames, want %d" % (len(frames), sample.STEPS)
    for i, im in enumerate(frames):
        im = im.convert("RGBA")
        if im.size != (sample.CURSOR, sample.CURSOR):
            return "frame %d is %dx%d" % ((i,) + im.size)
        for y, row in enumerate(sample.step_pixels(i)):
            for cx, p in enumerate(row):
                q = im.getpixel((sample.CURSOR - 1 - cx, y))
                if p is None and q[3] != 0:
                    return "frame %d: (%d, %d) is not transparent" % (i, sample.CURSOR - 1 - cx, y)
                if p is not None and (q[:3] != p or q[3] != 255):
                    return "frame %d: (%d, %d) is %s, want %s" % (i, sample.CURSOR - 1 - cx, y, q, p)
    return None


def peer_frames(path, extension, folder):
    """The frames of path as save_peer.py reads them."""
    out = tempfile.mkdtemp(dir=folder)
    done = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "save_peer.py"), path, extension, out],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)
    frames = []
    for n in range(int(re.search(r"frames (\d+)", done.stdout).group(1))):
        with open(os.path.join(out, "frame-%d.rgba" % n), "rb") as f:
            data = f.read()
        w, h = struct.unpack("<II", data[:8])
        frames.append(Image.frombytes("RGBA", (w, h), data[8:]))
    return frames


class SaveThroughTheMenusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        source = os.path.join(folder, "cursor.ani")
        shutil.copy(os.path.join(SOURCE, "samples", "vexmira-sample.ani"), source)
        cls.saved = os.path.join(folder, "saved")
        os.makedirs(cls.saved)
        cls.ani = os.path.join(cls.saved, "mirrored.ani")
        cls.gif = os.path.join(cls.saved, "mirrored.gif")
        shot = os.path.join(OUT, "vexmira-save-as.png") if OUT and shutil.which("import") else None
        cls.program = Program(PROGRAM, folder, source)
        cls.failure = None
        try:
            x = Display()
            try:
                # Image > Mirror: after the three rotations and the two
                # rotation dialogs, every one enabled once the image is in.
                ask_through_menu(x, "Alt+i", MIRROR_DOWNS)
                answer_yes(x)
                wait_for(lambda: any(t.endswith(" *]") for t in x.titles()), "the modified mark")
                save_as(x, cls.ani, shot)
                save_as(x, cls.gif)
                open_file_menu(x)
                x.key("x")
            finally:
                x.close()
            cls.program.proc.wait(timeout=60)
        except Exception as e:  # reported by each test, with the program's output
            cls.failure = "%s\nprogram output:\n%s" % (e, cls.program.output())
        finally:
            cls.program.finish()
        if shot and os.path.exists(shot):
            print("save dialog screenshot: %s" % shot)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit(self):
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())

    def test_our_tool_reads_every_frame(self):
        for path, kind in ((self.ani, "Animated Cursor"), (self.gif, "Graphics Interchange Format")):
            info = subprocess.run([TOOL, "info", path], capture_output=True, text=True)
            self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
            self.assertIn("(%s), 8 frames" % kind, info.stdout)
            self.assertEqual(len(re.findall(r"frame \d+: 32 x 32", info.stdout)), 8, info.stdout)

    def test_gif_holds_every_frame_mirrored(self):
        with Image.open(self.gif) as im:
            frames = [frame.copy() for frame in ImageSequence.Iterator(im)]
        self.assertIsNone(mirrored_problem(frames, sample_module()))

    def test_ani_holds_every_frame_mirrored(self):
        frames = peer_frames(self.ani, "ani", self.tmp.name)
        self.assertIsNone(mirrored_problem(frames, sample_module()))


def main():
    def take(args):
        global PROGRAM, TOOL, SOURCE, OUT
        PROGRAM, TOOL, SOURCE = (os.path.abspath(a) for a in args[:3])
        OUT = output_folder(args, 3)
    return run_under_xvfb(__file__, take)


if __name__ == "__main__":
    sys.exit(main())
