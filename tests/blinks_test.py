#!/usr/bin/env python3
"""tools/blinks.py on small fixtures: a blinking cursor in a set of a few lines is no flash
however little else the set draws, while a full terminal of '@' turning on and off is; a solid
block that runs to and fro is motion, but a block that flashes beside it, or flashes as it
moves, is still a flash, and so is a pattern reversing in place."""
import subprocess
import sys
import tempfile
from pathlib import Path

BLINKS = Path(__file__).resolve().parent.parent / "tools" / "blinks.py"


def block_at(column, flash=False):
    """A terminal with a solid block 16 columns wide at `column`, and with `flash` another one
    lit at the right."""
    row = " " * column + "@" * 16
    lit = row.ljust(56) + "@" * 20
    return "\n".join([lit if flash and 6 <= y < 16 else row for y in range(23)])


def wide_block_at(left, ink="@"):
    """A solid block, 24 by 8, on a terminal of 80 by 24, its left side at column left."""
    return "\n".join([""] * 8 + [" " * left + ink * 24] * 8)


def checkerboard(phase):
    return "\n".join(("@ " * 20)[(row + phase) % 2:][:40] for row in range(12))


RUN = [0, 8, 16, 24, 32, 24, 16, 8]
# Eight columns a frame, to the right side and back: the cells it crosses near a side turn on
# and off more than three times a second, its leading edge a patch as heavy as a flash.
LEFTS = list(range(0, 57, 8)) + list(range(48, 0, -8))
BOUNCING = [wide_block_at(left) for left in LEFTS]
# The same block flashing as it goes: moving does not excuse it.
FLASHING = [wide_block_at(left, "@:"[index % 2]) for index, left in enumerate(LEFTS)]

FIXTURES = {
    # name: (frames, whether blinks.py must call it large)
    "cursor": (["flipbook \u2588", "flipbook"], False),
    "strobe": (["\n".join(["@" * 80] * 23), "\n".join(["." * 80] * 23)], True),
    "moving block": ([block_at(x) for x in RUN], False),
    "flash beside a moving block": ([block_at(x, k % 2 == 0) for k, x in enumerate(RUN)], True),
    "bouncing": (BOUNCING, False),
    "flashing while it moves": (FLASHING, True),
    "reversing": ([checkerboard(0), checkerboard(1)], True),
}


def main():
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        for name, (frames, large) in FIXTURES.items():
            art = Path(folder) / f"{name.replace(' ', '-')}.txt"
            art.write_text("\n\f\n".join(frames) + "\n", encoding="utf-8")
            run = subprocess.run([sys.executable, BLINKS, art], capture_output=True, text=True)
            print(run.stdout.strip())
            if (run.returncode == 1) != large or ("LARGE" in run.stdout) != large:
                verdict = "large" if large else "ok"
                faults.append(f"{name}: expected {verdict}, exit {run.returncode}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
