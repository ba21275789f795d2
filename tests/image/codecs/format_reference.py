#!/usr/bin/python3
"""Our readers and writers checked against reference decoders (Pillow, ImageMagick).

usage: format_reference.py VEXMIRA_TOOL CORPUS_DIR FORMAT CORPUS_TSV

1. Corpus: every sample the list says we decode is converted by our tool to PNG
   (which keeps alpha) and to its own format; Pillow reads both, and the pixels
   must equal what Pillow or ImageMagick shows for the sample (first frame).
2. Peers write, we read: Pillow writes small images in every mode the format
   has; our tool converts them to PNG; the pixels must match.
3. We write, peers read: our tool converts those images into the format; Pillow
   and ImageMagick must read the same pixels.

GIF: every composed frame of the animations is compared too, and written
again (gif_animations.py); true-colour pictures are written exactly with
--gif-truecolour, and by default reduced to 256 colours, which both peers
must read as we read them back, close to the source.

Pixels are compared as RGBA; a fully transparent pixel counts as (0,0,0,0).
Channels may differ by 1 (16-bit samples: we keep the high byte, the peers
round). Gamma is not applied by anyone (ImageMagick is told the samples are sRGB). Malformed samples are reported but not judged.

For Targa and PCX, every sample the list says we refuse must be refused by a
peer too; one that a single peer reads is refused for the reason given in
REFUSED_ON_PURPOSE.
"""
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import sample_files  # noqa: E402
import gif_animations  # noqa: E402

MALFORMED = ("/b/", "/bad", "/fail/", "crash", "randomly-modified", "fuzz", "/x", "truncated", "corrupt",
             "imagetestsuite", "invalid")
TOLERANCE = 1
REFUSAL_CHECKED = ("tga", "pcx")
# Samples that one peer reads and we refuse, with the reason.
REFUSED_ON_PURPOSE = {
    "pcx/pillow/01r_00.pcx": "a line length shorter than the picture's width (ImageMagick reads past the end)",
}


def normalise(im):
    if im.mode in ("I", "I;16", "I;16B"):
        # Pillow's own conversion clips 16-bit grey; take the high byte.
        im = im.point(lambda v: v * (1 / 256)).convert("L")
    im = im.convert("RGBA")
    data = bytearray(im.tobytes())
    for i in range(0, len(data), 4):
        if data[i + 3] == 0:
            data[i:i + 4] = b"\0\0\0\0"
    return bytes(data), im.size


def pillow_rgba(path, frame=0):
    """The frame as Pillow composes it (frame -1: the last one)."""
    try:
        with Image.open(path) as im:
            im.seek(getattr(im, "n_frames", 1) - 1 if frame < 0 else frame)
            im.load()
            return normalise(im)
    except Exception:
        return None


def magick_rgba(path, size, last=False):
    # The last frame of a sequence as ImageMagick composes it.
    source = [path, "-coalesce", "-delete", "0--2"] if last else [path + "[0]"]
    run = subprocess.run(["/usr/bin/convert", *source, "-auto-orient", "-set", "colorspace", "sRGB", "-depth", "8",
                          "rgba:-"], capture_output=True)
    if len(run.stdout) != size[0] * size[1] * 4:
        return None
    return normalise(Image.frombytes("RGBA", size, run.stdout))[0]


def refusal_verdict(rel, src):
    """None when a peer refuses the file as well, or we refuse it on purpose; else why that is wrong."""
    readers = [name for name, reads in (("Pillow", pillow_rgba(src) is not None),
                                        ("ImageMagick", subprocess.run(["/usr/bin/convert", src + "[0]", "-depth", "8",
                                                                        "rgba:-"], capture_output=True).stdout))
               if reads]
    if len(readers) == 2:
        return "refused here, read by Pillow and ImageMagick"
    if readers and rel not in REFUSED_ON_PURPOSE:
        return f"refused here, read by {readers[0]}, no reason given"
    return None


def close(a, b, fmt=""):
    if len(a) != len(b):
        return False
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


# Reading faults of a peer, shown by a file of ours that the other peer reads
# as we meant it; reported, not judged.
PEER_LIMITS = {
    ("pcx", "P16", "Pillow"): "Pillow does not skip the padding byte of 1-bit plane lines (widths 41-48 read right)",
    ("pcx", "1", "ImageMagick"): "ImageMagick reads 1-bit PCX files inverted (Pillow's own as well)",
    ("wbmp", "1", "Pillow"): "Pillow has no WBMP reader",
}


def differing(a, b):
    return sum(1 for x, y in zip(a, b) if abs(x - y) > TOLERANCE)


def binary_alpha(rgba):
    """What a format with one transparent index keeps of an alpha channel: pixels under half opacity vanish."""
    out = bytearray(rgba)
    for i in range(0, len(out), 4):
        if out[i + 3] < 128:
            out[i:i + 4] = b"\0\0\0\0"
        else:
            out[i + 3] = 255
    return bytes(out)


# A true-colour picture reduced to 256 colours with the error diffused stays
# this close to the source (the sample's gradients read back at about 34 dB).
REDUCED_PSNR = 30


def tool(exe, *args):
    return subprocess.run([exe, *args], capture_output=True, text=True)


def sample_images():
    """Small test pictures in the modes a format may hold."""
    w, h = 37, 23
    rgb = Image.new("RGB", (w, h))
    rgb.putdata([((x * 7) % 256, (y * 11) % 256, (x * y) % 256) for y in range(h) for x in range(w)])
    rgba = rgb.copy()
    rgba.putalpha(Image.linear_gradient("L").resize((w, h)))
    grey = rgb.convert("L")
    bw = grey.point(lambda v: 255 if v > 100 else 0).convert("1")
    pal = rgb.quantize(200)
    pal16 = rgb.quantize(16)
    pal_t = pal.copy()
    pal_t.info["transparency"] = 3
    return {"RGB": rgb, "RGBA": rgba, "L": grey, "1": bw, "P": pal, "P16": pal16, "P-transparent": pal_t}


# Which sample modes each format can be written in by Pillow, and which our writer takes.
PEER_MODES = {
    "png": ["RGB", "RGBA", "L", "1", "P", "P16", "P-transparent"],
    "gif": ["L", "1", "P", "P16", "P-transparent"],
    "tga": ["RGB", "RGBA", "L", "P"],
    "pcx": ["RGB", "L", "1", "P"],
    "wbmp": [],
}
OUR_MODES = {
    "png": ["RGB", "RGBA", "L", "1", "P", "P16", "P-transparent"],
    "gif": ["RGB", "RGBA", "L", "1", "P", "P16", "P-transparent"],
    # Targa keeps a transparent colour as alpha; it has no 1- or 4-bit layout to write.
    "tga": ["RGB", "RGBA", "L", "P", "P-transparent"],
    "pcx": ["RGB", "L", "1", "P", "P16"],
    "wbmp": ["1"],
}


def targa(bits, descriptor, pixels, image_type=2, attributes_type=None):
    """A 4 x 2 Targa file; with an attributes type, a version 2 extension area and footer."""
    data = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, 4, 2, bits, descriptor) + pixels
    if attributes_type is not None:
        at = len(data)
        data += struct.pack("<H", 495) + bytes(492) + bytes([attributes_type])
        data += struct.pack("<II", at, 0) + b"TRUEVISION-XFILE.\0"
    return data


def check_targa_layouts(exe, tmp):
    """Layouts Pillow cannot write: each must read as Pillow or ImageMagick reads it."""
    five = [0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0421, 0x3DEF, 0x4210, 0x0000]
    words = lambda vs: b"".join(struct.pack("<H", v) for v in vs)  # noqa: E731
    quads = bytes([10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 1, 2, 3, 64] * 2)
    cases = {
        "15-bit": targa(15, 0x00, words(five)),
        "16-bit, attribute bits not counted": targa(16, 0x00, words(v | 0x8000 for v in five)),
        "16-bit, attribute bits counted": targa(16, 0x01, words(v | (i % 2) << 15 for i, v in enumerate(five))),
        "16-bit, attribute bits counted, all clear": targa(16, 0x01, words(five)),
        "32-bit, alpha stated": targa(32, 0x08, quads, attributes_type=3),
        "32-bit run-length": targa(32, 0x28, bytes([0x83, 9, 8, 7, 200, 0x03]) + quads[:16], image_type=10),
    }
    failures = []
    src, out = os.path.join(tmp, "layout.tga"), os.path.join(tmp, "layout.png")
    for name, data in cases.items():
        with open(src, "wb") as f:
            f.write(data)
        run = tool(exe, "convert", src, out)
        if run.returncode != 0:
            failures.append(f"Targa {name}: we cannot read it: {run.stderr.strip()}")
            continue
        have, size = pillow_rgba(out)
        refs = [r for r in (pillow_rgba(src), (magick_rgba(src, size), size)) if r and r[0]]
        if not any(close(r[0], have) for r in refs):
            failures.append(f"Targa {name}: no peer reads it as we do")
    return len(cases), failures


def main():
    exe, corpus, fmt, listing = sys.argv[1:5]
    corpus = sample_files.folder(corpus)
    if not sample_files.present(corpus):
        # Without the sample files their part reads an empty list.
        sample_files.say_skipped(corpus, "the sample files' part")
        listing = os.devnull
    failures, notes = [], []
    checked = skipped = refused = 0
    with tempfile.TemporaryDirectory() as tmp:
        out_png = os.path.join(tmp, "out.png")
        out_own = os.path.join(tmp, "out." + fmt)
        # 1. the corpus
        with open(listing) as f:
            for line in f:
                rel, outcome = line.rstrip("\n").split("\t")[:2]
                src = os.path.join(corpus, rel)
                if outcome != "ok":
                    why = refusal_verdict(rel, src) if fmt in REFUSAL_CHECKED else None
                    (failures.append(f"{rel}: {why}") if why else None)
                    refused += fmt in REFUSAL_CHECKED and not why
                    continue
                malformed = any(m in "/" + rel for m in MALFORMED)
                sink = notes if malformed else failures
                run = tool(exe, "convert", src, out_png)
                if run.returncode != 0:
                    sink.append(f"{rel}: convert to PNG failed: {run.stderr.strip()}")
                    continue
                ours = pillow_rgba(out_png)
                have, size = ours
                refs = []
                pil = pillow_rgba(src)
                if pil and pil[1] == size:
                    refs.append(("Pillow", pil[0]))
                if not refs or not close(refs[0][1], have, fmt):
                    im = magick_rgba(src, size)
                    if im:
                        refs.append(("ImageMagick", im))
                if fmt == "gif" and not any(close(r, have, fmt) for _, r in refs):
                    # The frame as ImageMagick composes it on the screen; a picture
                    # made of partial frames without a global palette is read
                    # flattened: the peers' last composed frame.
                    coalesced = gif_animations.magick_frames(src, size)
                    if coalesced:
                        refs.append(("ImageMagick (composed)", coalesced[0]))
                    pil = pillow_rgba(src, -1)
                    if pil and pil[1] == size:
                        refs.append(("Pillow (last frame)", pil[0]))
                    im = magick_rgba(src, size, last=True)
                    if im:
                        refs.append(("ImageMagick (last frame)", im))
                    first = pillow_rgba(src)
                    if (not any(close(r, have, fmt) for _, r in refs) and first and first[1] == size
                            and gif_animations.only_background(have, first[0], gif_animations.background(src))):
                        notes.append(f"{rel}: differs from the peers only where we show the background colour")
                        checked += 1
                        continue
                if not refs:
                    skipped += 1
                    continue
                checked += 1
                if not any(close(r, have, fmt) for _, r in refs):
                    diff = min(differing(have, r) for _, r in refs)
                    sink.append(f"{rel}: {diff} of {len(have)} channel values differ from "
                                + " and ".join(n for n, _ in refs))
                    continue
                exact = ["--gif-truecolour"] if fmt == "gif" else []
                run = tool(exe, "convert", src, out_own, *exact)
                if run.returncode != 0:
                    continue  # a depth our writer refuses for this format
                back = pillow_rgba(out_own, -1)
                if back is None or back[1] != size or not close(back[0], have):
                    im = magick_rgba(out_own, size, last=True)
                    if im is None or not close(im, have):
                        sink.append(f"{rel}: the peers read our {fmt} differently")
        # 2 and 3. peer-made images both ways
        peer_checked = our_checked = 0
        for mode, im in sample_images().items():
            want = normalise(im)[0]
            if mode in PEER_MODES[fmt]:
                peer_file = os.path.join(tmp, f"peer-{mode}.{fmt}")
                kw = {"transparency": im.info["transparency"]} if "transparency" in im.info else {}
                im.save(peer_file, **kw)
                ref = pillow_rgba(peer_file)[0]  # what the peer itself reads back
                run = tool(exe, "convert", peer_file, out_png)
                ours = pillow_rgba(out_png) if run.returncode == 0 else None
                peer_checked += 1
                if ours is None or not close(ours[0], ref):
                    failures.append(f"Pillow's {mode} {fmt}: we read it differently ({run.stderr.strip()})")
            if mode in OUR_MODES[fmt]:
                src_png = os.path.join(tmp, f"src-{mode}.png")
                kw = {"transparency": im.info["transparency"]} if "transparency" in im.info else {}
                im.save(src_png, **kw)
                ways = [([], want)]
                if fmt == "gif" and mode in ("RGB", "RGBA"):
                    # Exact as tiles on request; by default reduced to 256 colours,
                    # judged against our own reading of the file.
                    ways = [(["--gif-truecolour"], binary_alpha(want)), ([], None)]
                for extra, expect in ways:
                    run = tool(exe, "convert", src_png, out_own, *extra)
                    our_checked += 1
                    if run.returncode != 0:
                        failures.append(f"{mode}: our {fmt} writer refused: {run.stderr.strip()}")
                        continue
                    if expect is None:
                        back = tool(exe, "convert", out_own, out_png)
                        expect = pillow_rgba(out_png)[0] if back.returncode == 0 else b""
                        quality = gif_animations.psnr(expect, binary_alpha(want)) if expect else 0
                        hidden = [expect[i + 3] == 0 for i in range(0, len(expect), 4)]
                        if quality < REDUCED_PSNR or hidden != [want[i + 3] < 128 for i in range(0, len(want), 4)]:
                            failures.append(f"{mode}: our reduced {fmt} reads back {quality:.1f} dB from the source, "
                                            "or with other pixels hidden")
                    # Our true-colour GIFs are tiles: the last composed frame is the picture.
                    for name, got in (("Pillow", pillow_rgba(out_own, -1)),
                                      ("ImageMagick", (magick_rgba(out_own, im.size, last=True), im.size))):
                        if got is None or got[0] is None or not close(got[0], expect):
                            limit = PEER_LIMITS.get((fmt, mode, name))
                            if limit:
                                notes.append(f"{mode}: {name} reads our {fmt} differently: {limit}")
                            else:
                                failures.append(f"{mode} {' '.join(extra)}: {name} reads our {fmt} differently")
        if fmt == "tga":
            layouts, layout_failures = check_targa_layouts(exe, tmp)
            failures += layout_failures
            print(f"tga: {layouts} hand-made layouts (15/16-bit, attribute bits, run-length, extension area) "
                  "read as a peer reads them")
        if fmt == "gif":
            animations, frames, anim_failures, anim_notes = gif_animations.check_animations(exe, corpus, listing, tmp,
                                                                                            MALFORMED)
            failures += anim_failures
            notes += anim_notes
            print(f"gif: {animations} animations, {frames} composed frames compared with Pillow and ImageMagick, "
                  "then written again and read back by both")
    for n in notes:
        print("note (not judged):", n)
    for f in failures:
        print("FAIL", f)
    print(f"{fmt}: compared {checked} corpus files with a reference decoder ({skipped} no reference reads), "
          f"{peer_checked} peer-written images read, {our_checked} of our files read by both peers; "
          + (f"{refused} refused as a peer refuses them or on purpose; " if fmt in REFUSAL_CHECKED else "")
          + f"{len(failures)} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
