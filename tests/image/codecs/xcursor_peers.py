#!/usr/bin/python3
"""Xcursor files between our reader and writer and the real peers: libXcursor
(through ctypes, in this test only) and xcursorgen. Images are compared as
canonical records: nominal size, width, height, hotspot, delay, then the
premultiplied pixels.

  xcursor_peers.py PROBE
"""
import ctypes
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

PROBE = None
THEMES = ["/usr/share/icons/Adwaita/cursors", "/usr/share/icons/DMZ-White/cursors"]


class _Image(ctypes.Structure):
    _fields_ = [("version", ctypes.c_uint32), ("size", ctypes.c_uint32), ("width", ctypes.c_uint32),
                ("height", ctypes.c_uint32), ("xhot", ctypes.c_uint32), ("yhot", ctypes.c_uint32),
                ("delay", ctypes.c_uint32), ("pixels", ctypes.POINTER(ctypes.c_uint32))]


class _Images(ctypes.Structure):
    _fields_ = [("nimage", ctypes.c_int), ("images", ctypes.POINTER(ctypes.POINTER(_Image))),
                ("name", ctypes.c_char_p)]


def _libxcursor():
    try:
        lib = ctypes.CDLL("libXcursor.so.1")
    except OSError:
        return None
    lib.XcursorFilenameLoadAllImages.restype = ctypes.POINTER(_Images)
    lib.XcursorFilenameLoadAllImages.argtypes = [ctypes.c_char_p]
    lib.XcursorImagesDestroy.argtypes = [ctypes.POINTER(_Images)]
    return lib


LIB = _libxcursor()


def peer_records(path):
    """libXcursor's reading of a file as a list of canonical records, or None."""
    images = LIB.XcursorFilenameLoadAllImages(path.encode())
    if not images:
        return None
    out = []
    try:
        for i in range(images.contents.nimage):
            im = images.contents.images[i].contents
            head = struct.pack("<7I", im.size, im.width, im.height, im.xhot, im.yhot, im.delay, 0)
            out.append(head + ctypes.string_at(im.pixels, im.width * im.height * 4))
    finally:
        LIB.XcursorImagesDestroy(images)
    return out


def split_records(data):
    out, pos = [], 0
    while pos < len(data):
        w, h = struct.unpack_from("<2I", data, pos + 4)
        n = 28 + w * h * 4
        out.append(data[pos:pos + n])
        pos += n
    return out


def describe(record):
    return "size %d %dx%d hot %d,%d delay %d" % struct.unpack_from("<6I", record, 0)


def probe(*args):
    r = subprocess.run([PROBE] + list(args), capture_output=True)
    if r.returncode != 0:
        raise AssertionError("xcursor_probe %s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))


class Peers(unittest.TestCase):
    def setUp(self):
        if LIB is None:
            self.skipTest("libXcursor.so.1 not installed")
        self.tmp = tempfile.mkdtemp(prefix="xcursor_peers_")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def ours(self, path):
        out = os.path.join(self.tmp, "dump")
        probe("dump", path, out)
        with open(out, "rb") as f:
            return split_records(f.read())

    def assertSameImages(self, have, want, what):
        self.assertIsNotNone(want, "%s: libXcursor refused it" % what)
        self.assertEqual(len(have), len(want), "%s: have %d images want %d" % (what, len(have), len(want)))
        for i, (h, w) in enumerate(zip(have, want)):
            if h != w:
                self.fail("%s image %d: have %s want %s%s" % (
                    what, i, describe(h), describe(w), " (pixels differ)" if h[:28] == w[:28] else ""))

    def theme_files(self, folder):
        if not os.path.isdir(folder):
            self.skipTest("%s not installed" % folder)
        files = {}
        for name in sorted(os.listdir(folder)):
            real = os.path.realpath(os.path.join(folder, name))
            if os.path.isfile(real):
                files.setdefault(real, name)
        self.assertTrue(files, "no cursors in %s" % folder)
        return files

    def check_theme(self, folder):
        for real, name in self.theme_files(folder).items():
            want = peer_records(real)
            self.assertSameImages(self.ours(real), want, "%s read by us" % name)
            rewritten = os.path.join(self.tmp, "rewritten")
            probe("rewrite", real, rewritten)
            self.assertSameImages(peer_records(rewritten), want, "%s written by us, read by libXcursor" % name)
            # Through the editor's frames: plain colour and back to premultiplied.
            # The themes list their sizes ascending, the order our writer keeps.
            through = os.path.join(self.tmp, "through_frames")
            probe("frames", real, through)
            self.assertSameImages(peer_records(through), want, "%s through frames, read by libXcursor" % name)

    def test_adwaita_reads_and_writes_as_libxcursor(self):
        self.check_theme(THEMES[0])

    def test_dmz_reads_and_writes_as_libxcursor(self):
        self.check_theme(THEMES[1])

    def test_synthetic_cursor_written_by_us_reads_the_same_in_libxcursor(self):
        path = os.path.join(self.tmp, "synth")
        probe("synth", path)
        ours = self.ours(path)
        self.assertEqual(len(ours), 9)
        self.assertEqual(len({struct.unpack_from("<I", r, 20)[0] for r in ours}), 9, "delays differ per frame")
        self.assertSameImages(peer_records(path), ours, "synthetic cursor")
        through = os.path.join(self.tmp, "through_frames")
        probe("frames", path, through)
        self.assertSameImages(peer_records(through), ours, "synthetic cursor through frames")

    def test_xcursorgen_files_read_as_their_config(self):
        xcursorgen = shutil.which("xcursorgen")
        if xcursorgen is None:
            self.skipTest("xcursorgen not installed")
        from PIL import Image
        rng = random.Random(21)
        # (nominal size, width, height, xhot, yhot, delay), written in this order
        config = [(24, 24, 24, 3, 5, 40), (24, 24, 24, 3, 5, 120), (32, 32, 32, 31, 0, 40),
                  (32, 32, 32, 31, 0, 120), (48, 40, 48, 0, 47, 1)]
        lines, plain = [], []
        for i, (size, w, h, xh, yh, delay) in enumerate(config):
            png = os.path.join(self.tmp, "frame%d.png" % i)
            rgba = []
            for p in range(w * h):
                a = (0, 255, rng.randrange(256))[p % 3]
                rgba.append((rng.randrange(256), rng.randrange(256), rng.randrange(256), a))
            im = Image.new("RGBA", (w, h))
            im.putdata(rgba)
            im.save(png)
            plain.append(rgba)
            lines.append("%d %d %d %s %d" % (size, xh, yh, png, delay))
        cfg = os.path.join(self.tmp, "cursor.cfg")
        with open(cfg, "w") as f:
            f.write("\n".join(lines) + "\n")
        out = os.path.join(self.tmp, "made")
        subprocess.run([xcursorgen, cfg, out], check=True, capture_output=True)
        ours = self.ours(out)
        self.assertSameImages(ours, peer_records(out), "xcursorgen file")
        self.assertEqual(len(ours), len(config))
        for i, (record, want, rgba) in enumerate(zip(ours, config, plain)):
            have = struct.unpack_from("<6I", record, 0)
            self.assertEqual(have, want, "image %d: have %s want %s" % (i, have, want))
            pixels = struct.unpack_from("<%dI" % (want[1] * want[2]), record, 28)
            for p, (px, (r, g, b, a)) in enumerate(zip(pixels, rgba)):
                if a == 255:
                    self.assertEqual(px, 0xFF000000 | r << 16 | g << 8 | b, "image %d pixel %d opaque" % (i, p))
                elif a == 0:
                    self.assertEqual(px, 0, "image %d pixel %d clear" % (i, p))
                else:
                    self.assertEqual(px >> 24, a, "image %d pixel %d alpha" % (i, p))


if __name__ == "__main__":
    PROBE = sys.argv.pop(1)
    unittest.main()
