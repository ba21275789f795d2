#!/usr/bin/python3
"""Compares our bitmap reader with reference decoders: Pillow, ImageMagick, and
the reference renderings that come with the sample sets (bmpsuite's
html/*.png as its page lists them, gdk-pixbuf's *.ref.png).

For every sample that the corpus list says we decode, the tool converts it to
PNG (colour and alpha) and to a bitmap of ours; the PNG's pixels must match one
reference, the bitmap must show the same colours to Pillow. Compared as RGBA:
channels within 1 (narrow and wide bit fields: we repeat the top bits, some
references round); colour is not compared where either side is fully
transparent. Two known differences of a peer are accepted and counted:

- ImageMagick widens some fields narrower than 8 bits by shifting (1 bit
  reads 128, 4 bits of 15 read 240): its value must equal ours cut to the
  field's width;
- an alpha field that is 0 in every pixel reads opaque here (its writer left it
  unset; the picture is not invisible), where a peer shows it fully transparent:
  the colours must match.

Malformed files (bad, fail, fuzz sets), where every reader recovers in its own
way, are reported but not judged.

Every file the list says we refuse must be refused by a peer as well: one that
both peers read is a failure; one that a single peer reads is refused on
purpose, for the reason given in REFUSED_ON_PURPOSE.

usage: bmp_reference.py VEXMIRA_TOOL CORPUS_DIR BMP_CORPUS_TSV
"""
import html.parser
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import sample_files  # noqa: E402

# Malformed on purpose (mmap_error.bmp gives a pixel offset that points into
# its own palette; we honour the offset as the format says).
MALFORMED = ("/b/", "/bad/", "/fail/", "randomly-modified", "fuzz", "/x/", "lenient", "mmap_error")


# Files that one peer reads and we refuse, with the reason.
REFUSED_ON_PURPOSE = {
    "bmp/bmpsuite-2.8/b/badheadersize.bmp":
        "a 66-byte header of no version with a palette: where the palette starts is a guess",
    "bmp/bmpsuite-2.8/x/ba-bm.bmp":
        "an OS/2 bitmap array ('BA'), not a bitmap file",
    "bmp/openjpeg-data/issue982.bmp":
        "bit fields with gaps inside them",
}


def pillow_rgba(path):
    try:
        with Image.open(path) as im:
            im.load()
            return im.convert("RGBA").tobytes(), im.size
    except Exception:
        return None


def magick_reads(path):
    # A read that warns still counts: ImageMagick hands out the pixels.
    run = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgba:-"], capture_output=True)
    return len(run.stdout) > 0


def magick_rgba(path, size):
    # ImageMagick still writes what it read when it warns about a cut file.
    run = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgba:-"], capture_output=True)
    if len(run.stdout) != size[0] * size[1] * 4:
        return None
    return run.stdout


class SuitePage(html.parser.HTMLParser):
    """bmpsuite's page: each table row names a sample and shows its correct renderings."""

    def __init__(self):
        super().__init__()
        self.refs, self.sample, self.images = {}, None, []

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.flush()
        src = dict(attrs).get("src", "")
        if tag == "img" and src and not src.endswith(".bmp"):
            self.images.append(src)

    def handle_data(self, data):
        word = data.strip()
        if self.sample is None and word.endswith(".bmp") and word[:2] in ("g/", "q/", "b/", "x/"):
            self.sample = word

    def flush(self):
        if self.sample:
            self.refs[self.sample] = list(self.images)
        self.sample, self.images = None, []


def suite_references(corpus):
    """Sample path (relative to the corpus) -> reference renderings."""
    refs = {}
    for root, _, files in os.walk(corpus):
        for name in files:
            if name == "bmpsuite.html":
                page = SuitePage()
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    page.feed(f.read())
                page.flush()
                suite = os.path.dirname(root)
                for sample, images in page.refs.items():
                    rel = os.path.relpath(os.path.join(suite, sample), corpus)
                    refs[rel] = [os.path.join(root, i) for i in images]
            elif name.endswith(".bmp.ref.png"):
                rel = os.path.relpath(os.path.join(root, name[:-len(".ref.png")]), corpus)
                refs.setdefault(rel, []).append(os.path.join(root, name))
    return refs


def field_bits(path):
    """Widths of the file's red, green, blue and alpha bit fields (all 0 without bit fields)."""
    with open(path, "rb") as f:
        head = f.read(14 + 124 + 16)
    if len(head) < 54 or head[:2] != b"BM":
        return [0, 0, 0, 0]
    size, = struct.unpack_from("<I", head, 14)
    bpp, compression = struct.unpack_from("<HI", head, 28)
    if bpp not in (16, 32) or compression not in (3, 6):
        return [0, 0, 0, 0]
    if size >= 52 and size != 64:
        masks = list(struct.unpack_from("<III", head, 54)) + \
            list(struct.unpack_from("<I", head, 66) if size >= 56 else [0])
    else:
        count = 4 if compression == 6 else 3
        masks = list(struct.unpack_from("<" + "I" * count, head, 14 + size)) + [0] * (4 - count)
    return [bin(m & (0xFFFF if bpp == 16 else 0xFFFFFFFF)).count("1") for m in masks]


def cut(value, bits):
    """Our 8-bit value as a reader that shifts a narrow field shows it."""
    return (value >> (8 - bits)) << (8 - bits)


def judge(have, ref, peer, bits):
    """(None, allowance or None) when the pixels match, else (reason, None)."""
    if len(have) != len(ref):
        return "size differs", None
    ref_clear = all(a == 0 for a in ref[3::4])
    shifts = peer == "ImageMagick"
    used = None

    def same(c, ours, theirs):
        nonlocal used
        if abs(ours - theirs) <= 1:
            return True
        if shifts and 0 < bits[c] < 8 and theirs == cut(ours, bits[c]):
            used = used or "ImageMagick's shifted narrow fields"
            return True
        return False

    for i in range(0, len(have), 4):
        a, A = have[i + 3], ref[i + 3]
        if not same(3, a, A):
            if ref_clear and a == 255:
                used = "alpha 0 everywhere read as opaque"
            else:
                return f"alpha {a} where {peer} has {A}", None
        if (A == 0 and not ref_clear) or a == 0:
            continue
        if not all(same(c, have[i + c], ref[i + c]) for c in range(3)):
            return f"colour {tuple(have[i:i + 3])} where {peer} has {tuple(ref[i:i + 3])}", None
    return None, used


def main():
    tool, corpus, listing = sys.argv[1:4]
    corpus = sample_files.folder(corpus)
    sample_files.require(corpus)
    suite = suite_references(corpus)
    checked = skipped = refused = 0
    failures, notes, allowed = [], [], []
    with open(listing) as f, tempfile.TemporaryDirectory() as tmp:
        for line in f:
            rel, outcome = line.rstrip("\n").split("\t")[:2]
            src = os.path.join(corpus, rel)
            if outcome != "ok":
                readers = [name for name, reads in (("Pillow", pillow_rgba(src) is not None),
                                                    ("ImageMagick", magick_reads(src))) if reads]
                if len(readers) == 2:
                    failures.append(f"{rel}: refused here, read by Pillow and ImageMagick")
                elif readers and rel not in REFUSED_ON_PURPOSE:
                    failures.append(f"{rel}: refused here, read by {readers[0]}, no reason given")
                else:
                    refused += 1
                    if readers:
                        notes.append(f"{rel}: refused on purpose, read by {readers[0]}: {REFUSED_ON_PURPOSE[rel]}")
                continue
            out_png, out_bmp = os.path.join(tmp, "out.png"), os.path.join(tmp, "out.bmp")
            malformed = any(m in "/" + rel for m in MALFORMED)
            sink = notes if malformed else failures
            runs = [subprocess.run([tool, "convert", src, out], capture_output=True, text=True)
                    for out in (out_png, out_bmp)]
            if any(r.returncode != 0 for r in runs):
                failures.append(f"{rel}: convert failed: {' '.join(r.stderr.strip() for r in runs)}")
                continue
            ours, ours_bmp = pillow_rgba(out_png), pillow_rgba(out_bmp)
            if ours is None or ours_bmp is None:
                sink.append(f"{rel}: Pillow cannot read our PNG or bitmap")
                continue
            have, size = ours
            if [have[i] for i in range(len(have)) if i % 4 != 3] != \
                    [ours_bmp[0][i] for i in range(len(have)) if i % 4 != 3]:
                sink.append(f"{rel}: our bitmap shows other colours than our PNG")
            refs = []
            pil = pillow_rgba(src)
            if pil and pil[1] == size:
                refs.append(("Pillow", pil[0]))
            im = magick_rgba(src, size)
            if im:
                refs.append(("ImageMagick", im))
            for path in suite.get(rel, []):
                ref = pillow_rgba(path)
                if ref and ref[1] == size:
                    refs.append((os.path.basename(path), ref[0]))
            if not refs:
                skipped += 1
                notes.append(f"{rel}: no reference reads it")
                continue
            checked += 1
            bits = field_bits(src)
            verdicts = [(name,) + judge(have, ref, name, bits) for name, ref in refs]
            exact = [v for v in verdicts if v[1] is None and v[2] is None]
            loose = [v for v in verdicts if v[1] is None and v[2] is not None]
            if exact:
                continue
            if loose:
                allowed.append(f"{rel}: matches {loose[0][0]} with {loose[0][2]}")
                continue
            sink.append(f"{rel}: " + "; ".join(f"{name}: {why}" for name, why, _ in verdicts))
    for a in allowed:
        print("accepted difference:", a)
    for n in notes:
        print("note (not judged):", n)
    for f in failures:
        print("FAIL", f)
    print(f"compared {checked} files with a reference decoder, {skipped} skipped (no reference reads them), "
          f"{len(allowed)} through a known difference; {refused} refused as a peer refuses them or on purpose; "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
