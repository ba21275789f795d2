"""A small X11 client for driving a program on a virtual display from a test:
keys, clicks and pointer moves through the XTEST extension, and the titles
of the windows on the screen. It speaks the X protocol over the display's
socket itself, so a test needs nothing beyond Python and the X server.

Only what the tests use is here: a display without authorisation (the test
starts Xvfb with -ac), the first screen, US keyboard symbols."""
import os
import socket
import struct
import time

KEYSYMS = {
    "Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "BackSpace": 0xFF08,
    "Shift": 0xFFE1, "Control": 0xFFE3, "Alt": 0xFFE9, "Up": 0xFF52, "Down": 0xFF54,
    "F2": 0xFFBF,
}
SHIFTED = '~!@#$%^&*()_+{}|:"<>?'
UNSHIFTED = "`1234567890-=[]\\;',./"
WM_NAME = 39
KEY_PRESS, KEY_RELEASE, BUTTON_PRESS, BUTTON_RELEASE, MOTION = 2, 3, 4, 5, 6


def _pad(n):
    return (4 - n % 4) % 4


class XError(Exception):
    pass


class Display:
    def __init__(self, display=None):
        display = display or os.environ.get("DISPLAY", ":0")
        number = display.split(":")[1].split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect("/tmp/.X11-unix/X" + number)
        self.sequence = 0
        self._setup()
        self.xtest = self._extension(b"XTEST")
        if self.xtest is None:
            raise XError("the X server has no XTEST extension")
        self._request(struct.pack("<BBHBxH", self.xtest, 0, 2, 2, 2), reply=True)  # GetVersion
        self._keymap()
        self.net_wm_name = self._atom(b"_NET_WM_NAME")

    def close(self):
        self.sock.close()

    # ---- protocol ----

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise XError("the X server closed the connection")
            data += chunk
        return data

    def _setup(self):
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack("<H", head[6:8])[0] * 4)
        if head[0] != 1:
            raise XError("connection refused: " + extra[: head[1]].decode("latin-1", "replace"))
        vendor_length = struct.unpack("<H", extra[16:18])[0]
        formats = extra[21]
        self.min_keycode, self.max_keycode = extra[26], extra[27]
        screen = 32 + vendor_length + _pad(vendor_length) + 8 * formats
        self.root = struct.unpack("<I", extra[screen:screen + 4])[0]
        self.width, self.height = struct.unpack("<HH", extra[screen + 20:screen + 24])

    def _request(self, data, reply=False):
        """Sends one request; with reply, waits for it and gives its bytes
        (None when the server answered with an error)."""
        self.sock.sendall(data)
        self.sequence = (self.sequence + 1) & 0xFFFF
        if not reply:
            return None
        while True:
            packet = self._read(32)
            sequence = struct.unpack("<H", packet[2:4])[0]
            if packet[0] == 1:
                packet += self._read(struct.unpack("<I", packet[4:8])[0] * 4)
                if sequence == self.sequence:
                    return packet
            elif packet[0] == 0 and sequence == self.sequence:
                return None

    def sync(self):
        self._request(struct.pack("<BxH", 43, 1), reply=True)  # GetInputFocus

    def _extension(self, name):
        body = struct.pack("<HH", len(name), 0) + name + b"\0" * _pad(len(name))
        reply = self._request(struct.pack("<BxH", 98, 1 + len(body) // 4) + body, reply=True)
        return reply[9] if reply and reply[8] else None

    def _atom(self, name):
        body = struct.pack("<HH", len(name), 0) + name + b"\0" * _pad(len(name))
        reply = self._request(struct.pack("<BBH", 16, 0, 1 + len(body) // 4) + body, reply=True)
        return struct.unpack("<I", reply[8:12])[0] if reply else 0

    def _keymap(self):
        count = self.max_keycode - self.min_keycode + 1
        reply = self._request(struct.pack("<BxHBBxx", 101, 2, self.min_keycode, count), reply=True)
        per = reply[1]
        syms = struct.unpack("<%dI" % (len(reply[32:]) // 4), reply[32:])
        self.keycodes = {}
        for k in range(count):
            for column in (0, 1):
                sym = syms[k * per + column] if column < per else 0
                if sym and sym not in self.keycodes:
                    self.keycodes[sym] = (self.min_keycode + k, column == 1)

    def _fake(self, kind, detail, x=0, y=0):
        self._request(struct.pack("<BBHBBxxIIxxxxxxxxhhxxxxxxxx", self.xtest, 2, 9, kind, detail, 0,
                                  self.root if kind == MOTION else 0, x, y))

    # ---- input ----

    def _code(self, name):
        sym = KEYSYMS.get(name)
        if sym is None:
            sym = ord(name) if len(name) == 1 else None
        if sym is None or sym not in self.keycodes:
            raise XError("no key for %r" % name)
        return self.keycodes[sym]

    def key(self, combo):
        """Presses a combination such as "Alt+f", "Control+a" or "Return"."""
        names = combo.split("+") if len(combo) > 1 else [combo]
        codes = []
        for name in names:
            code, shifted = self._code(name)
            if shifted:
                codes.append(self._code("Shift")[0])
            codes.append(code)
        for code in codes:
            self._fake(KEY_PRESS, code)
        for code in reversed(codes):
            self._fake(KEY_RELEASE, code)
        self.sync()

    def type(self, text, pause=0.01):
        for ch in text:
            if ch.isupper() or ch in SHIFTED:
                self.key("Shift+" + (ch.lower() if ch.isalpha() else UNSHIFTED[SHIFTED.index(ch)]))
            else:
                self.key(ch)
            time.sleep(pause)

    def click(self, x, y, button=1):
        self._fake(MOTION, 0, x, y)
        self._fake(BUTTON_PRESS, button)
        self._fake(BUTTON_RELEASE, button)
        self.sync()

    def drag(self, points, button=1, pause=0.03):
        """Presses at the first point, moves through the others and releases
        at the last, pausing between steps as a hand would."""
        self._fake(MOTION, 0, *points[0])
        self._fake(BUTTON_PRESS, button)
        self.sync()
        for point in points[1:]:
            time.sleep(pause)
            self._fake(MOTION, 0, *point)
            self.sync()
        time.sleep(pause)
        self._fake(BUTTON_RELEASE, button)
        self.sync()

    # ---- windows ----

    def _children(self, window):
        reply = self._request(struct.pack("<BxHI", 15, 2, window), reply=True)
        if not reply:
            return []
        n = struct.unpack("<H", reply[16:18])[0]
        return list(struct.unpack("<%dI" % n, reply[32:32 + 4 * n]))

    def _viewable(self, window):
        reply = self._request(struct.pack("<BxHI", 3, 2, window), reply=True)
        return bool(reply) and reply[26] == 2

    def _title(self, window):
        for atom in (self.net_wm_name, WM_NAME):
            if not atom:
                continue
            reply = self._request(struct.pack("<BBHIIIII", 20, 0, 6, window, atom, 0, 0, 1024), reply=True)
            if reply and reply[1] == 8:
                size = struct.unpack("<I", reply[16:20])[0]
                return reply[32:32 + size].decode("utf-8", "replace")
        return ""

    def titles(self):
        """The titles of the windows shown on the screen (top-level only)."""
        return [self._title(w) for w in self._children(self.root) if self._viewable(w)]

    def window_box(self, title):
        """(x, y, width, height) of the shown top-level window with this
        title, or None (without a window manager its place is on the root)."""
        for w in self._children(self.root):
            if self._viewable(w) and self._title(w) == title:
                reply = self._request(struct.pack("<BxHI", 14, 2, w), reply=True)  # GetGeometry
                if reply:
                    return struct.unpack("<hhHH", reply[12:20])
        return None

    def shown(self):
        """How many top-level windows are shown (menus included)."""
        return sum(1 for w in self._children(self.root) if self._viewable(w))


def wait_for(condition, what, timeout=30.0, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)
