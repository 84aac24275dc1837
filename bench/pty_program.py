"""A program on an 80x25 pseudo-terminal of the benchmark's own, its output
collected and shown through libvterm, for the benchmarks that watch ZOL's
screen without tmux (flood_stalls.py, line_loss_cpu.py)."""
import ctypes
import ctypes.util
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time


def open_pty(cols=80, rows=25):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    return master, slave


class VTermRect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


class Emulator:
    """What a terminal shows of a program's output (libvterm)."""

    def __init__(self, rows=25, cols=80):
        lib = ctypes.CDLL(ctypes.util.find_library("vterm") or "libvterm.so.0")
        lib.vterm_new.restype = ctypes.c_void_p
        lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
        lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_input_write.restype = ctypes.c_size_t
        lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.vterm_obtain_screen.restype = ctypes.c_void_p
        lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
        lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_screen_get_text.restype = ctypes.c_size_t
        lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                              VTermRect]
        self.lib = lib
        self.rows, self.cols = rows, cols
        self.vt = lib.vterm_new(rows, cols)
        lib.vterm_set_utf8(self.vt, 1)
        self.screen = lib.vterm_obtain_screen(self.vt)
        lib.vterm_screen_reset(self.screen, 1)
        self.buf = ctypes.create_string_buffer(rows * cols * 4 + 64)

    def feed(self, data):
        self.lib.vterm_input_write(self.vt, data, len(data))

    def text(self):
        n = self.lib.vterm_screen_get_text(self.screen, self.buf, len(self.buf),
                                           VTermRect(0, self.rows, 0, self.cols))
        return self.buf.raw[:n]


class Program:
    """A program on a pseudo-terminal whose output is collected and emulated."""

    def __init__(self, argv, env, cwd):
        self.vterm = Emulator()
        self.master, slave = open_pty()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     cwd=cwd, start_new_session=True,
                                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        os.set_blocking(self.master, False)
        self.out = bytearray()

    def pump(self, timeout=0.0):
        """Reads what the program wrote within `timeout` seconds; how many bytes."""
        r, _, _ = select.select([self.master], [], [], timeout)
        if r:
            try:
                chunk = os.read(self.master, 65536)
                self.out += chunk
                self.vterm.feed(chunk)
                return len(chunk)
            except OSError:
                return 0
        return 0

    def wait_for(self, marker, timeout, also=None, start=0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.out.find(marker, start) >= 0:
                return True
            self.pump(0.01)
            if also:
                also()
        return self.out.find(marker, start) >= 0

    def wait_for_screen(self, text, timeout):
        """Waits until the emulated screen shows text; True when it does."""
        deadline = time.monotonic() + timeout
        while True:
            if text in self.vterm.text():
                return True
            if time.monotonic() >= deadline:
                return False
            while self.pump(0.005):
                pass

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
