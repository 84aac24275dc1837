#!/usr/bin/env python3
"""Stall count of the receive side: many floods of text from the TNC side, each
to a freshly started ZOL in a tmux pane, counting the floods in which ZOL
stopped taking text.

A flood stalls when ZOL writes nothing to its terminal for --gap seconds
while text is still on its way (the TNC side cannot write, or the last line is
not yet on the pane). A stalled ZOL is given up at once (a lost wake-up can
hold it for minutes) and the next flood starts with a new one. Also printed:
each flood's time and its longest pause in ZOL's output.

  bench/flood_stalls.py --zol build/bin/zol [--floods 21] [--size 10485760]
  bench/flood_stalls.py --zol build/bin/zol --floods 10 --seconds 60

With --seconds the text is sent over and over for that long (a continuous
flood) and the flood ends with one more marked line.
"""
import argparse
import os
import select
import shutil
import sys
import tempfile
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_flood as tf  # noqa: E402


class Stall(Exception):
    pass


def flood_once(number, zol_bin, data, last_line, seconds, gap_limit):
    station = tempfile.mkdtemp(prefix="zol-stall-")
    tnc = tf.Tnc()
    pane = None
    try:
        # Each flood's tmux server has a name of its own: the last one may still
        # be on its way out.
        pane = tf.start_zol(types.SimpleNamespace(zol=zol_bin), station, tnc, f"stall{number}")
        if pane is None:
            raise RuntimeError("zol did not come up")
        os.set_blocking(tnc.master, False)

        written = tf.written_bytes(pane.pid)
        longest = 0.0
        last_growth = time.monotonic()

        def watch():
            nonlocal written, last_growth, longest
            now = time.monotonic()
            w = tf.written_bytes(pane.pid)
            if w != written:
                written = w
                longest = max(longest, now - last_growth)
                last_growth = now
            elif now - last_growth > gap_limit:
                raise Stall()

        t0 = time.monotonic()
        sent = 0
        try:
            rounds = 0
            while True:
                rounds += 1
                view = memoryview(data)
                while view:
                    try:
                        n = os.write(tnc.master, view[:65536])
                        view = view[n:]
                        sent += n
                    except BlockingIOError:
                        select.select([], [tnc.master], [], 0.05)
                    watch()
                if seconds is None or time.monotonic() - t0 >= seconds:
                    break
            end_line = last_line if seconds is None else "END%07d of the continuous flood" % rounds
            if seconds is not None:
                os.set_blocking(tnc.master, True)
                tnc.write(end_line.encode() + b"\r\n")
            # The pane is asked only now and then: capture-pane is costly.
            next_look = 0.0
            while True:
                now = time.monotonic()
                if now >= next_look:
                    if pane.shows(end_line):
                        break
                    next_look = now + 0.2
                time.sleep(0.02)
                watch()
        except Stall:
            return False, time.monotonic() - t0, time.monotonic() - last_growth, sent
        return True, time.monotonic() - t0, longest, sent
    finally:
        if pane is not None:
            pane.close()
        os.close(tnc.master)
        os.close(tnc.slave)
        shutil.rmtree(station, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zol", required=True)
    ap.add_argument("--floods", type=int, default=21)
    ap.add_argument("--size", type=int, default=10 << 20)
    ap.add_argument("--seconds", type=float, default=None,
                    help="send the text over and over for this long (a continuous flood)")
    ap.add_argument("--gap", type=float, default=3.0,
                    help="seconds without output that count as a stall")
    args = ap.parse_args()
    if not shutil.which("tmux"):
        print("tmux is needed", file=sys.stderr)
        return 1
    zol_bin = os.path.abspath(args.zol)
    data, last_line = tf.flood_text(args.size, ord("S"))
    what = (f"continuous floods of {args.seconds:g} s" if args.seconds is not None
            else f"floods of {len(data)} bytes")

    stalls = 0
    not_started = 0
    for i in range(args.floods):
        try:
            ok, secs, gap, sent = flood_once(i, zol_bin, data, last_line, args.seconds, args.gap)
        except RuntimeError as e:
            # Not a stall: counted apart, and the next flood goes on.
            not_started += 1
            print(f"flood {i + 1:2d}: NOT STARTED: {e}")
            continue
        if ok:
            print(f"flood {i + 1:2d}: whole in {secs:6.2f} s ({sent} bytes), "
                  f"longest pause {gap:5.2f} s")
        else:
            stalls += 1
            print(f"flood {i + 1:2d}: STALLED after {secs:6.2f} s, {sent} bytes written")
        sys.stdout.flush()
    print(f"stalls: {stalls} of {args.floods - not_started} {what} "
          f"(a pause over {args.gap:.1f} s counts)")
    if not_started:
        print(f"zol did not start for {not_started} of the {args.floods} floods")
    return 0


if __name__ == "__main__":
    sys.exit(main())
