#!/usr/bin/python3
"""vexmira-tool apply seen from outside: the operation table, parameters,
exit codes and results checked by reading the output with Pillow."""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

TOOL = None


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


def save_rgb(path, rows):
    """rows: list of rows (top row first) of (r, g, b)."""
    img = Image.new("RGB", (len(rows[0]), len(rows)))
    img.putdata([p for row in rows for p in row])
    img.save(path)


def read_rgb(path):
    with Image.open(path) as opened:
        img = opened.convert("RGB")
    w, h = img.size
    return [[img.getpixel((x, y)) for x in range(w)] for y in range(h)]


class ApplyTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.src = os.path.join(self.dir, "in.bmp")
        self.out = os.path.join(self.dir, "out.bmp")

    def tearDown(self):
        self.tmp.cleanup()

    def test_list_shows_every_family_with_ranges_and_defaults(self):
        r = run("apply", "--list")
        self.assertEqual(r.returncode, 0, r.stderr)
        for name in ("Rotate (geometry)", "Resize (geometry)", "Crop", "ExpandCanvas", "Mix", "GrayScale (colour)",
                     "Gamma", "HistogramEqualize (tone)", "KernelFilter (filter)", "Gaussian7x7", "Median", "Noise"):
            self.assertIn(name, r.stdout)
        self.assertIn("method int 0..2 default 0", r.stdout)
        self.assertIn("level int 0..1000 default 50", r.stdout)
        self.assertIn("source image file required", r.stdout)

    def test_usage_errors_exit_2(self):
        save_rgb(self.src, [[(1, 2, 3)]])
        for args in (["apply"], ["apply", self.src, self.out], ["apply", self.src, self.out, "Frobnicate"],
                     ["apply", self.src, self.out, "Resize", "0"], ["apply", self.src, self.out, "Resize", "2", "2", "3"],
                     ["apply", self.src, self.out, "Resize", "2", "2", "0", "9"],
                     ["apply", self.src, self.out, "Gamma", "x"], ["apply", self.src, self.out, "Mix"],
                     ["apply", self.src, self.out, "Negative", "--frame", "-2"],
                     ["apply", self.src, os.path.join(self.dir, "x.unknown"), "Negative"]):
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("usage:", r.stderr)
        self.assertFalse(os.path.exists(self.out))

    def test_results_match_the_arithmetic(self):
        cases = [
            # (operation and parameters, input rows, expected rows)
            (["Resize", "2", "1", "1"], [[(10, 10, 10), (20, 20, 20), (30, 30, 30)]], [[(10, 10, 10), (20, 20, 20)]]),
            (["Light", "0", "-25"], [[(1, 1, 1), (130, 130, 130)]], [[(32, 32, 32), (129, 129, 129)]]),
            (["Negative"], [[(0, 10, 255)]], [[(255, 245, 0)]]),
            (["GrayScale"], [[(255, 0, 0), (0, 0, 255)]], [[(76, 76, 76), (29, 29, 29)]]),
            (["Noise", "50"], [[(100, 100, 100)]], [[(76, 103, 85)]]),
            (["Crop", "1", "0", "2", "1"], [[(1, 1, 1), (2, 2, 2)], [(3, 3, 3), (4, 4, 4)]], [[(2, 2, 2)]]),
        ]
        for args, rows, want in cases:
            with self.subTest(args=args):
                save_rgb(self.src, rows)
                r = run("apply", self.src, self.out, *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(read_rgb(self.out), want)

    def test_defaults_fill_missing_parameters(self):
        save_rgb(self.src, [[(5, 5, 5)] * 3] * 2)
        r = run("apply", self.src, self.out, "Resize")
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(self.out) as img:
            self.assertEqual(img.size, (100, 100))

    def test_list_shows_the_operations_the_editor_runs(self):
        r = run("apply", "--list")
        self.assertEqual(r.returncode, 0, r.stderr)
        for name in ("Shear (geometry)", "AddBorder (geometry)", "FloodFill (fill)", "SetPalette (colour)"):
            self.assertIn(name, r.stdout)
        self.assertIn("right int 0..262144 default 1", r.stdout)
        self.assertIn("colours colour list of at most 256 required", r.stdout)

    def test_border_shear_and_fill_results(self):
        blue, green, red, white, black = (0, 0, 255), (0, 255, 0), (255, 0, 0), (255, 255, 255), (0, 0, 0)
        a, b, c, d = (10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)
        cases = [
            # (operation and parameters, input rows, expected rows), rows top first
            (["AddBorder", "1", "1", "0", "0", "#0000ff"], [[a]], [[blue, blue], [blue, a]]),
            (["AddBorder", "0", "0", "1", "2", "#00ff00"], [[a, b]], [[a, b, green, green], [green] * 4]),
            # The bottom row moves right by one; the top row's last pixel repeats.
            (["Shear", "0", "1", "#00ff00"], [[c, d], [a, b]], [[c, d, d], [a, b, green]]),
            (["Shear", "0", "0", "#00ff00"], [[a, b]], [[a, b]]),
            (["FloodFill", "0", "0", "#ff0000", "#ffffff"], [[white, white, white], [white, black, white]],
             [[red, red, red], [red, black, red]]),
            (["FloodFill", "2", "0", "#ff0000", "#ffffff"], [[white, black, white]], [[white, black, red]]),
        ]
        for args, rows, want in cases:
            with self.subTest(args=args):
                save_rgb(self.src, rows)
                r = run("apply", self.src, self.out, *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(read_rgb(self.out), want)

    def test_set_palette_replaces_the_first_entries(self):
        img = Image.new("P", (2, 1))
        img.putpalette([9, 9, 9, 8, 8, 8, 7, 7, 7] + [0] * (256 * 3 - 9))
        img.putdata([0, 2])
        img.save(self.src)
        r = run("apply", self.src, self.out, "SetPalette", "#ff0000,#00ff00")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read_rgb(self.out), [[(255, 0, 0), (7, 7, 7)]])

    def test_new_operations_refuse_bad_values(self):
        save_rgb(self.src, [[(1, 2, 3)]])
        for args in (["AddBorder", "-1"], ["AddBorder", "0", "0", "0", "262145"], ["Shear", "0", "0", "blue"],
                     ["FloodFill", "-1"], ["SetPalette", ",".join(["#000000"] * 257)], ["SetPalette"]):
            with self.subTest(args=args):
                r = run("apply", self.src, self.out, *args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("usage:", r.stderr)
        r = run("apply", self.src, self.out, "FloodFill", "1", "0")
        self.assertEqual(r.returncode, 1)
        self.assertIn("FloodFill failed", r.stderr)
        self.assertFalse(os.path.exists(self.out))

    def test_mix_reads_a_second_image(self):
        top = os.path.join(self.dir, "top.bmp")
        save_rgb(self.src, [[(1, 1, 1), (1, 1, 1)]])
        save_rgb(top, [[(9, 9, 9), (8, 8, 8), (7, 7, 7)]])
        r = run("apply", self.src, self.out, "Mix", top, "1", "0")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read_rgb(self.out), [[(8, 8, 8), (7, 7, 7)]])

    def test_failed_operation_exits_1_and_writes_nothing(self):
        save_rgb(self.src, [[(90, 90, 90)] * 4])
        r = run("apply", self.src, self.out, "HistogramEqualize")
        self.assertEqual(r.returncode, 1)
        self.assertIn("HistogramEqualize failed", r.stderr)
        self.assertFalse(os.path.exists(self.out))

    def test_frame_option_and_missing_input(self):
        save_rgb(self.src, [[(0, 0, 0), (255, 255, 255)]])
        r = run("apply", self.src, self.out, "Mirror", "--frame", "0")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read_rgb(self.out), [[(255, 255, 255), (0, 0, 0)]])
        r = run("apply", os.path.join(self.dir, "missing.bmp"), self.out, "Mirror")
        self.assertEqual(r.returncode, 1)

    def test_decrease_bpp_keeps_a_white_transparent_colour_transparent(self):
        # A GIF whose transparent colour is white (index 0) around a black
        # square: fewer bits keep the background transparent and the square
        # black and opaque, with or without error diffusion, down to 1 bit
        # (where index 0 is black) as well as 4 and 8.
        src = os.path.join(self.dir, "keyed.gif")
        # A strip of 32 more colours on the right keeps the file at 8 bits.
        img = Image.new("P", (24, 8), 0)
        img.putpalette([255, 255, 255, 0, 0, 0, 200, 30, 30] + [v for i in range(32) for v in (i * 8, 100, 255 - i * 8)]
                       + [0, 0, 0] * 221)
        for y in range(2, 5):
            for x in range(2, 5):
                img.putpixel((x, y), 1)
        img.putpixel((6, 6), 2)
        for i in range(32):
            img.putpixel((8 + i % 16, i // 16), 3 + i)
        img.save(src, transparency=0)
        for bits in ("1", "4", "8"):
            for diffusion in ("0", "1"):
                out = os.path.join(self.dir, "out-%s-%s.gif" % (bits, diffusion))
                r = run("apply", src, out, "DecreaseBpp", bits, diffusion)
                self.assertEqual(r.returncode, 0, r.stderr)
                with Image.open(out) as opened:
                    self.assertIn("transparency", opened.info, (bits, diffusion))
                    key = opened.getpalette()[3 * opened.info["transparency"]:3 * opened.info["transparency"] + 3]
                    rgba = opened.convert("RGBA")
                self.assertEqual(key, [255, 255, 255], (bits, diffusion, "the key follows white"))
                for y in range(8):
                    for x in range(24):
                        p = rgba.getpixel((x, y))
                        where = (bits, diffusion, x, y, p)
                        if 2 <= x <= 4 and 2 <= y <= 4:
                            self.assertEqual(p, (0, 0, 0, 255), where)
                        elif (x, y) == (6, 6) or (x >= 8 and y < 2):
                            self.assertEqual(p[3], 255, where)
                        else:
                            self.assertEqual(p[3], 0, where)
        # Up to 32 bits the key becomes alpha.
        out = os.path.join(self.dir, "out-32.png")
        r = run("apply", src, out, "ChangeBpp", "32")
        self.assertEqual(r.returncode, 0, r.stderr)
        with Image.open(out) as opened:
            self.assertEqual(opened.mode, "RGBA")
            self.assertEqual(opened.getpixel((0, 0))[3], 0)
            self.assertEqual(opened.getpixel((3, 3)), (0, 0, 0, 255))
            self.assertEqual(opened.getpixel((6, 6)), (200, 30, 30, 255))


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
