#!/usr/bin/python3
"""The real program on a virtual display, an image command run from its menu:
it opens a copy of the sample animated cursor (eight 32 x 32 frames), runs
Image > "Rotate 90 Degrees Right" answering Yes to the "Multiple Frames"
question, undoes it with Ctrl+Z (the modified mark goes), redoes it with
Ctrl+Y (the mark comes back), saves in place with Ctrl+S and ends through
File > Exit. Every saved frame must be the sample's step turned a quarter
clockwise, for our tool and for the cursor reader of save_peer.py.
A screenshot of the window right after the rotation is kept as
vexmira-rotate.png in OUT_DIR when given. Exits 77 (skipped) without
xvfb-run.
usage: commands_xvfb_test.py VEXMIRA VEXMIRA_TOOL SOURCE_DIR [OUT_DIR]"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from x11_input import Display, wait_for  # noqa: E402
import save_xvfb_test as driven  # noqa: E402
from xvfb_program import Program, STATUS_BAR, output_folder, run_under_xvfb, settle  # noqa: E402

PROGRAM = TOOL = SOURCE = OUT = None
# Rotate 90 Degrees Right is the third item of the Image menu.
ROTATE_RIGHT_DOWNS = (2,)


def sample_module():
    spec = importlib.util.spec_from_file_location("make_sample", os.path.join(SOURCE, "samples", "make_sample.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def turned_right_problem(frames, sample):
    """None when the frames are the sample's steps turned a quarter
    clockwise (the pixel at column x, row y of a step lands at column
    side - 1 - y, row x), transparent where the cursor is, else what differs."""
    if len(frames) != sample.STEPS:
        return "%d frames, want %d" % (len(frames), sample.STEPS)
    side = sample.CURSOR
    for i, im in enumerate(frames):
        im = im.convert("RGBA")
        if im.size != (side, side):
            return "frame %d is %dx%d" % ((i,) + im.size)
        for y, row in enumerate(sample.step_pixels(i)):
            for x, p in enumerate(row):
                at = (side - 1 - y, x)
                q = im.getpixel(at)
                if p is None and q[3] != 0:
                    return "frame %d: %s is not transparent" % (i, at)
                if p is not None and (q[:3] != p or q[3] != 255):
                    return "frame %d: %s is %s, want %s" % (i, at, q, p)
    return None


def title_marked(x, marked):
    """The main window's title ends with the modified mark, or not."""
    titles = [t for t in x.titles() if t.startswith(driven.MENU_TITLE + " - ")]
    return bool(titles) and all(t.endswith(" *]") == marked for t in titles)


def press_in_window(x, key, done, what):
    """A click on the status bar makes the main window active (there is no
    window manager), then the key; again when the program handled it
    without its effect."""
    for _ in range(10):
        x.click(*STATUS_BAR)
        settle()
        x.key(key)
        settle()
        try:
            wait_for(done, what, timeout=5)
            return
        except AssertionError:
            continue
    raise AssertionError("timed out waiting for " + what)


class RotateThroughTheMenuTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        # The cursor has a folder of its own: the screenshots go elsewhere,
        # so the file list has nothing new to show while the test runs.
        folder = os.path.join(cls.tmp.name, "cursor")
        os.makedirs(folder)
        cls.cursor = os.path.join(folder, "cursor.ani")
        shutil.copy(os.path.join(SOURCE, "samples", "vexmira-sample.ani"), cls.cursor)
        before_save = os.path.getmtime(cls.cursor)
        cls.shot = os.path.join(OUT, "vexmira-rotate.png") if OUT and shutil.which("import") else None
        cls.program = Program(PROGRAM, cls.tmp.name, cls.cursor)
        cls.failure = None
        cls.steps = []
        try:
            x = Display()
            try:
                driven.ask_through_menu(x, "Alt+i", ROTATE_RIGHT_DOWNS)
                driven.answer_yes(x)
                wait_for(lambda: title_marked(x, True), "the modified mark after the rotation")
                cls.steps.append("rotated")
                if cls.shot:
                    settle()
                    subprocess.run(["import", "-window", "root", cls.shot], capture_output=True)
                press_in_window(x, "Control+z", lambda: title_marked(x, False), "undo to clear the mark")
                cls.steps.append("undone")
                press_in_window(x, "Control+y", lambda: title_marked(x, True), "redo to set the mark")
                cls.steps.append("redone")
                # Saving every frame may be asked about first.
                press_in_window(x, "Control+s",
                                lambda: "Multi-Frame Image" in x.titles() or title_marked(x, False),
                                "the save to start")
                if "Multi-Frame Image" in x.titles():
                    driven.answer_yes(x, "Multi-Frame Image")
                wait_for(lambda: title_marked(x, False), "the mark to clear after saving")
                wait_for(lambda: os.path.getmtime(cls.cursor) != before_save and driven.file_done(cls.cursor),
                         "the cursor to be written")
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
        if cls.shot and os.path.exists(cls.shot):
            print("rotation screenshot: %s" % cls.shot)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertIsNone(self.failure)

    def test_program_ended_through_exit(self):
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())

    def test_our_tool_reads_every_frame(self):
        info = subprocess.run([TOOL, "info", self.cursor], capture_output=True, text=True)
        self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
        self.assertIn("(Animated Cursor), 8 frames", info.stdout)
        self.assertEqual(len(re.findall(r"frame \d+: 32 x 32", info.stdout)), 8, info.stdout)

    def test_every_saved_frame_is_turned_right(self):
        frames = driven.peer_frames(self.cursor, "ani", self.tmp.name)
        self.assertIsNone(turned_right_problem(frames, sample_module()))


def main():
    def take(args):
        global PROGRAM, TOOL, SOURCE, OUT
        PROGRAM, TOOL, SOURCE = (os.path.abspath(a) for a in args[:3])
        OUT = output_folder(args, 3)
    return run_under_xvfb(__file__, take)


if __name__ == "__main__":
    sys.exit(main())
