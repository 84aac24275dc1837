#!/usr/bin/env python3
"""Checks that includes run only downwards between the folders of ZOL.

Each folder has a rank; a source file (tests, fuzzers and benchmarks apart,
which sit on top of everything) may include headers of its own folder and of
folders of a lower rank only. Only platform/ includes the operating system's
terminal, serial and POSIX headers. Prints each include that breaks a rule
and exits 1 if there is one.
"""
import pathlib
import re
import subprocess
import sys

RANKS = {
    "platform": 0,
    "platform/dbase": 1,
    "platform/forms": 2,
    "config": 3,
    "config/images": 3,  # the image builder, a program of the build
    "config/sample": 4,  # the sample ZOL.CFG's writer, a program of the build
    "databases": 3,
    "zolinit": 4,
    "terminal/core": 4,
    "terminal/tnc": 5,
    "terminal/session": 6,
    "terminal/tools": 7,
    "terminal": 8,
    "tools/tncsim": 4,
    "zollog": 4,
}
# System headers that belong to platform/ alone.
SYSTEM_ONLY_IN_PLATFORM = re.compile(
    r"^(termios\.h|unistd\.h|fcntl\.h|poll\.h|pty\.h|curses\.h|ncurses.*\.h|"
    r"signal\.h|sys/.*|pthread\.h|dirent\.h)$"
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path: str) -> str:
    return str(pathlib.PurePosixPath(path).parent)


def exempt(path: str) -> bool:
    name = pathlib.PurePosixPath(path).name
    return (path.startswith(("tests/", "fuzz/", "bench/")) or name.endswith("_test.cc")
            or name.endswith("_fixture.h"))


def main() -> int:
    files = subprocess.run(["git", "ls-files", "*.cc", "*.h"], capture_output=True, text=True,
                           check=True).stdout.split()
    faults = []
    for path in files:
        if exempt(path):
            continue
        here = folder_of(path)
        if here not in RANKS:
            faults.append(f"{path}: folder {here} has no rank in scripts/check_layers.py")
            continue
        for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<":
                # tools/tncsim is a program of its own that plays the TNC on a
                # pseudo-terminal; it is not part of ZOL's layers for this rule.
                if (SYSTEM_ONLY_IN_PLATFORM.match(name) and not here.startswith("platform")
                        and here != "tools/tncsim"):
                    faults.append(f"{path}:{number}: <{name}> outside platform/")
                continue
            there = folder_of(name)
            if there == here:
                continue
            if there not in RANKS:
                faults.append(f"{path}:{number}: includes {name} from outside the layers")
            elif RANKS[there] >= RANKS[here]:
                faults.append(f"{path}:{number}: includes {name}, which is not below {here}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
