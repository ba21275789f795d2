#!/usr/bin/python3
"""Compares our readers of a sample set with reference decoders.

For every sample the corpus list says we decode, the tool converts it (frame 0)
to a plain bitmap; Pillow reads that bitmap and the original, and where Pillow
disagrees or cannot read the original, ImageMagick reads the original. Our
pixels must match one of them within the stated tolerance (lossy formats are
decoded by different inverse transforms). Files of the malformed sets are
reported, not judged. A JPEG 2000 sample the list says we refuse must be
refused by a peer too (one that a single peer reads is refused for the reason
in REFUSED_ON_PURPOSE).

usage: library_reference.py TOOL CORPUS_DIR LIST_TSV TOLERANCE
"""
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageOps

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import sample_files  # noqa: E402

MALFORMED = ("fuzz", "regression", "bad", "broken", "corrupt", "invalid", "truncated", "crash", "imagetestsuite")
# JPEG 2000 samples that one peer reads and we refuse, with the reason.
REFUSED_ON_PURPOSE = {
    "jp2/openjpeg-data/nonregression/4149.pdf.SIGSEGV.cf7.3501.jp2":
        "channel definitions naming component 32769 of 4 (OpenJPEG refuses them; Pillow reads past them)",
}


def pillow_rgb(path, first_band=False):
    try:
        with Image.open(path) as opened:
            opened.load()
            im = opened
            # Our JPEG reader shows pictures upright by their Exif orientation;
            # Pillow does that on request (its TIFF reader orients by itself).
            if opened.format in ("JPEG", "MPO"):
                im = ImageOps.exif_transpose(opened)
            if first_band:
                # Our reader shows each component as a grey frame; frame 0 is the first.
                return im.getchannel(0).convert("RGB").tobytes(), im.size, None
            if im.mode in ("RGBA", "RGBa", "LA", "La", "PA"):
                # Colour under low alpha is not comparable after premultiplication.
                rgba = im.convert("RGBA").tobytes()
                return im.convert("RGB").tobytes(), im.size, [a < 128 for a in rgba[3::4]]
            return im.convert("RGB").tobytes(), im.size, None
    except Exception:
        return None


def magick_rgb(path, size):
    run = subprocess.run(["/usr/bin/convert", path + "[0]", "-depth", "8", "rgb:-"], capture_output=True)
    if len(run.stdout) != size[0] * size[1] * 3:
        return None
    return run.stdout


def tiff_tags(path, wanted):
    """The first value of each wanted tag of a TIFF's first directory (classic
    TIFF only; nothing for anything else)."""
    try:
        with open(path, "rb") as f:
            head = f.read(8)
            order = {b"II": "<", b"MM": ">"}.get(head[:2])
            if not order or struct.unpack(order + "H", head[2:4])[0] != 42:
                return {}
            f.seek(struct.unpack(order + "I", head[4:8])[0])
            count = struct.unpack(order + "H", f.read(2))[0]
            found = {}
            for _ in range(min(count, 4096)):
                tag, kind, _n, value = struct.unpack(order + "HHI4s", f.read(12))
                if tag in wanted and kind in (1, 3, 4):
                    fmt = {1: "B", 3: "H", 4: "I"}[kind]
                    found[tag] = struct.unpack(order + fmt, value[:struct.calcsize(fmt)])[0]
            return found
    except (OSError, struct.error):
        return {}


def magick_signed_bytes(path, rgb):
    """ImageMagick shows 8-bit signed TIFF samples as if they were unsigned;
    we show every signed sample from its lowest value up, so the reference is
    its reading with the sign bit turned over."""
    if os.path.splitext(path)[1].lower() not in (".tif", ".tiff"):
        return rgb
    tags = tiff_tags(path, (258, 339))
    if tags.get(339) != 2 or tags.get(258) != 8:
        return rgb
    return bytes(v ^ 0x80 for v in rgb)


def refusal_verdict(rel, src):
    """None when a peer refuses the file as well, or we refuse it on purpose; else why that is wrong."""
    try:
        magick = subprocess.run(["/usr/bin/convert", src + "[0]", "-depth", "8", "rgb:-"], capture_output=True,
                                timeout=120).stdout
    except subprocess.TimeoutExpired:
        magick = b""
    readers = [name for name, reads in (("Pillow", pillow_rgb(src) is not None), ("ImageMagick", magick)) if reads]
    if len(readers) == 2:
        return "refused here, read by Pillow and ImageMagick"
    if readers and rel not in REFUSED_ON_PURPOSE:
        return f"refused here, read by {readers[0]}, no reason given"
    return None


def masked(rgb, hidden):
    """The colour with pixels of low alpha blanked out."""
    out = bytearray(rgb)
    for i, h in enumerate(hidden):
        if h:
            out[3 * i:3 * i + 3] = b"\0\0\0"
    return bytes(out)


def worst(a, b):
    return max((abs(x - y) for x, y in zip(a, b)), default=0)


JP2_FAMILY = (".jp2", ".j2k", ".jpc", ".j2c", ".jph", ".jhc")


def jp2_precisions(path):
    """Bits of the red, green, blue (or grey) and opacity channels of a JP2 file, from
    its header boxes (image header, bits per component, channel definitions)."""
    data = open(path, "rb").read()
    bits, cdef = [], []

    def walk(at, end):
        nonlocal bits, cdef
        while at + 8 <= end:
            size, kind = struct.unpack_from(">I4s", data, at)
            head = 8
            if size == 1 and at + 16 <= end:
                size, head = struct.unpack_from(">Q", data, at + 8)[0], 16
            elif size == 0:
                size = end - at
            if size < head:
                return
            body = at + head
            if kind == b"jp2h":
                walk(body, at + size)
            elif kind == b"ihdr" and body + 11 <= len(data):
                count, bpc = struct.unpack_from(">H", data, body + 8)[0], data[body + 10]
                if bpc != 255 and not bits:
                    bits = [(bpc & 0x7F) + 1] * count
            elif kind == b"bpcc":
                bits = [(b & 0x7F) + 1 for b in data[body:at + size]]
            elif kind == b"cdef" and body + 2 <= len(data):
                n = struct.unpack_from(">H", data, body)[0]
                cdef = [struct.unpack_from(">HHH", data, body + 2 + 6 * i) for i in range(n)
                        if body + 8 + 6 * i <= len(data)]
            at += size

    if data[:4] == b"\xff\x4f\xff\x51" and len(data) >= 42:
        # A bare code stream: the bits of each component in its size marker.
        count = struct.unpack_from(">H", data, 40)[0]
        bits = [(data[42 + 3 * i] & 0x7F) + 1 for i in range(count) if 42 + 3 * i < len(data)]
    else:
        walk(0, len(data))
    # Four components without channel definitions are colour and opacity.
    if not cdef and len(bits) == 4:
        return bits
    colour = [bits[cn] for cn, typ, asoc in sorted(cdef, key=lambda d: d[2]) if typ == 0 and cn < len(bits)]
    opacity = [bits[cn] for cn, typ, asoc in cdef if typ in (1, 2) and cn < len(bits)]
    if len(colour) == 1:
        colour *= 3
    return colour + opacity if len(colour) == 3 and len(opacity) == 1 else None


def alpha_check(tool, src, tmp, tolerance):
    """Our colour and opacity of a JP2 sample read with alpha, beside Pillow's and
    ImageMagick's: None when one matches, else the smallest difference. Samples of
    fewer than 8 bits are shifted by the references (one bit of opacity reads 128)
    and scaled here (255): their values must equal ours cut to that many bits."""
    out = os.path.join(tmp, "alpha.png")
    if subprocess.run([tool, "convert", src, out], capture_output=True).returncode != 0:
        return "convert to PNG failed"
    with Image.open(out) as im:
        have, size = im.convert("RGBA").tobytes(), im.size
    refs = []
    try:
        with Image.open(src) as im:
            im.load()
            if im.size == size:
                refs.append(im.convert("RGBA").tobytes())
    except Exception:
        pass
    run = subprocess.run(["/usr/bin/convert", src + "[0]", "-depth", "8", "rgba:-"], capture_output=True)
    if len(run.stdout) == len(have):
        refs.append(run.stdout)
    if not refs:
        return "no reference reads it"
    bits = jp2_precisions(src) or [8, 8, 8, 8]

    def same(c, ours, theirs):
        short = bits[c] < 8 and theirs == (ours >> (8 - bits[c])) << (8 - bits[c])
        return abs(ours - theirs) <= tolerance or short

    def differs(ref):
        for i in range(0, len(have), 4):
            if not same(3, have[i + 3], ref[i + 3]):
                return f"opacity {have[i + 3]} where a reference has {ref[i + 3]}"
            if have[i + 3] and ref[i + 3] and not all(same(c, have[i + c], ref[i + c]) for c in range(3)):
                return f"colour {tuple(have[i:i + 3])} where a reference has {tuple(ref[i:i + 3])}"
        return None

    verdicts = [differs(r) for r in refs]
    return None if None in verdicts else verdicts[0]


def main():
    tool, corpus, listing, tolerance = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    corpus = sample_files.folder(corpus)
    sample_files.require(corpus)
    checked = unjudged = alpha_checked = refused = 0
    failures, notes = [], []
    with open(listing) as f, tempfile.TemporaryDirectory() as tmp:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            rel, outcome = fields[:2]
            src = os.path.join(corpus, rel)
            if outcome != "ok":
                if os.path.splitext(rel)[1].lower() in JP2_FAMILY:
                    why = refusal_verdict(rel, src)
                    (failures.append(f"{rel}: {why}") if why else None)
                    refused += not why
                continue
            out = os.path.join(tmp, "out.bmp")
            run = subprocess.run([tool, "convert", src, out], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"{rel}: convert failed: {run.stderr.strip()}")
                continue
            ours = pillow_rgb(out)
            malformed = any(m in rel.lower() for m in MALFORMED)
            have, size = ours[0], ours[1]
            refs = []
            component_frames = outcome == "ok" and fields[3] == "8" and int(fields[4]) > 1 and \
                os.path.splitext(rel)[1].lower() in (".jp2", ".j2k", ".jpc", ".j2c", ".jph", ".jhc")
            pil = pillow_rgb(src, component_frames)
            if pil and pil[1] == size:
                ref = pil[0]
                if pil[2]:
                    have, ref = masked(have, pil[2]), masked(ref, pil[2])
                refs.append(("Pillow", ref))
            if not component_frames and (not refs or worst(refs[0][1], have) > tolerance):
                im = magick_rgb(src, size)
                if im:
                    refs.append(("ImageMagick", magick_signed_bytes(src, im)))
            if fields[3].endswith("+a") and os.path.splitext(rel)[1].lower() in JP2_FAMILY:
                # Opacity as well, judged even in OpenJPEG's "nonregression" set of valid files.
                why = alpha_check(tool, src, tmp, tolerance)
                if why is None:
                    alpha_checked += 1
                elif any(m in rel.lower() for m in MALFORMED if m != "regression"):
                    notes.append(f"{rel}: malformed; opacity: {why}")
                else:
                    failures.append(f"{rel}: with its opacity: {why}")
            if not refs:
                unjudged += 1
                notes.append(f"{rel}: no reference decoder reads it")
                continue
            best = min(worst(r[1], have) for r in refs)
            if best <= tolerance:
                checked += 1
            elif malformed:
                unjudged += 1
                notes.append(f"{rel}: malformed; differs by up to {best}")
            else:
                failures.append(f"{rel}: differs from {', '.join(r[0] for r in refs)} by up to {best}")
    print(f"{checked} samples match a reference decoder; {unjudged} not judged"
          + (f"; {alpha_checked} read with alpha match in colour and opacity" if alpha_checked else "")
          + (f"; {refused} refused as a peer refuses them or on purpose" if refused else ""))
    for n in notes:
        print("note", n)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
