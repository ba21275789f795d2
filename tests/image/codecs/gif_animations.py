"""The GIF parts of format_reference.py: every composed frame of the sample
animations against Pillow and ImageMagick, our written animations read back by
both, and our reduced true-colour pictures.

Peers differ on what a pixel shows that no frame has painted (the first frame
smaller than the screen) or that a disposal to background cleared: Pillow shows
palette entry 0 (9.x), ImageMagick transparency, we the screen's background
colour (transparency once the animation has a transparent index). A frame that
differs from both peers only in pixels where we show the background colour or
nothing is a note, not a failure."""
import json
import os
import subprocess

from PIL import Image


def _ref():
    # format_reference runs as the main script; its helpers are imported on use.
    import format_reference
    return format_reference


def background(path):
    """The screen's background colour as RGBA, or None without a global table."""
    with open(path, "rb") as f:
        head = f.read(13 + 768)
    if len(head) < 13 or not head[10] & 0x80:
        return None
    entries, index = 2 << (head[10] & 7), head[11]
    at = 13 + 3 * index
    if index >= entries or at + 3 > len(head):
        return None
    return tuple(head[at:at + 3]) + (255,)


def only_background(have, ref, bg):
    """True when every pixel where we differ from the reference shows the background colour or nothing."""
    tolerance = _ref().TOLERANCE
    for i in range(0, min(len(have), len(ref)), 4):
        ours = tuple(have[i:i + 4])
        if all(abs(a - b) <= tolerance for a, b in zip(ours, ref[i:i + 4])):
            continue
        if ours != (0, 0, 0, 0) and ours != bg:
            return False
    return len(have) == len(ref)


def magick_frames(path, size):
    """Every frame as ImageMagick composes it (-coalesce), or None."""
    run = subprocess.run(["/usr/bin/convert", path, "-coalesce", "-set", "colorspace", "sRGB", "-depth", "8",
                          "rgba:-"], capture_output=True)
    n = size[0] * size[1] * 4
    if not run.stdout or len(run.stdout) % n:
        return None
    normalise = _ref().normalise
    return [normalise(Image.frombytes("RGBA", size, run.stdout[i:i + n]))[0] for i in range(0, len(run.stdout), n)]


def pillow_animation(path):
    """Frame count, delays (hundredths), loop and every composed frame with its size, as Pillow sees them.
    Pillow widens its canvas for a frame that reaches past the screen; we cut such frames to it."""
    normalise = _ref().normalise
    with Image.open(path) as im:
        frames, delays = [], []
        for i in range(getattr(im, "n_frames", 1)):
            im.seek(i)
            im.load()
            delays.append(im.info.get("duration", 0) // 10)
            frames.append(normalise(im))
        return len(frames), delays, im.info.get("loop"), frames


def cut(frame, size):
    """A frame (bytes, size) cut to the top-left `size`, or None when it is smaller."""
    data, (w, h) = frame
    if w < size[0] or h < size[1]:
        return None
    return b"".join(data[y * w * 4:(y * w + size[0]) * 4] for y in range(size[1]))


def our_frames(exe, path, count, tmp):
    """Every frame as our reader composes it, with its size."""
    out = os.path.join(tmp, "frame.png")
    frames = []
    for k in range(count):
        run = subprocess.run([exe, "convert", path, out, "--frame", str(k)], capture_output=True, text=True)
        if run.returncode != 0:
            return None, run.stderr.strip()
        frames.append(_ref().normalise(Image.open(out)))
    return frames, ""


def judge_frame(have, size, pillow, magick, bg):
    """'' when a peer reads the frame as we do, 'background' when we differ only there, else 'differs'."""
    close = _ref().close
    if any(ref is not None and len(ref) == len(have) and close(ref, have) for ref in (pillow, magick)):
        return ""
    if pillow is not None and only_background(have, pillow, bg):
        return "background"
    return "differs"


def peer_animations(tmp):
    """Animations written by Pillow (kept and disposed frames, transparency) and ImageMagick."""
    paths = []
    for disposal, transparent in ((1, False), (2, True), (0, False)):
        frames = []
        for i in range(4):
            im = Image.new("P", (30, 20), 0)
            im.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255] + [90] * (252 * 3))
            for x in range(30):
                for y in range(20):
                    if (x + 2 * y + i) % 5 == 0:
                        im.putpixel((x, y), 1 + (i + x // 10) % 3)
            frames.append(im)
        path = os.path.join(tmp, f"pillow-anim-{disposal}.gif")
        kw = {"transparency": 0} if transparent else {}
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=[100, 200, 300, 400], loop=3,
                       disposal=disposal, **kw)
        paths.append(path)
    parts = []
    for i, colour in enumerate(("red", "lime", "blue")):
        part = os.path.join(tmp, f"part{i}.png")
        subprocess.run(["/usr/bin/convert", "-size", "24x16", f"xc:{colour}", "-fill", "white", "-draw",
                        f"rectangle {i * 4},2 {i * 4 + 6},9", part], check=True)
        parts.append(part)
    path = os.path.join(tmp, "magick-anim.gif")
    subprocess.run(["/usr/bin/convert", "-delay", "25", "-loop", "0", *parts, path], check=True)
    paths.append(path)
    return paths


def check_animations(exe, corpus, listing, tmp, malformed):
    """Every composed frame read as a peer reads it; written again, read by both peers as we read it,
    with the frame count, delays, loop count and screen size kept."""
    sources = peer_animations(tmp)
    with open(listing) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            rel = fields[0]
            if fields[1] == "ok" and fields[4] != "frames 1" and not any(m in "/" + rel for m in malformed):
                sources.append(os.path.join(corpus, rel))
    failures, notes = [], []
    frames_checked = 0
    out = os.path.join(tmp, "anim-out.gif")
    for src in sources:
        name = os.path.basename(src)
        try:
            count, delays, loop, composed = pillow_animation(src)
        except Exception:
            continue
        info = subprocess.run([exe, "info", "--json", src], capture_output=True, text=True)
        if info.returncode != 0:
            failures.append(f"{name}: info failed: {info.stderr.strip()}")
            continue
        doc = json.loads(info.stdout)
        if doc["frame_count"] != count or [fr["delay"] for fr in doc["frames"]] != delays:
            failures.append(f"{name}: we read {doc['frame_count']} frames, delays "
                            f"{[fr['delay'] for fr in doc['frames']]}; Pillow {count}, {delays}")
            continue
        ours, error = our_frames(exe, src, count, tmp)
        if ours is None:
            failures.append(f"{name}: a frame does not convert: {error}")
            continue
        screen = ours[0][1]
        if any(size != screen for _, size in ours) or any(cut(f, screen) is None for f in composed):
            failures.append(f"{name}: our frames are {sorted(set(s for _, s in ours))}, Pillow's "
                            f"{sorted(set(s for _, s in composed))}")
            continue
        if any(size != screen for _, size in composed):
            notes.append(f"{name}: Pillow widens the screen for a later frame that reaches past it; we cut that "
                         "frame to the screen")
        composed = [cut(f, screen) for f in composed]
        magick = magick_frames(src, screen) or []
        bg = background(src)
        verdicts = [judge_frame(have, screen, composed[k], magick[k] if k < len(magick) else None, bg)
                    for k, (have, _) in enumerate(ours)]
        frames_checked += len(ours)
        if "differs" in verdicts:
            failures.append(f"{name}: frames {[k for k, v in enumerate(verdicts) if v == 'differs']} differ "
                            "from both peers")
        elif "background" in verdicts:
            notes.append(f"{name}: frames {[k for k, v in enumerate(verdicts) if v]} differ from the peers "
                         "only where we show the background colour or nothing")

        run = subprocess.run([exe, "convert", src, out, "--all-frames"], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{name}: convert --all-frames failed: {run.stderr.strip()}")
            continue
        count2, delays2, loop2, composed2 = pillow_animation(out)
        screen2 = composed2[0][1]
        composed2 = [data for data, _ in composed2]
        if (count2, delays2, screen2) != (count, delays, screen) or ((loop or None) != (loop2 or None) and loop != loop2):
            failures.append(f"{name}: Pillow reads our animation as {count2} frames of {screen2}, delays {delays2}, "
                            f"loop {loop2}; the source as {count} of {screen}, {delays}, loop {loop}")
            continue
        identify = subprocess.run(["/usr/bin/identify", "-format", "%T\n", out], capture_output=True, text=True)
        if [int(t) for t in identify.stdout.split()] != delays:
            failures.append(f"{name}: ImageMagick reads delays {identify.stdout.split()} from our animation")
        magick2 = magick_frames(out, screen) or []
        close = _ref().close
        for reader, frames in (("Pillow", composed2), ("ImageMagick", magick2)):
            bad = [k for k, (have, _) in enumerate(ours) if k >= len(frames) or not close(frames[k], have)]
            if bad:
                failures.append(f"{name}: {reader} reads frames {bad} of our animation otherwise than we read "
                                "the source")
    return len(sources), frames_checked, failures, notes


def psnr(a, b):
    """Peak signal-to-noise ratio of two RGBA byte strings over the colour channels, in dB."""
    import math
    squares = sum((a[i] - b[i]) ** 2 for i in range(len(a)) if i % 4 != 3)
    return float("inf") if squares == 0 else 10 * math.log10(255 ** 2 * (len(a) * 3 // 4) / squares)
