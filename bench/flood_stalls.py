#!/usr/bin/env python3
"""Stall count of the receive side: many floods of text from the TNC side, each
to a freshly started ZOL, counting the floods in which ZOL stopped taking text.

A flood stalls when ZOL's terminal output does not grow for --gap seconds
while text is still on its way (the TNC side cannot write, or the last line is
not yet on the screen). A stalled ZOL is given up at once (a lost wake-up can
hold it for minutes) and the next flood starts with a new one. Also printed:
each flood's time and its longest pause in ZOL's output.

  bench/flood_stalls.py --zol build/bin/zol [--floods 21] [--size 10485760]
"""
import argparse
import os
import select
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_program  # noqa: E402
import terminal_flood as tf  # noqa: E402


class Stall(Exception):
    pass


def flood_once(zol_bin, data, last_marker, gap_limit, env):
    station = tempfile.mkdtemp(prefix="zol-stall-")
    tnc = tf.Tnc()
    os.set_blocking(tnc.master, False)  # a full pty is a pause to count, not a wait
    zol = pty_program.Program([zol_bin], dict(env, ZOL_COM1=tnc.slave_name), station)
    try:
        if not zol.wait_for(b"ALT <D>is<K>onnect", 60, also=tnc.service):
            raise RuntimeError("zol did not come up: %r" % bytes(zol.out[-500:]))
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            tnc.service()
            zol.pump(0.01)
        tnc.answering = False
        while zol.pump(0.05):
            pass

        longest = 0.0
        last_growth = time.monotonic()

        def watch():
            nonlocal last_growth, longest
            now = time.monotonic()
            if zol.pump(0):
                longest = max(longest, now - last_growth)
                last_growth = now
            elif now - last_growth > gap_limit:
                raise Stall()

        t0 = time.monotonic()
        view = memoryview(data)
        try:
            while view:
                try:
                    n = os.write(tnc.master, view)
                    view = view[n:]
                except BlockingIOError:
                    select.select([zol.master], [tnc.master], [], 0.05)
                watch()
            while last_marker not in zol.vterm.text():
                select.select([zol.master], [], [], 0.05)
                watch()
        except Stall:
            return False, time.monotonic() - t0, time.monotonic() - last_growth, len(data) - len(view)
        return True, time.monotonic() - t0, longest, len(data)
    finally:
        zol.stop()
        os.close(tnc.master)
        os.close(tnc.slave)
        shutil.rmtree(station, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zol", required=True)
    ap.add_argument("--floods", type=int, default=21)
    ap.add_argument("--size", type=int, default=10 << 20)
    ap.add_argument("--gap", type=float, default=3.0,
                    help="seconds without output that count as a stall")
    args = ap.parse_args()
    zol_bin = os.path.abspath(args.zol)
    data, last_line = tf.flood_text(args.size, ord("L"))
    last_marker = last_line.encode()
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")

    stalls = 0
    for i in range(args.floods):
        ok, secs, gap, sent = flood_once(zol_bin, data, last_marker, args.gap, env)
        if ok:
            print(f"flood {i + 1:2d}: whole in {secs:6.2f} s, longest pause {gap:5.2f} s")
        else:
            stalls += 1
            print(f"flood {i + 1:2d}: STALLED after {secs:6.2f} s, {sent} of {len(data)} "
                  f"bytes written")
        sys.stdout.flush()
    print(f"stalls: {stalls} of {args.floods} floods of {len(data)} bytes "
          f"(a pause over {args.gap:.1f} s counts)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
