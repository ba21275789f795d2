"""The real program started for a test on a virtual display: its own settings
folder, the X11 platform, its output read as it comes; and its menus opened
by keys once the main window has taken the keyboard."""
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

from x11_input import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN = (1280, 1024)
# A point on the status bar: a click there makes the main window active
# (there is no window manager to do it) and changes nothing.
STATUS_BAR = (700, SCREEN[1] - 12)


class Program:
    def __init__(self, program, folder, argument, settings=None, **extra_env):
        config = os.path.join(folder, "config")
        os.makedirs(config)
        if settings:
            # Settings the program finds as a user's earlier session left them.
            os.makedirs(os.path.join(config, "Quorvane"))
            with open(os.path.join(config, "Quorvane", "Vexmira.ini"), "w") as ini:
                ini.write(settings)
        # Recovery copies of a program a test kills stay in the test's folder.
        extra_env.setdefault("XDG_STATE_HOME", os.path.join(folder, "state"))
        env = dict(os.environ, XDG_CONFIG_HOME=config, HOME=folder, QT_QPA_PLATFORM="xcb", **extra_env)
        env.pop("WAYLAND_DISPLAY", None)
        env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(HERE, "lsan.supp")
        self.proc = subprocess.Popen([program, argument], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, env=env, cwd=folder)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def said(self, pattern):
        return any(re.search(pattern, line) for line in self.lines)

    def output(self):
        return "\n".join(self.lines)


    def finish(self):
        """Ends the program when it still runs and collects the rest of its
        output."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=10)
        self.proc.stdout.close()


def open_menu(x, key):
    """Activates the main window with a click and opens a menu by its key;
    asked again until the menu shows (the window takes the keyboard a moment
    after the click)."""
    before = x.shown()
    for _ in range(10):
        x.click(*STATUS_BAR)
        time.sleep(0.3)
        x.key(key)
        try:
            wait_for(lambda: x.shown() > before, "the menu " + key, timeout=2)
            return
        except AssertionError:
            continue
    raise AssertionError("the menu %s did not open" % key)


def output_folder(args, index):
    """The optional output folder among a test's arguments, made when named."""
    if len(args) <= index:
        return None
    folder = os.path.abspath(args[index])
    os.makedirs(folder, exist_ok=True)
    return folder


def run_under_xvfb(script, take_arguments, tools=(("xvfb-run", "xvfb, xauth"),)):
    """A test script's main: outside a virtual display it starts itself again
    under xvfb-run (without access control, so the test's own X client may
    connect); inside, it hands its arguments to `take_arguments` and runs its
    test cases. Exits 77 (skipped) when a tool it needs is missing."""
    if "--inside" not in sys.argv:
        missing = [(tool, package) for tool, package in tools if not shutil.which(tool)]
        if missing:
            print("SKIP: %s not installed (Debian packages %s)"
                  % (", ".join(t for t, _ in missing), ", ".join(p for _, p in missing)))
            return 77
        command = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24 -ac" % SCREEN, "/usr/bin/python3",
                   os.path.abspath(script), "--inside"] + sys.argv[1:]
        return subprocess.run(command).returncode
    take_arguments([a for a in sys.argv[1:] if a != "--inside"])
    result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    return 0 if result.wasSuccessful() else 1
