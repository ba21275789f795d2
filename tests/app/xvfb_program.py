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
# Programs started by this test, for settle().
_STARTED = []


def _x_server_pid():
    """The pid of the X server of $DISPLAY, from its lock file (None when unknown)."""
    try:
        number = os.environ["DISPLAY"].split(":")[1].split(".")[0]
        with open("/tmp/.X%s-lock" % number) as lock:
            return int(lock.read().strip())
    except (KeyError, IndexError, OSError, ValueError):
        return None


def _demand(pid):
    """Nanoseconds the process's threads have run or waited for a core."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                ran, waited = stat.read().split()[:2]
            total += int(ran) + int(waited)
        except (OSError, ValueError):
            continue
    return total


def settle(quiet=0.25, share=0.25, timeout=60.0, step=0.02):
    """Waits until the programs under test and the X server have wanted less
    than `share` of a core over the last `quiet` seconds: every event sent so
    far has been handled, however long a busy machine made that take. Time
    spent waiting for a core counts as wanted, so load only makes the wait
    longer; a program that only ticks an animation is calm. Gives up quietly
    after `timeout`; what the test checks next has its own deadline."""
    pids = [p.proc.pid for p in _STARTED if p.proc.poll() is None]
    server = _x_server_pid()
    if server:
        pids.append(server)
    start = time.monotonic()
    samples = []
    while time.monotonic() - start < timeout:
        now = time.monotonic()
        samples.append((now, sum(_demand(pid) for pid in pids)))
        old = [s for s in samples if now - s[0] >= quiet]
        if old:
            then, used = old[-1]
            if max(0, samples[-1][1] - used) < share * (now - then) * 1e9:
                return
            samples = samples[samples.index(old[-1]):]
        time.sleep(step)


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
        _STARTED.append(self)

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
    asked again only when the program handled the key and no menu shows
    (the click did not give the window the keyboard)."""
    before = x.shown()
    for _ in range(10):
        x.click(*STATUS_BAR)
        settle()
        x.key(key)
        settle()
        try:
            wait_for(lambda: x.shown() > before, "the menu " + key, timeout=5)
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
