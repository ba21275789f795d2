#!/usr/bin/python3
"""Reads a picture file the editor saved with programs other than ours and
writes what they see: one OUTDIR/frame-N.rgba per frame (width and height as
little-endian 32-bit numbers, then the RGBA bytes, top row first) and a line
"peer NAME frames N" on standard output.

Pillow reads most types (every frame of GIF and TIFF files); icotool lists
the images of icons and cursors and ImageMagick reads their pixels; an
animated cursor's RIFF chunks are walked here and each of its icons is read
as an icon; ImageMagick reads WBMP and PGX, which Pillow does not.
Exit codes: 0 read, 1 the peer could not read the file, 77 no peer here.
usage: save_peer.py FILE EXTENSION OUTDIR"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    from PIL import Image, ImageSequence
except ImportError:
    print("no peer: Pillow is not installed (python3-pil)")
    sys.exit(77)

CONVERT = "/usr/bin/convert"


def write_frames(images, outdir):
    for n, im in enumerate(images):
        rgba = im.convert("RGBA")
        with open(os.path.join(outdir, "frame-%d.rgba" % n), "wb") as f:
            f.write(struct.pack("<II", *rgba.size))
            f.write(rgba.tobytes())
    return len(images)


def pillow_frames(path):
    with Image.open(path) as im:
        return [frame.copy() for frame in ImageSequence.Iterator(im)]


def icon_frames(path, cursor):
    """Every image of an icon or cursor file, in file order: icotool lists
    them (kind, count, sizes) and ImageMagick gives their pixels. icotool's
    own pixels are not used: version 0.32 reads the rows of a 24-bit image
    whose width is not a multiple of four without their padding."""
    if not shutil.which("icotool"):
        print("no peer: icotool is not installed (icoutils)")
        sys.exit(77)
    listing = subprocess.run(["icotool", "-l", path], capture_output=True, text=True)
    if listing.returncode != 0:
        raise ValueError("icotool -l: " + listing.stderr.strip())
    entries = [line for line in listing.stdout.splitlines() if line.startswith("--")]
    if not entries or any(("--cursor" in line) != cursor for line in entries):
        raise ValueError("icotool sees another kind of file: " + listing.stdout)
    sizes = [(int(re.search(r"--width=(\d+)", e).group(1)), int(re.search(r"--height=(\d+)", e).group(1)))
             for e in entries]
    images = magick_frames(path, "cur" if cursor else "ico")
    if [im.size for im in images] != sizes:
        raise ValueError("icotool lists %s, ImageMagick reads %s" % (sizes, [im.size for im in images]))
    return images


def riff_chunks(data, start, end):
    while start + 8 <= end:
        tag, size = data[start:start + 4], struct.unpack("<I", data[start + 4:start + 8])[0]
        yield tag, data[start + 8:start + 8 + size]
        start += 8 + size + (size & 1)


def ani_frames(path):
    """The icons of the "fram" list, shown in the order of "seq " when there
    is one, each read through icotool."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"ACON":
        raise ValueError("not a RIFF ACON file")
    icons, sequence, steps = [], None, None
    for tag, body in riff_chunks(data, 12, len(data)):
        if tag == b"anih":
            steps = struct.unpack("<I", body[8:12])[0]
        elif tag == b"seq ":
            sequence = list(struct.unpack("<%dI" % (len(body) // 4), body))
        elif tag == b"LIST" and body[:4] == b"fram":
            icons = [chunk for t, chunk in riff_chunks(body, 4, len(body)) if t == b"icon"]
    if not icons:
        raise ValueError("no icons in the fram list")
    images = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, icon in enumerate(icons):
            name = os.path.join(tmp, "%d.cur" % n)
            with open(name, "wb") as f:
                f.write(icon)
            kind = struct.unpack("<H", icon[2:4])[0]
            found = icon_frames(name, kind == 2)
            if len(found) != 1:
                raise ValueError("icon %d holds %d images" % (n, len(found)))
            images.append(found[0])
    order = sequence if sequence else list(range(len(icons)))
    if steps is not None and steps != len(order):
        raise ValueError("anih counts %d steps, the file shows %d" % (steps, len(order)))
    return [images[i] for i in order]


def magick_frames(path, extension):
    """Every image of the file through ImageMagick, in file order."""
    if not os.path.exists(CONVERT):
        print("no peer: ImageMagick is not installed")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out-%d.png")
        done = subprocess.run([CONVERT, "%s:%s" % (extension, path), "+adjoin", out], capture_output=True, text=True)
        files = sorted(glob.glob(os.path.join(tmp, "out-*.png")), key=lambda p: int(p[p.rindex("-") + 1:-4]))
        if done.returncode != 0 or not files:
            raise ValueError("convert: " + done.stderr.strip())
        images = []
        for name in files:
            with Image.open(name) as im:
                images.append(im.copy())
        return images


def main():
    path, extension, outdir = sys.argv[1:4]
    extension = extension.lower()
    try:
        if extension in ("ico", "cur"):
            peer, images = "icotool+imagemagick", icon_frames(path, extension == "cur")
        elif extension == "ani":
            peer, images = "riff+icotool+imagemagick", ani_frames(path)
        elif extension in ("wbmp", "pgx"):
            peer, images = "imagemagick", magick_frames(path, extension)
        else:
            peer, images = "pillow", pillow_frames(path)
    except Exception as e:  # every reader's own error is the answer
        print("peer could not read %s: %s" % (path, e))
        return 1
    print("peer %s frames %d" % (peer, write_frames(images, outdir)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
