#!/usr/bin/python3
"""The TIFF layout fixtures against the reference readers.

The C++ layout test writes every fixture and the picture it must show (see
TiffLayoutTest.cpp); we read the pictures in that test. Here each fixture
goes to the peers its row names (Pillow, ImageMagick), which must show the
same picture within the tolerance: they round where we take the high byte,
and scale floats by 255 where we step by 1/256. Colour under alpha 0 is not
compared. A peer that reads a layout it is not listed for is reported, so
the table can say so.

usage: tiff_layouts_reference.py TEST_BINARY
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

TOLERANCE = 2


def pillow_rgba(path):
    try:
        with Image.open(path) as im:
            im.load()
            return im.convert("RGBA").tobytes(), im.size
    except Exception:
        return None


def magick_rgba(path):
    run = subprocess.run(["/usr/bin/convert", path + "[0]", "-auto-orient", "-depth", "8", "rgba:-"],
                         capture_output=True)
    size = subprocess.run(["/usr/bin/convert", path + "[0]", "-auto-orient", "-format", "%w %h", "info:"],
                          capture_output=True, text=True)
    if run.returncode != 0 or not size.stdout.strip():
        return None
    return run.stdout, tuple(map(int, size.stdout.split()[:2]))


def difference(have, want, alpha):
    if len(have) != len(want):
        return None
    worst = 0
    for i in range(0, len(want), 4):
        a = want[i + 3]
        channels = range(4) if a else (3,)
        if not alpha:
            channels = range(3)
        for c in channels:
            worst = max(worst, abs(have[i + c] - want[i + c]))
    return worst


def main():
    binary = sys.argv[1]
    failures, notes, checked = [], [], 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, VEXMIRA_TIFF_LAYOUTS_OUT=tmp)
        run = subprocess.run([binary, "--gtest_filter=Table/TiffLayout.*"],
                             capture_output=True, text=True, env=env)
        if run.returncode != 0:
            print(run.stdout[-2000:])
            print("FAIL the layout test itself fails")
            return 1
        with open(os.path.join(tmp, "layouts.tsv")) as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        for name, w, h, alpha, peers in rows:
            path = os.path.join(tmp, name + ".tif")
            with open(os.path.join(tmp, name + ".rgba"), "rb") as f:
                want = f.read()
            listed = peers.split()
            for peer, read in (("pillow", pillow_rgba), ("magick", magick_rgba)):
                got = read(path)
                d = difference(got[0], want, alpha == "1") if got else None
                agrees = d is not None and d <= TOLERANCE
                if peer in listed:
                    if agrees:
                        checked += 1
                    else:
                        failures.append(f"{name}: {peer} " + ("cannot read it" if got is None else
                                                              f"differs by {d}" if d is not None else
                                                              f"shows {got[1]}, want {w}x{h}"))
                elif agrees:
                    notes.append(f"{name}: {peer} also reads it (not listed)")
    print(f"{checked} layout readings by a peer match; {len(rows)} layouts")
    for n in notes:
        print("note", n)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
