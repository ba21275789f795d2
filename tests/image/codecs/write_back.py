#!/usr/bin/python3
"""Write-back table: pictures with alpha, transparency, palettes and 1-bit
colour are written by our tool in each format, then read back by us, by Pillow
and by ImageMagick, and compared pixel for pixel (RGBA; a fully transparent
pixel counts as (0,0,0,0)).

Every cell of the table is declared below: "exact", or the reason a reader
does not see the picture as it was (a refusal of our writer, what the format or
our writer does not keep, a fault of a peer). A cell that differs from its
declaration fails; one that turns out better is reported, so the table is kept
true. The table is printed.

usage: write_back.py VEXMIRA_TOOL FORMAT...   (FORMAT: tga bmp pcx jp2 jpc)
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

W, H = 23, 13


def pictures():
    rgb = Image.new("RGB", (W, H))
    rgb.putdata([((x * 11) % 256, (y * 19) % 256, (x * y * 3) % 256) for y in range(H) for x in range(W)])
    rgba = rgb.copy()
    rgba.putalpha(Image.linear_gradient("L").resize((W, H)))
    palette = rgb.quantize(200)
    keyed = rgb.quantize(50)
    keyed.info["transparency"] = 0  # a transparent index
    graded = rgb.quantize(40)
    graded.info["transparency"] = bytes(range(0, 240, 6))  # alpha per palette entry
    two = Image.new("P", (W, H))
    two.putpalette([0, 0, 255, 255, 0, 0])
    two.putdata([(x + y) % 3 == 0 for y in range(H) for x in range(W)])
    return {
        "colour": rgb,
        "colour and alpha": rgba,
        "grey": rgb.convert("L"),
        "palette of 200": palette,
        "palette of 16": rgb.quantize(16),
        "transparent index": keyed,
        "palette alpha": graded,
        "1-bit black and white": rgb.convert("L").point(lambda v: 255 if v > 100 else 0).convert("1"),
        "1-bit blue and red": two,
    }


EXACT = "exact"
BMP_DROPS = "the bitmap writer writes the pixel block: no alpha, no transparency"
TGA_REFUSES = "refused: Bit depth must be 8 or 24"
PCX_NO_TRANSPARENCY = "PCX palettes have no transparency"
MAGICK_PCX_1BIT = "ImageMagick shows 1-bit PCX black and white and inverted"
JASPER_REFUSES = "refused: JasPer can save only RGB or GrayScale images"
JPC_NO_ALPHA = "a bare code stream has no channel definitions: no alpha"
PILLOW_PCX_ALPHA = "Pillow cannot read a PCX of four 8-bit planes"
PILLOW_PCX_PLANES = "Pillow does not skip the padding byte of 1-bit plane lines"

# (format, picture) -> declared outcome for us, Pillow and ImageMagick; a
# missing entry is "exact" for all three.
DECLARED = {
    ("tga", "palette of 16"): (TGA_REFUSES,) * 3,
    ("tga", "1-bit black and white"): (TGA_REFUSES,) * 3,
    ("tga", "1-bit blue and red"): (TGA_REFUSES,) * 3,
    ("bmp", "colour and alpha"): (BMP_DROPS,) * 3,
    ("bmp", "transparent index"): (BMP_DROPS,) * 3,
    ("bmp", "palette alpha"): (BMP_DROPS,) * 3,
    ("pcx", "colour and alpha"): (EXACT, PILLOW_PCX_ALPHA, EXACT),
    ("pcx", "palette of 16"): (EXACT, PILLOW_PCX_PLANES, EXACT),
    ("pcx", "transparent index"): (PCX_NO_TRANSPARENCY,) * 3,
    ("pcx", "palette alpha"): (PCX_NO_TRANSPARENCY,) * 3,
    ("pcx", "1-bit black and white"): (EXACT, EXACT, MAGICK_PCX_1BIT),
    ("jp2", "palette of 200"): (JASPER_REFUSES,) * 3,
    ("jp2", "palette of 16"): (JASPER_REFUSES,) * 3,
    ("jp2", "transparent index"): (JASPER_REFUSES,) * 3,
    ("jp2", "palette alpha"): (JASPER_REFUSES,) * 3,
    ("jp2", "1-bit black and white"): (JASPER_REFUSES,) * 3,
    ("jp2", "1-bit blue and red"): (JASPER_REFUSES,) * 3,
    ("jpc", "colour and alpha"): (JPC_NO_ALPHA,) * 3,
    ("jpc", "palette of 200"): (JASPER_REFUSES,) * 3,
    ("jpc", "palette of 16"): (JASPER_REFUSES,) * 3,
    ("jpc", "transparent index"): (JASPER_REFUSES,) * 3,
    ("jpc", "palette alpha"): (JASPER_REFUSES,) * 3,
    ("jpc", "1-bit black and white"): (JASPER_REFUSES,) * 3,
    ("jpc", "1-bit blue and red"): (JASPER_REFUSES,) * 3,
}
READERS = ("us", "Pillow", "ImageMagick")
# Losses of transparency alone: the colours must still be there, opaque.
COLOUR_ONLY = (BMP_DROPS, PCX_NO_TRANSPARENCY, JPC_NO_ALPHA)


def rgba(im):
    data = bytearray(im.convert("RGBA").tobytes())
    for i in range(0, len(data), 4):
        if data[i + 3] == 0:
            data[i:i + 4] = b"\0\0\0\0"
    return bytes(data)


def read_pillow(path):
    try:
        with Image.open(path) as im:
            im.load()
            return rgba(im)
    except Exception:
        return None


def read_magick(path):
    run = subprocess.run(["/usr/bin/convert", path + "[0]", "-auto-orient", "-depth", "8", "rgba:-"],
                         capture_output=True)
    if len(run.stdout) != W * H * 4:
        return None
    return rgba(Image.frombytes("RGBA", (W, H), run.stdout))


def outcome(got, want, picture):
    """exact, colour only (opaque, with the colours of every pixel that shows), differs or cannot read."""
    if got is None:
        return "cannot read"
    if got == want:
        return EXACT
    colours = picture.convert("RGB").tobytes()
    shown = all(got[i:i + 3] == colours[i // 4 * 3:i // 4 * 3 + 3] and got[i + 3] == 255 for i in range(0, len(got), 4))
    return "colour only" if shown else "differs"


def main():
    tool, formats = sys.argv[1], sys.argv[2:]
    failures, better, rows = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        for name, pic in pictures().items():
            src = os.path.join(tmp, "src.png")
            kw = {"transparency": pic.info["transparency"]} if "transparency" in pic.info else {}
            pic.save(src, **kw)
            want = read_pillow(src)
            for fmt in formats:
                declared = DECLARED.get((fmt, name), (EXACT,) * 3)
                out, back = os.path.join(tmp, "out." + fmt), os.path.join(tmp, "back.png")
                run = subprocess.run([tool, "convert", src, out, "--quality", "100"], capture_output=True, text=True)
                if run.returncode != 0:
                    seen = ("refused: " + run.stderr.strip().split(": ", 1)[-1],) * 3
                else:
                    ours = None
                    if subprocess.run([tool, "convert", out, back], capture_output=True).returncode == 0:
                        ours = read_pillow(back)
                    seen = tuple(outcome(got, want, pic) for got in (ours, read_pillow(out), read_magick(out)))
                cells = []
                for reader, have, expect in zip(READERS, seen, declared):
                    if have == expect or (expect.startswith("refused") and have == expect):
                        cells.append("exact" if have == EXACT else "as declared")
                    elif have == EXACT:
                        better.append(f"{fmt}, {name}: {reader} reads it exactly, declared: {expect}")
                        cells.append("exact (better than declared)")
                    elif expect in COLOUR_ONLY and have == "colour only":
                        cells.append("colour only, as declared")
                    elif expect not in COLOUR_ONLY and expect != EXACT and not expect.startswith("refused") and \
                            have in ("differs", "cannot read"):
                        cells.append("as declared")
                    else:
                        failures.append(f"{fmt}, {name}: {reader}: {have}; declared: {expect}")
                        cells.append("FAIL: " + have)
                rows.append((fmt, name, cells, declared))
    for fmt, name, cells, declared in rows:
        notes = sorted({d for d in declared if d != EXACT})
        print(f"{fmt:4} {name:22} " + " | ".join(f"{r}: {c}" for r, c in zip(READERS, cells))
              + (f"   ({'; '.join(notes)})" if notes else ""))
    for b in better:
        print("note:", b)
    for f in failures:
        print("FAIL", f)
    print(f"{len(rows)} pictures written and read back by 3 readers; {len(failures)} differ from the table")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
