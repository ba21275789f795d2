#!/usr/bin/python3
"""vexmira-tool seen from outside: exit codes, messages, info output, convert.
usage: test_tool.py TOOL CORPUS"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import sample_files  # noqa: E402

TOOL = None
CORPUS = None
SAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "samples", "vexmira-sample.bmp")
PROGRAMS = os.path.join(os.path.dirname(__file__), "..", "..", "fuzz", "seeds", "exe")


def write_bmp24(path, width, height):
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytes(stride * height)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_ico32(path, images):
    """A 32-bit icon file; each image is (width, height, pixel function giving (r, g, b, a))."""
    blocks = []
    for width, height, pixel in images:
        rows = b"".join(bytes(v for x in range(width) for v in (lambda c: (c[2], c[1], c[0], c[3]))(pixel(x, y)))
                        for y in reversed(range(height)))
        mask = bytes((width + 31) // 32 * 4 * height)
        info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(rows), 0, 0, 0, 0)
        blocks.append(info + rows + mask)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, _), block in zip(images, blocks):
        out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(block), offset)
        offset += len(block)
    with open(path, "wb") as f:
        f.write(out + b"".join(blocks))


def write_xcursor(path, images):
    """An Xcursor file from (nominal, width, height, xhot, yhot, delay) rows, one grey."""
    table, chunks = b"", b""
    pos = 16 + 12 * len(images)
    for nominal, w, h, xhot, yhot, delay in images:
        chunk = struct.pack("<9I", 36, 0xFFFD0002, nominal, 1, w, h, xhot, yhot, delay) + b"\x80" * (w * h * 4)
        table += struct.pack("<3I", 0xFFFD0002, nominal, pos)
        chunks += chunk
        pos += len(chunk)
    with open(path, "wb") as f:
        f.write(b"Xcur" + struct.pack("<3I", 16, 0x10000, len(images)) + table + chunks)


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_usage_errors_exit_2(self):
        for args in ([], ["frobnicate"], ["info"], ["info", "--bogus", SAMPLE], ["convert", SAMPLE],
                     ["convert", SAMPLE, os.path.join(self.dir, "x.unknown")],
                     ["convert", SAMPLE, os.path.join(self.dir, "x.bmp"), "--quality", "101"],
                     ["convert", SAMPLE, os.path.join(self.dir, "x.bmp"), "--frame", "-1"],
                     ["convert", SAMPLE, os.path.join(self.dir, "x.bmp"), "--frame", "1", "--all-frames"]):
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("usage:", r.stderr)

    def test_info_json_fields(self):
        r = run("info", "--json", SAMPLE)
        self.assertEqual(r.returncode, 0, r.stderr)
        doc = json.loads(r.stdout)
        self.assertEqual(doc["type"], 1)
        self.assertEqual(doc["type_name"], "Bitmaps")
        self.assertEqual(doc["frame_count"], 1)
        frame = doc["frames"][0]
        self.assertEqual((frame["width"], frame["height"], frame["bpp"]), (48, 48, 8))
        for key in ("colors_used", "transparent_index", "transparent_color", "has_alpha", "hotspot", "delay",
                    "dpi", "offset", "frame_rect", "comment"):
            self.assertIn(key, frame)
        self.assertEqual(frame["dpi"], [96, 96])
        self.assertEqual(frame["transparent_index"], -1)
        self.assertFalse(frame["has_alpha"])

    def test_info_shows_32_bit_icons_as_32_bpp(self):
        # A 32-bit icon is read as 24 bits with an alpha plane: JSON keeps the
        # stored depth in "bpp" and adds the shown one; the text shows 32.
        path = os.path.join(self.dir, "alpha.ico")
        write_ico32(path, [(16, 16, lambda x, y: (x * 16, y * 16, 40, 255 if x > 3 else 0))])
        r = run("info", "--json", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        frame = json.loads(r.stdout)["frames"][0]
        self.assertTrue(frame["has_alpha"])
        self.assertEqual((frame["bpp"], frame["shown_bpp"]), (24, 32))
        r = run("info", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("16 x 16, 32 bpp", r.stdout)
        # A picture without alpha shows its stored depth in both.
        doc = json.loads(run("info", "--json", SAMPLE).stdout)
        self.assertEqual((doc["frames"][0]["bpp"], doc["frames"][0]["shown_bpp"]), (8, 8))

    def test_info_xcursor_sizes_hotspots_and_delays(self):
        # No extension: the file is known by its signature.
        path = os.path.join(self.dir, "wait")
        rows = [(24, 24, 24, 11, 12, 30), (24, 24, 24, 11, 12, 1000), (48, 48, 46, 23, 45, 7)]
        write_xcursor(path, rows)
        r = run("info", "--json", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        doc = json.loads(r.stdout)
        self.assertEqual((doc["type"], doc["type_name"], doc["frame_count"]), (18, "X11 Cursor", 3))
        have = [(f["nominal_size"], f["width"], f["height"], f["hotspot"][0], f["hotspot"][1], f["delay_ms"])
                for f in doc["frames"]]
        self.assertEqual(have, rows)
        r = run("info", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("frame 2: 48 x 46, 32 bpp, 0 colours used, cursor size 48", r.stdout)
        self.assertIn("hotspot (23, 45), delay 7 ms", r.stdout)

    def test_info_text_and_several_files(self):
        junk = os.path.join(self.dir, "junk.bin")
        with open(junk, "wb") as f:
            f.write(b"\x11" * 300)
        r = run("info", SAMPLE, junk, os.path.join(self.dir, "missing.bmp"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("48 x 48, 8 bpp", r.stdout)
        self.assertIn("junk.bin: Decode: Unknown or wrong format", r.stderr)
        self.assertIn("missing.bmp: cannot open the file", r.stderr)

    def test_convert_round_trip_and_guessing(self):
        # A bitmap named with an unknown extension is found by guessing.
        named = os.path.join(self.dir, "picture.data")
        out = os.path.join(self.dir, "copy.bmp")
        with open(SAMPLE, "rb") as src, open(named, "wb") as dst:
            dst.write(src.read())
        r = run("convert", named, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(SAMPLE, "rb") as a, open(out, "rb") as b:
            self.assertEqual(a.read(), b.read())
        r = run("convert", SAMPLE, os.path.join(self.dir, "typed.out"), "--type", "bmp", "--all-frames")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_convert_failures_keep_the_target(self):
        # A picture larger than any cursor can hold: the animated-cursor writer refuses it.
        big = os.path.join(self.dir, "big.bmp")
        write_bmp24(big, 300, 300)
        target = os.path.join(self.dir, "keep.ani")
        with open(target, "wb") as f:
            f.write(b"precious")
        r = run("convert", big, target)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stderr.strip())
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"precious")
        r = run("convert", os.path.join(self.dir, "none.bmp"), os.path.join(self.dir, "x.bmp"))
        self.assertEqual(r.returncode, 1)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "x.bmp")))

    def test_tiff_is_lossless_unless_a_quality_is_asked_for(self):
        src = os.path.join(self.dir, "photo.bmp")
        picture = Image.new("RGB", (40, 24))
        picture.putdata([(x * 6, y * 10, (x * y) % 256) for y in range(24) for x in range(40)])
        picture.save(src)
        for args, compression in (([], 8), (["--quality", "80"], 7)):
            with self.subTest(args=args):
                out = os.path.join(self.dir, "photo%d.tif" % compression)
                r = run("convert", src, out, *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                with Image.open(out) as im:
                    self.assertEqual(im.tag_v2.get(259), compression)
                    if compression == 8:
                        self.assertEqual(im.convert("RGB").tobytes(), picture.tobytes())

    def test_icons_cursors_and_animated_cursors_convert(self):
        ico, cur, ani, back = (os.path.join(self.dir, n) for n in ("a.ico", "b.cur", "c.ani", "d.ico"))
        self.assertEqual(run("convert", SAMPLE, ico).returncode, 0)
        self.assertEqual(run("convert", ico, cur).returncode, 0)
        r = run("convert", cur, ani)
        self.assertEqual(r.returncode, 0, r.stderr)
        for path, type_id in ((ico, 5), (cur, 6), (ani, 17)):
            with self.subTest(path=os.path.basename(path)):
                r = run("info", "--json", path)
                self.assertEqual(r.returncode, 0, r.stderr)
                doc = json.loads(r.stdout)
                self.assertEqual(doc["type"], type_id)
                self.assertEqual((doc["frames"][0]["width"], doc["frames"][0]["height"]), (48, 48))
        # Every step of an animated cursor back into one multi-image icon.
        steps = os.path.join(CORPUS, "generated", "ani", "good", "gen1-1.ani")
        if not sample_files.skipped_part(self, os.path.dirname(steps)):
            r = run("convert", steps, back, "--all-frames")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(json.loads(run("info", "--json", back).stdout)["frame_count"],
                             json.loads(run("info", "--json", steps).stdout)["frame_count"])

    def test_animated_cursor_to_gif_keeps_transparent_pixels(self):
        # Left half transparent, right half opaque colours that differ per step,
        # with a soft edge between them (so the alpha plane is kept): pixels
        # under half opacity turn transparent, the others opaque.
        def step(shade):
            def pixel(x, y):
                if x < 8:
                    return (0, 0, 0, 60 if x == 7 else 0)
                return (shade, 40 + 10 * y, 200, 200 if x == 8 else 255)
            return (16, 16, pixel)
        ico, ani, one, every = (os.path.join(self.dir, n) for n in ("steps.ico", "steps.ani", "one.gif", "all.gif"))
        write_ico32(ico, [step(250), step(120)])
        self.assertEqual(run("convert", ico, ani, "--all-frames").returncode, 0)
        for out, extra, steps in ((one, [], 1), (every, ["--all-frames"], 2)):
            with self.subTest(out=os.path.basename(out)):
                r = run("convert", ani, out, *extra)
                self.assertEqual(r.returncode, 0, r.stderr)
                # One true-colour picture: its last frame is the picture (tiles with --gif-truecolour).
                self.assertEqual(json.loads(run("info", "--json", out).stdout)["frame_count"], steps)
                with Image.open(out) as im:
                    for k in range(steps):
                        im.seek(im.n_frames - 1 if steps == 1 else k)
                        rgba = im.convert("RGBA")
                        for x, y in ((0, 0), (7, 15), (3, 8)):
                            self.assertEqual(rgba.getpixel((x, y))[3], 0, "step %d (%d, %d)" % (k, x, y))
                        for x in (8, 12):
                            self.assertEqual(rgba.getpixel((x, 0)), ((250, 120)[k], 40, 200, 255), "step %d" % k)

    def test_delays_keep_their_time_through_ani_and_gif(self):
        # Animated cursors count 1/60 s, GIF 1/100 s: each step's time in ms
        # survives both ways within one 1/60 s unit (the sample's 6/60 s steps
        # once became 60 ms).
        def times(path):
            r = run("info", "--json", path)
            self.assertEqual(r.returncode, 0, r.stderr)
            return [f["delay_ms"] for f in json.loads(r.stdout)["frames"]]

        ani = os.path.join(os.path.dirname(__file__), "..", "..", "samples", "vexmira-sample.ani")
        gif = os.path.join(self.dir, "timed.gif")
        frames = [Image.new("P", (16, 16), k) for k in range(5)]
        frames[0].save(gif, save_all=True, append_images=frames[1:], duration=[100, 50, 30, 1000, 170], loop=0)
        unit = 1000 / 60
        for start, route in ((ani, ("gif", "ani")), (gif, ("ani", "gif"))):
            want = times(start)
            self.assertTrue(all(want), want)
            path = start
            for k, ext in enumerate(route):
                with self.subTest(start=os.path.basename(start), step=ext):
                    out = os.path.join(self.dir, "route%d.%s" % (k, ext))
                    r = run("convert", path, out, "--all-frames")
                    self.assertEqual(r.returncode, 0, r.stderr)
                    have = times(out)
                    self.assertEqual(len(have), len(want))
                    for a, b in zip(have, want):
                        self.assertLessEqual(abs(a - b), unit, (have, want))
                    path = out
        # The sample's steps are 6/60 s: 100 ms in a GIF.
        with Image.open(os.path.join(self.dir, "route0.gif")) as im:
            self.assertEqual(im.info["duration"], 100)

    def test_gif_true_colour_reduced_by_default_exact_on_request(self):
        src, reduced, exact, back = (os.path.join(self.dir, n) for n in ("photo.png", "reduced.gif", "exact.gif",
                                                                          "back.png"))
        photo = Image.new("RGB", (60, 40))
        photo.putdata([(x * 4, y * 6, (x * y) % 256) for y in range(40) for x in range(60)])
        photo.save(src)
        self.assertEqual(run("convert", src, reduced).returncode, 0)
        frame = json.loads(run("info", "--json", reduced).stdout)["frames"][0]
        self.assertEqual((frame["bpp"], frame["width"], frame["height"]), (8, 60, 40))
        with Image.open(reduced) as im:
            self.assertEqual((im.n_frames, im.mode), (1, "P"))
        r = run("convert", src, exact, "--gif-truecolour")
        self.assertEqual(r.returncode, 0, r.stderr)
        doc = json.loads(run("info", "--json", exact).stdout)
        self.assertEqual((doc["frame_count"], doc["frames"][0]["bpp"]), (1, 24))
        self.assertEqual(run("convert", exact, back).returncode, 0)
        with Image.open(back) as im:
            self.assertEqual(list(im.convert("RGB").getdata()), list(photo.getdata()))

    def test_too_large_for_icons_says_why_once(self):
        bmp, gif = os.path.join(self.dir, "wide.bmp"), os.path.join(self.dir, "wide.gif")
        write_bmp24(bmp, 320, 240)
        self.assertEqual(run("convert", bmp, gif).returncode, 0)
        for ext in ("ico", "cur", "ani"):
            for extra in ([], ["--all-frames"]):
                with self.subTest(ext=ext, extra=extra):
                    out = os.path.join(self.dir, "wide." + ext)
                    r = run("convert", gif, out, *extra)
                    self.assertEqual(r.returncode, 1)
                    self.assertEqual(r.stderr, "%s: icons and cursors are at most 256 \u00d7 256 pixels; "
                                               "this image is 320 \u00d7 240\n" % out)
                    self.assertFalse(os.path.exists(out))

    def test_extract_writes_each_icon_group(self):
        program = os.path.join(PROGRAMS, "pe32.exe")
        r = run("extract", program, self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["pe32-0.ico", "pe32-1.ico", "pe32-2.ico"])
        doc = json.loads(run("info", "--json", os.path.join(self.dir, "pe32-0.ico")).stdout)
        self.assertEqual(doc["frame_count"], 2)
        doc = json.loads(run("info", "--json", program).stdout)
        self.assertEqual([g["name"] for g in doc["icon_groups"]], ["MAINICON", "#2", "#5"])
        self.assertEqual(run("extract", SAMPLE, self.dir).returncode, 1)
        self.assertEqual(run("extract", program).returncode, 2)
        self.assertEqual(run("extract", program, os.path.join(self.dir, "missing")).returncode, 1)

    def test_hostile_bitmaps_fail_cleanly(self):
        for rel in ("bmp/bmpsuite-2.8/b/badbitcount.bmp", "bmp/bmpsuite-2.8/b/reallybig.bmp",
                    "bmp/bmpsuite-2.8/b/shortfile.bmp"):
            with self.subTest(rel=rel):
                path = os.path.join(CORPUS, rel)
                sample_files.skip_unless_present(self, os.path.dirname(path))
                r = run("info", path)
                self.assertEqual(r.returncode, 1)
                self.assertTrue(r.stderr.strip())


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    CORPUS = sample_files.folder(sys.argv.pop(1))
    unittest.main(verbosity=2)
