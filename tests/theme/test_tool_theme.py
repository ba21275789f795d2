#!/usr/bin/python3
"""vexmira-tool theme seen from outside: usage errors, exit codes, messages on
standard error, and a theme converted to each form.
usage: test_tool_theme.py TOOL"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = None


def xcursor_bytes(images):
    """An Xcursor file; each image is (nominal, side, xhot, yhot, delay, argb)."""
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, len(images))
    table, chunks = b"", b""
    position = 16 + 12 * len(images)
    for nominal, side, xhot, yhot, delay, argb in images:
        chunk = struct.pack("<IIIIIIIII", 36, 0xFFFD0002, nominal, 1, side, side, xhot, yhot, delay)
        chunk += struct.pack("<I", argb) * (side * side)
        table += struct.pack("<III", 0xFFFD0002, nominal, position)
        chunks += chunk
        position += len(chunk)
    return header + table + chunks


def make_x_theme(folder, name):
    os.makedirs(os.path.join(folder, "cursors"))
    with open(os.path.join(folder, "index.theme"), "w") as f:
        f.write("[Icon Theme]\nName=%s\n" % name)
    with open(os.path.join(folder, "cursors", "left_ptr"), "wb") as f:
        f.write(xcursor_bytes([(32, 32, 4, 5, 0, 0xFF336699)]))
    with open(os.path.join(folder, "cursors", "watch"), "wb") as f:
        f.write(xcursor_bytes([(32, 32, 16, 16, 50, 0xFF000000), (32, 32, 16, 16, 200, 0x80808080)]))


def run(*args):
    p = subprocess.run([TOOL, "theme", *args], capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


class ThemeCommand(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vexmira-tool-theme-")
        self.src = os.path.join(self.tmp, "Source")
        make_x_theme(self.src, "Made Here")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_usage_errors_exit_2_with_a_reason(self):
        out = os.path.join(self.tmp, "out")
        cases = [
            ([], "SOURCE and OUTDIR"),
            ([self.src], "SOURCE and OUTDIR"),
            ([self.src, out], "--to"),
            ([self.src, out, "--to"], "--to"),
            ([self.src, out, "--to", "macos"], "--to"),
            ([self.src, out, "--to", "x11", "--sizes"], "--sizes"),
            ([self.src, out, "--to", "x11", "--sizes", "32,24"], "--sizes"),
            ([self.src, out, "--to", "x11", "--sizes", "0"], "--sizes"),
            ([self.src, out, "--to", "x11", "--sizes", "300"], "--sizes"),
            ([self.src, out, "--to", "x11", "--name"], "--name"),
            ([self.src, out, "--to", "x11", "--colour", "red"], "unknown option"),
            ([self.src, out, "extra", "--to", "x11"], "SOURCE and OUTDIR"),
        ]
        for args, reason in cases:
            code, stdout, stderr = run(*args)
            self.assertEqual(code, 2, "have exit %d for %s" % (code, args))
            self.assertIn(reason, stderr, "args %s" % args)
            self.assertIn("usage:", stderr)
            self.assertEqual(stdout, "")
            self.assertFalse(os.path.exists(out), "args %s wrote %s" % (args, out))

    def test_help_prints_the_usage_and_succeeds(self):
        for args in (["--help"], ["-h"], [self.src, "--help"]):
            code, stdout, stderr = run(*args)
            self.assertEqual(code, 0, "have exit %d for %s" % (code, args))
            self.assertIn("vexmira-tool theme SOURCE OUTDIR", stdout)
            self.assertEqual(stderr, "")

    def test_failures_exit_1_with_the_reason(self):
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty)
        blocker = os.path.join(self.tmp, "file")
        open(blocker, "w").close()
        cases = [
            ([os.path.join(self.tmp, "missing"), os.path.join(self.tmp, "o1")], "cannot read the source folder"),
            ([empty, os.path.join(self.tmp, "o2")], "no cursors found"),
            ([self.src, os.path.join(blocker, "below")], "cannot write to"),
        ]
        for args, reason in cases:
            code, stdout, stderr = run(*args, "--to", "windows")
            self.assertEqual(code, 1, "have exit %d for %s: %s" % (code, args, stderr))
            self.assertIn(reason, stderr)
            self.assertEqual(stdout, "")

    def test_each_target_written(self):
        out = os.path.join(self.tmp, "out")
        code, stdout, stderr = run(self.src, out, "--to", "windows", "--sizes", "24,48", "--progress")
        self.assertEqual(code, 0, stderr)
        scheme = os.path.join(out, "Made Here")
        self.assertEqual(stdout.strip(), scheme)
        self.assertIn("17/17", stderr)
        self.assertIn("not in the source: Crosshair", stderr)
        for name in ("install.inf", "Arrow.cur", "Wait.ani", "AppStarting.ani", "Help.cur"):
            self.assertTrue(os.path.isfile(os.path.join(scheme, name)), name)
        with open(os.path.join(scheme, "Arrow.cur"), "rb") as f:
            head = f.read(6 + 32)
        self.assertEqual(struct.unpack("<HHH", head[:6]), (0, 2, 2), "want a cursor file with two sizes")
        # Entry 2 (48 pixels) carries the hotspot scaled from (4, 5) at 32.
        self.assertEqual(struct.unpack("<BBBBHH", head[22:30]), (48, 48, 0, 0, 6, 8))

        code, stdout, stderr = run(scheme, out, "--to", "x11", "--name", "Back Again", "--sizes", "24,48")
        self.assertEqual(code, 0, stderr)
        cursors = os.path.join(out, "Back Again", "cursors")
        self.assertTrue(os.path.isfile(os.path.join(cursors, "left_ptr")))
        self.assertEqual(os.readlink(os.path.join(cursors, "default")), "left_ptr")
        with open(os.path.join(cursors, "watch"), "rb") as f:
            data = f.read()
        self.assertEqual(data[:4], b"Xcur")
        count = struct.unpack("<I", data[12:16])[0]
        delays = []
        for i in range(count):
            _, _, position = struct.unpack("<III", data[16 + 12 * i:28 + 12 * i])
            delays.append(struct.unpack("<I", data[position + 32:position + 36])[0])
        self.assertEqual(delays, [50, 200, 50, 200], "want each step's delay at both sizes")

        code, stdout, stderr = run(self.src, out, "--to", "hyprcursor")
        self.assertEqual(code, 0, stderr)
        hypr = os.path.join(out, "Made Here")
        self.assertTrue(os.path.isfile(os.path.join(hypr, "manifest.hl")))
        self.assertTrue(os.path.isfile(os.path.join(hypr, "hyprcursors", "left_ptr.hlc")))
        self.assertFalse([n for n in os.listdir(out) if n.startswith(".")], "staging folders left behind")


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=1)
