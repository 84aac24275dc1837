#!/usr/bin/env python3
"""Receive-side benchmark of the terminal: a flood of text from the TNC side
and the latency of one received character.

A small TNC stand-in sits on the master side of a pseudo-terminal pair: it
answers command lines with its prompt, so that ZOL's start-up goes through,
and then floods text at it. ZOL runs on a second pseudo-terminal whose output
is read here. The same flood is sent to picocom on the same kind of
pseudo-terminal for comparison.

Measured:
  - the time from the first flooded byte until the last line is on the screen,
    and the CPU seconds (user + system) the program spent meanwhile;
  - with ZOL idle, the time from one byte written on the TNC side until it is
    in ZOL's terminal output (median, 95th percentile and worst of N).
"""
import argparse
import ctypes
import ctypes.util
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

PROMPT = b"\r\ncmd:"


def open_pty(raw, cols=80, rows=25):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    if raw:
        tty.setraw(slave)
    return master, slave


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


class Tnc:
    """The TNC side: answers CR and Ctrl-C X with the prompt until told to stop."""

    def __init__(self):
        self.master, self.slave = open_pty(raw=True)
        self.slave_name = os.ttyname(self.slave)
        self.after_ctrl_c = False
        self.answering = True
        os.set_blocking(self.master, False)

    def service(self):
        try:
            data = os.read(self.master, 4096)
        except (BlockingIOError, OSError):
            return
        if not self.answering:
            return
        out = b""
        for b in data:
            if self.after_ctrl_c:
                self.after_ctrl_c = False
                if b == ord("X"):
                    out += PROMPT
                continue
            if b == 3:
                self.after_ctrl_c = True
                out += PROMPT  # a lone Ctrl-C in packet converse goes to command mode
            elif b == 13:
                out += PROMPT
        if out:
            self.write_all(out)

    def write_all(self, data, on_idle=None):
        view = memoryview(data)
        while view:
            try:
                n = os.write(self.master, view)
                view = view[n:]
            except BlockingIOError:
                if on_idle:
                    on_idle()
                select.select([], [self.master], [], 0.05)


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
        self.master, slave = open_pty(raw=False)
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     cwd=cwd, start_new_session=True,
                                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        os.set_blocking(self.master, False)
        self.out = bytearray()

    def pump(self, timeout=0.0):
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


def flood_text(size):
    lines = []
    total = 0
    n = 0
    while total < size:
        n += 1
        # 110 characters: each line is word-wrapped onto a second row.
        line = (b"L%06d the quick brown fox jumps over the lazy dog 0123456789 ABCDEFG "
                b"packet radio keeps the lines flowing\r\n" % n)
        lines.append(line)
        total += len(line)
    return b"".join(lines), b"L%06d the quick" % n


def run_flood(prog, tnc, data, last_marker, timeout):
    cpu0 = cpu_seconds(prog.proc.pid)
    t0 = time.monotonic()
    tnc.write_all(data, on_idle=lambda: prog.pump(0))
    ok = prog.wait_for_screen(last_marker, timeout)
    t1 = time.monotonic()
    cpu1 = cpu_seconds(prog.proc.pid)
    return ok, t1 - t0, cpu1 - cpu0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zol", required=True)
    ap.add_argument("--size", type=int, default=1 << 20)
    ap.add_argument("--latency-samples", type=int, default=50)
    ap.add_argument("--timeout", type=float, default=300)
    args = ap.parse_args()
    args.zol = os.path.abspath(args.zol)

    data, last_marker = flood_text(args.size)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    results = {}

    # ZOL.
    station = tempfile.mkdtemp(prefix="zol-bench-")
    tnc = Tnc()
    zol = Program([args.zol], dict(env, ZOL_COM1=tnc.slave_name), station)
    try:
        ready = zol.wait_for(b"ALT <D>is<K>onnect", 60, also=tnc.service)
        if not ready:
            print("zol did not come up; its output:", bytes(zol.out[-2000:]), file=sys.stderr)
            return 1
        # Let the start-up's last replies settle, then stop answering.
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            tnc.service()
            zol.pump(0.01)
        tnc.answering = False

        # Latency of one character while ZOL is idle.
        lat = []
        for i in range(args.latency_samples):
            while zol.pump(0.02):
                pass
            mark = len(zol.out)
            t0 = time.monotonic()
            os.write(tnc.master, b"Z")
            while zol.out.find(b"Z", mark) < 0:
                zol.pump(0.5)
                if time.monotonic() - t0 > 5:
                    break
            lat.append((time.monotonic() - t0) * 1000)
            time.sleep(0.05)
        lat.sort()
        results["zol_latency_ms"] = (statistics.median(lat), lat[int(len(lat) * 0.95) - 1],
                                     lat[-1])
        os.write(tnc.master, b"\r\n")
        time.sleep(0.2)
        zol.pump(0.1)

        ok, secs, cpu = run_flood(zol, tnc, data, last_marker, args.timeout)
        results["zol_flood"] = (ok, secs, cpu)
    finally:
        zol.stop()
        shutil.rmtree(station, ignore_errors=True)

    # picocom on the same kind of pseudo-terminal.
    picocom = shutil.which("picocom")
    if picocom:
        tnc2 = Tnc()
        tnc2.answering = False
        pc = Program([picocom, "-q", "-b", "9600", "--noreset", "--nolock", tnc2.slave_name], env,
                     "/tmp")
        try:
            time.sleep(1.0)
            pc.pump(0.1)
            ok, secs, cpu = run_flood(pc, tnc2, data, last_marker, args.timeout)
            results["picocom_flood"] = (ok, secs, cpu)
        finally:
            pc.stop()

    mb = len(data) / (1 << 20)
    lines = data.count(b"\n")
    print(f"flood: {len(data)} bytes ({mb:.2f} MB), {lines} lines")
    for name in ("zol_flood", "picocom_flood"):
        if name in results:
            ok, secs, cpu = results[name]
            state = "last line shown" if ok else "LAST LINE NOT SEEN"
            print(f"{name.split('_')[0]:8s} {state}: {secs:7.2f} s wall, {cpu:6.2f} s CPU, "
                  f"{len(data) / secs / 1024:8.1f} KiB/s")
    med, p95, worst = results["zol_latency_ms"]
    print(f"zol idle latency, one received character to the terminal: median {med:.2f} ms, "
          f"p95 {p95:.2f} ms, worst {worst:.2f} ms (goal < 5 ms)")
    return 0 if results["zol_flood"][0] else 1


if __name__ == "__main__":
    sys.exit(main())
