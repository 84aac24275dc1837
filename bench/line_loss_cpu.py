#!/usr/bin/env python3
"""CPU that ZOL spends while the TNC's serial device is gone, beside what it
spends idle with the device there, over the same time in the same run.

tncsim plays the TNC; SIGUSR2 pulls its port out (the pseudo-terminal closed,
the link gone) and plugs it in again. ZOL runs in a tmux pane of its own,
whose screen is read here.

  bench/line_loss_cpu.py --bin build/bin [--seconds 10]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_flood as tf  # noqa: E402

NOTICE = "COM1 LOST - waiting for the serial device to come back"


def measure(pane, seconds):
    cpu0 = tf.cpu_ns(pane.pid)
    time.sleep(seconds)
    return (tf.cpu_ns(pane.pid) - cpu0) / 1e9


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="the folder holding zol and tncsim")
    ap.add_argument("--seconds", type=float, default=10.0)
    args = ap.parse_args()
    if not shutil.which("tmux"):
        print("tmux is needed", file=sys.stderr)
        return 1
    bin_dir = os.path.abspath(args.bin)
    station = tempfile.mkdtemp(prefix="zol-lineloss-")
    link = os.path.join(station, "tnc")
    tnc = subprocess.Popen([os.path.join(bin_dir, "tncsim"), "--link", link], cwd=station)
    zol = None
    try:
        deadline = time.monotonic() + 30
        while not os.path.islink(link) and time.monotonic() < deadline:
            time.sleep(0.05)
        zol = tf.Pane("lineloss", [os.path.join(bin_dir, "zol")],
                      {"LANG": "C.UTF-8", "ZOL_COM1": link}, station)
        if not zol.wait_for("ALT <D>is<K>onnect", 60):
            print("zol did not come up:\n" + "\n".join(zol.screen()), file=sys.stderr)
            return 1
        time.sleep(2.0)  # let the start-up's last replies settle

        present = measure(zol, args.seconds)
        tnc.send_signal(signal.SIGUSR2)
        if not zol.wait_for(NOTICE, 10):
            print("zol did not notice the loss", file=sys.stderr)
            return 1
        gone = measure(zol, args.seconds)
        tnc.send_signal(signal.SIGUSR2)
        back = zol.wait_for("VHF PACKET", 10)
    finally:
        if zol:
            zol.close()
        tnc.terminate()
        tnc.wait(5)
        shutil.rmtree(station, ignore_errors=True)

    per10 = 10.0 / args.seconds
    print(f"zol CPU over {args.seconds:.0f} s: idle with the device there {present:.4f} s, "
          f"with the device gone {gone:.4f} s ({gone * per10:.4f} s per 10 s; goal < 0.05)")
    print(f"gone / there: {gone / present:.2f}" if present > 0 else "gone / there: (idle took 0)")
    print("the line came back" if back else "THE LINE DID NOT COME BACK")
    return 0 if back else 1


if __name__ == "__main__":
    sys.exit(main())
