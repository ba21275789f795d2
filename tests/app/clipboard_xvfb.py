#!/usr/bin/python3
"""Runs the clipboard tests between Vexmira and a second program on a virtual
X display (xvfb-run), where both share one clipboard. Exits 77 (skipped)
without xvfb-run.
usage: clipboard_xvfb.py TEST_PROGRAM"""
import os
import shutil
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if shutil.which("xvfb-run") is None:
        print("skipped: xvfb-run is not installed")
        return 77
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    env.pop("WAYLAND_DISPLAY", None)
    env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    proc = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", sys.argv[1]], env=env, timeout=240)
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
