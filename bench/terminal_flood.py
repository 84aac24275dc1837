#!/usr/bin/env python3
"""Receive-side benchmark of the terminal, ZOL beside picocom in one run.

Each program runs in an 80x25 pane of a tmux server of its own; what the
pane shows is read through a tmux control-mode client (capture-pane). A
small TNC stand-in sits on the master side of a pseudo-terminal pair: it
answers ZOL's start-up command lines with its prompt, then floods text.

Measured:
  - floods of 1 MB and 10 MB of 70-character lines ended by CR LF: the time
    from the first byte written until the last line is on the pane, the
    program's CPU (all its threads) meanwhile, and the ratios ZOL/picocom;
    each flood is run --repeat times, the two programs taking turns, and the
    median is shown;
  - the bytes the program wrote to its terminal per MB received, and the CPU
    the tmux server spent showing them;
  - while a 10 MB flood runs: a typed key until it shows in ZOL's transmit
    window (p50, p90), beside the same with ZOL idle and its screen as full
    of text as under the flood (the floor of this way of measuring);
  - while each program's own 10 MB flood runs: a typed key until tmux has
    read its echo from the program (picocom echoes locally with --echo), one
    way of measuring for both: a second control client that gets the pane's
    output as tmux reads it;
  - ZOL idle: one received byte until it is on the pane (median), and the CPU
    and wake-ups (context switches) of ZOL idle with the port open.
Figures only: nothing here is a test, and the goals are printed beside them.
"""
import argparse
import os
import random
import select
import signal
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time
import tty

PROMPT = b"\r\ncmd:"
LINE_CHARS = 70  # before the CR LF
PANE_COLS, PANE_ROWS = 80, 25
TYPED = "@"  # never in the flood text, so it is counted on the screen alone


# ---------------------------------------------------------------- process figures

def tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def cpu_ns(pid):
    """CPU nanoseconds of all of the process's threads."""
    total = 0
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def switches(pid):
    """Context switches (voluntary and not) of all of the process's threads."""
    total = 0
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.split(":")[0] in ("voluntary_ctxt_switches",
                                              "nonvoluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def written_bytes(pid):
    """Bytes the main thread has written (the terminal output; for ZOL also
    its few 8-byte wake-ups of the receive thread)."""
    try:
        with open(f"/proc/{pid}/task/{pid}/io") as f:
            for line in f:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


# ---------------------------------------------------------------- the TNC side

class Tnc:
    """The master side of the TNC's pseudo-terminal: answers CR and Ctrl-C X
    with the prompt until told to stop, then floods."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.slave_name = os.ttyname(self.slave)
        self.after_ctrl_c = False
        self.answering = True

    def service(self):
        """Reads what the host sent; answers it while answering."""
        while select.select([self.master], [], [], 0)[0]:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not self.answering:
                continue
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
                self.write(out)

    def write(self, data):
        view = memoryview(data)
        while view:
            n = os.write(self.master, view[:65536])
            view = view[n:]


class Flooder:
    """A child process that writes data to the TNC side, once or (endless)
    over and over until stopped: apart from this script, so that the figures
    taken meanwhile never wait for the flood's writes."""

    def __init__(self, tnc, data, endless=False):
        self.pid = os.fork()
        if self.pid == 0:
            try:
                while True:
                    view = memoryview(data)
                    while view:
                        n = os.write(tnc.master, view[:65536])
                        view = view[n:]
                    if not endless:
                        break
            finally:
                os._exit(0)
        self.started = time.monotonic()
        self.finished = None

    def join(self):
        os.waitpid(self.pid, 0)
        self.finished = time.monotonic()

    def stop(self):
        os.kill(self.pid, signal.SIGTERM)
        self.join()


def flood_text(size, tag):
    """Lines of 70 characters and CR LF, numbered, to at least `size` bytes;
    with the text of the last line, which ends the flood on the screen."""
    lines = []
    total = 0
    n = 0
    filler = b"the quick brown fox jumps over the lazy dog 0123456789 packet radio"
    while total < size:
        n += 1
        head = b"%c%07d " % (tag, n)
        line = (head + filler)[:LINE_CHARS] + b"\r\n"
        lines.append(line)
        total += len(line)
    return b"".join(lines), lines[-1][:-2].decode()


# ---------------------------------------------------------------- tmux

class Pane:
    """A program in an 80x25 pane of a tmux server of its own, with a
    control-mode client to ask the server what the pane shows."""

    def __init__(self, name, argv, env, cwd):
        self.sock = f"zol-flood-{os.getpid()}-{name}"
        self.tmux = ["tmux", "-L", self.sock, "-f", "/dev/null"]
        command = " ".join(shell_quote(a) for a in argv)
        server_env = dict(os.environ, **env)
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "bench", "-x", str(PANE_COLS),
                                    "-y", str(PANE_ROWS), "-c", cwd, "exec " + command],
                       env=server_env, check=True)
        subprocess.run(self.tmux + ["set", "-g", "default-terminal", "tmux-256color"], check=True)
        self.client = subprocess.Popen(self.tmux + ["-u", "-C", "attach", "-t", "bench"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        # Replies are read by reply_line, in large pieces and with a deadline.
        self.out_fd = self.client.stdout.fileno()
        self.pending = b""
        self.command("refresh-client -f no-output")
        self.pid = int(self.command("display -p '#{pane_pid}'")[0])
        self.server_pid = int(self.command("display -p '#{pid}'")[0])

    def command(self, line):
        """Runs one tmux command; its output lines."""
        try:
            self.client.stdin.write(line.encode() + b"\n")
        except BrokenPipeError:
            raise RuntimeError(f"the program in the {self.sock} pane has ended") from None
        reply = None
        deadline = time.monotonic() + self.REPLY_LIMIT_S
        while True:
            raw = self.reply_line(deadline)
            text = raw.decode("utf-8", "replace").rstrip("\n")
            if reply is None:
                if text.startswith("%begin ") and text.split()[-1] == "1":
                    reply = []
                continue
            if text.startswith("%end ") or text.startswith("%error "):
                return reply
            reply.append(text)

    # A loaded machine answers in milliseconds; a control client that says
    # nothing for this long has stopped, and waiting on would hang the run.
    REPLY_LIMIT_S = 30

    def reply_line(self, deadline):
        """One line from the control client, never waited on past the deadline.
        Read in large pieces: readline on the bare pipe makes a system call
        per byte, so that a capture of a screen full of text cost the script
        about 2 ms against 0.3 ms for a nearly empty one. That cost, which grows
        with what the pane shows and not with what the program does, was most
        of the key latency once measured during a flood."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.out_fd], [], [], left)[0]:
                raise RuntimeError(f"tmux's control client of {self.sock} stopped answering")
            chunk = os.read(self.out_fd, 1 << 16)
            if not chunk:
                raise RuntimeError(f"tmux's control client of {self.sock} has ended: the "
                                   "program in the pane or tmux itself ended")
            self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line + b"\n"

    def screen(self):
        return self.command("capture-pane -p -t bench")

    def shows(self, text):
        return any(text in row for row in self.screen())

    def wait_for(self, text, timeout, also=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.shows(text):
                return True
            if also:
                also()
            time.sleep(0.005)
        return False

    def count(self, ch):
        return sum(row.count(ch) for row in self.screen())

    def type(self, keys):
        self.command("send-keys -t bench -l " + shell_quote(keys))

    def close(self):
        try:
            self.client.stdin.close()
        except OSError:
            pass
        subprocess.run(self.tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        self.client.wait()


class OutputWatch:
    """A second control client of a pane's tmux server, which tells when
    tmux has read a byte from the program: tmux sends it each piece of pane
    output as it reads it (%output). Read without threads: drain() is called
    while waiting, so that the server never holds output back for it."""

    def __init__(self, pane):
        self.client = subprocess.Popen(pane.tmux + ["-C", "attach", "-t", "bench"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.fd = self.client.stdout.fileno()
        self.tail = b""
        self.seen = 0  # bytes `watched` in the pane's output so far

    def drain(self, timeout, watched):
        """Reads what has come within `timeout` seconds; true when it held `watched`."""
        found = False
        while select.select([self.fd], [], [], timeout)[0]:
            data = os.read(self.fd, 1 << 16)
            if not data:
                break
            # Only %output lines carry pane bytes; the rest (%begin, %end) none.
            lines = (self.tail + data).split(b"\n")
            self.tail = lines.pop()
            n = sum(line.count(watched) for line in lines if line.startswith(b"%output "))
            if n:
                self.seen += n
                found = True
            timeout = 0
        return found

    def close(self):
        try:
            self.client.stdin.close()
        except OSError:
            pass
        self.client.wait()


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


# ---------------------------------------------------------------- measurements

def run_flood(pane, tnc, data, last_line, timeout):
    """Seconds until the last line shows, CPU seconds of the program and of
    the tmux server, bytes written to the terminal; None when it never showed."""
    cpu0, tmux0, out0 = cpu_ns(pane.pid), cpu_ns(pane.server_pid), written_bytes(pane.pid)
    t0 = time.monotonic()
    flooder = Flooder(tnc, data)
    deadline = t0 + timeout
    shown = False
    while time.monotonic() < deadline:
        if pane.shows(last_line):
            shown = True
            break
        time.sleep(0.002)
    t1 = time.monotonic()
    if shown:
        flooder.join()
    else:
        flooder.stop()
    tnc.service()  # what the host sent meanwhile
    cpu1, tmux1, out1 = cpu_ns(pane.pid), cpu_ns(pane.server_pid), written_bytes(pane.pid)
    if not shown:
        return None
    return {"wall": t1 - t0, "cpu": (cpu1 - cpu0) / 1e9, "tmux": (tmux1 - tmux0) / 1e9,
            "written": out1 - out0}


def idle_figures(pane, seconds):
    cpu0, sw0 = cpu_ns(pane.pid), switches(pane.pid)
    time.sleep(seconds)
    cpu1, sw1 = cpu_ns(pane.pid), switches(pane.pid)
    return (cpu1 - cpu0) / 1e9, (sw1 - sw0) / seconds


def idle_byte_latency(pane, tnc, samples):
    """Milliseconds from one byte written on the TNC side until the pane shows it."""
    lat = []
    shown = pane.count("Z")
    for _ in range(samples):
        t0 = time.monotonic()
        os.write(tnc.master, b"Z")
        while pane.count("Z") <= shown:
            if time.monotonic() - t0 > 2:
                break
        lat.append((time.monotonic() - t0) * 1000)
        shown += 1
        time.sleep(random.uniform(0.03, 0.07))
    tnc.write(b"\r\n")
    return lat


def key_latency(pane, samples):
    """Milliseconds from a typed key until the pane shows it."""
    lat = []
    shown = pane.count(TYPED)
    for _ in range(samples):
        t0 = time.monotonic()
        pane.type(TYPED)
        while pane.count(TYPED) <= shown:
            if time.monotonic() - t0 > 2:
                break
        lat.append((time.monotonic() - t0) * 1000)
        shown += 1
        time.sleep(random.uniform(0.005, 0.02))
    return lat


def key_to_output(pane, watch, samples):
    """Milliseconds from a typed key until tmux has read its echo from the program."""
    lat = []
    for _ in range(samples):
        watch.drain(0, TYPED.encode())
        t0 = time.monotonic()
        pane.type(TYPED)
        while not watch.drain(0.002, TYPED.encode()):
            if time.monotonic() - t0 > 2:
                break
        lat.append((time.monotonic() - t0) * 1000)
        end = time.monotonic() + random.uniform(0.005, 0.02)
        while time.monotonic() < end:
            watch.drain(end - time.monotonic(), TYPED.encode())
    return lat


def key_to_output_under_flood(pane, tnc, data, samples):
    """key_to_output while a flood runs into the program."""
    watch = OutputWatch(pane)
    flooder = Flooder(tnc, data, endless=True)
    try:
        end = time.monotonic() + 0.05  # the flood is under way
        while time.monotonic() < end:
            watch.drain(end - time.monotonic(), TYPED.encode())
        lat = key_to_output(pane, watch, samples)
    finally:
        flooder.stop()
        watch.close()
    tnc.service()
    return lat


def key_latency_under_flood(pane, tnc, data, samples):
    """Milliseconds from a typed key until the pane shows it, while a flood runs."""
    flooder = Flooder(tnc, data, endless=True)
    try:
        time.sleep(0.05)  # the flood is under way
        lat = key_latency(pane, samples)
    finally:
        flooder.stop()
    tnc.service()
    return lat, flooder.finished - flooder.started


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, max(0, int(round(p / 100 * len(s))) - 1))]


# ---------------------------------------------------------------- main

def start_zol(args, station, tnc, name="zol"):
    env = {"LANG": "C.UTF-8", "ZOL_COM1": tnc.slave_name}
    pane = Pane(name, [args.zol], env, station)
    up = pane.wait_for("ALT <D>is<K>onnect", 60, also=tnc.service)
    if not up:
        print("zol did not come up; its screen:\n" + "\n".join(pane.screen()), file=sys.stderr)
        pane.close()
        return None
    # Let the start-up's last replies settle, then stop answering.
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        tnc.service()
        time.sleep(0.01)
    tnc.answering = False
    return pane


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zol", required=True)
    ap.add_argument("--sizes", default="1,10", help="flood sizes in MB, comma-separated")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--latency-samples", type=int, default=60)
    ap.add_argument("--idle-seconds", type=float, default=5)
    ap.add_argument("--timeout", type=float, default=300)
    args = ap.parse_args()
    args.zol = os.path.abspath(args.zol)
    if not shutil.which("tmux"):
        print("tmux is needed", file=sys.stderr)
        return 1
    picocom = shutil.which("picocom")
    sizes = [float(s) for s in args.sizes.split(",")]

    station = tempfile.mkdtemp(prefix="zol-flood-")
    zol_tnc, pc_tnc = Tnc(), Tnc()
    pc_tnc.answering = False
    zol = pc = None
    results = {}  # (program, size) -> list of run figures
    try:
        zol = start_zol(args, station, zol_tnc)
        if zol is None:
            return 1
        if picocom:
            # --echo shows typed keys locally, as ZOL's transmit window does;
            # nothing is typed during the floods.
            pc = Pane("picocom", [picocom, "-q", "--echo", "-b", "9600", "--noreset",
                                  "--nolock", pc_tnc.slave_name], {"LANG": "C.UTF-8"}, "/tmp")
            time.sleep(0.5)

        idle_cpu, idle_wakes = idle_figures(zol, args.idle_seconds)
        idle_lat = idle_byte_latency(zol, zol_tnc, args.latency_samples)

        tag = ord("A")
        for size in sizes:
            for _ in range(args.repeat):
                for name, pane, tnc in (("zol", zol, zol_tnc), ("picocom", pc, pc_tnc)):
                    if pane is None:
                        continue
                    data, last = flood_text(int(size * (1 << 20)), tag)
                    tag = tag + 1 if tag < ord("Y") else ord("A")
                    r = run_flood(pane, tnc, data, last, args.timeout)
                    if r is None:
                        print(f"{name}: the last line of a {size:g} MB flood never showed",
                              file=sys.stderr)
                        return 1
                    r["mb"] = len(data) / (1 << 20)
                    results.setdefault((name, size), []).append(r)
                    time.sleep(0.3)

        # The receive window is now as full of text as during a flood, so
        # that a capture of the pane costs what it costs then.
        idle_key_lat = key_latency(zol, args.latency_samples // 2)
        data, _ = flood_text(10 << 20, ord("K"))
        key_lat, flooded = key_latency_under_flood(zol, zol_tnc, data, args.latency_samples)
        echo_lat = {}
        for name, pane, tnc in (("zol", zol, zol_tnc), ("picocom", pc, pc_tnc)):
            if pane is not None:
                echo_lat[name] = key_to_output_under_flood(pane, tnc, data,
                                                           args.latency_samples)
    finally:
        for pane in (zol, pc):
            if pane is not None:
                pane.close()
        shutil.rmtree(station, ignore_errors=True)

    def med(name, size, key):
        runs = results.get((name, size))
        return statistics.median(r[key] for r in runs) if runs else None

    print(f"receive flood: 70-character lines with CR LF, 80x25 tmux panes, median of "
          f"{args.repeat} runs each")
    print(f"{'':30s}{'picocom':>10s}{'zol':>10s}{'zol/pc':>9s}   goal")
    for size in sizes:
        for key, label, goal in (("wall", "wall s", "ratio <= 1.0"),
                                 ("cpu", "CPU s", "ratio <= 0.6"),
                                 ("tmux", "tmux CPU s", "")):
            p, z = med("picocom", size, key), med("zol", size, key)
            ratio = f"{z / p:9.2f}" if p else f"{'-':>9s}"
            ps = f"{p:10.3f}" if p is not None else f"{'-':>10s}"
            print(f"{f'{size:g} MB flood, {label}':30s}{ps}{z:10.3f}{ratio}   {goal}")
        p = med("picocom", size, "written")
        z = med("zol", size, "written")
        mb = results[("zol", size)][0]["mb"]
        ps = f"{p / mb / 1024:10.1f}" if p is not None else f"{'-':>10s}"
        print(f"{f'{size:g} MB flood, KB to terminal/MB':30s}{ps}{z / mb / 1024:10.1f}"
              f"{'':9s}   zol <= 64")
    print(f"zol key to screen during a 10 MB flood ({len(key_lat)} keys over {flooded:.1f} s): "
          f"p50 {percentile(key_lat, 50):.2f} ms, p90 {percentile(key_lat, 90):.2f} ms "
          f"(goal p90 < 5 ms)")
    print(f"zol idle, key to screen ({len(idle_key_lat)} keys, the screen as full as under "
          f"the flood; the floor of this way of measuring): "
          f"p50 {percentile(idle_key_lat, 50):.2f} ms, p90 {percentile(idle_key_lat, 90):.2f} ms")
    for name, lat in echo_lat.items():
        print(f"{name} key to its echo read by tmux during its own 10 MB flood "
              f"({len(lat)} keys): p50 {percentile(lat, 50):.2f} ms, "
              f"p90 {percentile(lat, 90):.2f} ms")
    print(f"zol idle, received byte to screen ({len(idle_lat)} bytes): median "
          f"{statistics.median(idle_lat):.2f} ms, p90 {percentile(idle_lat, 90):.2f} ms "
          f"(goal median < 2 ms)")
    print(f"zol idle {args.idle_seconds:g} s with the port open: {idle_cpu:.4f} s CPU, "
          f"{idle_wakes:.1f} wake-ups/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
