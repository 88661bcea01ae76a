#!/usr/bin/env python3
"""Finds large areas that blink in art files: a look-again check for strobes.

    tools/blinks.py frames/art/*.txt          one line a set; exits 1 if one looks like a strobe
    tools/blinks.py --pause 100 my.txt        a set whose pause is not in the table below

A cell blinks when it turns between blank and ink more than three times in any one second of
the looping stream (a second is 1000 ms / pause frames). Frames are played as a terminal shows
them, so cursor moves and colours count: a cell drawn in a colour close to black is blank.

A flash is an area that lights up, or goes dark, at once: a patch is blinking cells that turn
the same way in the same frame, grouped when at most two blank columns or one blank row part
them (the letters of a word join; stars scattered over a sky do not). An outline that moves
lights cells on one side as it darkens the other, so it splits into thin patches. The verdict
is on the largest patch. Guidance on flashing images calls a flash harmful once it covers about
a quarter of the central ten degrees of sight, roughly a tenth of a screen; a set fills most
of a terminal, and only the inked cells of a flashing area are counted (not the gaps between
its strokes), so a patch of more than 2% of the canvas is called large. A blinking power light
or a cursor is well under 1%, a blinking word or banner is over.
"""
import argparse
import re
import sys
from pathlib import Path

import artfile

PAUSE_MS = {"dvd": 100}
DEFAULT_PAUSE_MS = 70
MOST_CHANGES_A_SECOND = 3
LARGE_SHARE = 0.02
DARK = 40  # a colour whose brightest component is below this reads as background
ESCAPE = re.compile(r"\x1b\[([0-9;]*)([A-Za-z])")


def ink_cells(frame):
    """The cells a terminal shows inked after it clears the screen and plays the frame."""
    inked, x, y, bright = {}, 0, 0, True
    at = 0
    while at < len(frame):
        match = ESCAPE.match(frame, at)
        if match:
            numbers = [int(n) for n in match.group(1).split(";") if n]
            if match.group(2) == "A":
                y = max(0, y - (numbers[0] if numbers else 1))
            elif match.group(2) == "m":
                colour = numbers[2:] if numbers[:2] == [38, 2] else []
                bright = not colour or max(colour) >= DARK
            at = match.end()
            continue
        char = frame[at]
        if char == "\n":
            x, y = 0, y + 1
        elif char == "\t":
            x = (x // 8 + 1) * 8
        else:
            inked[(x, y)] = char != " " and bright
            x += 1
        at += 1
    return {cell for cell, ink in inked.items() if ink}


def blinking_cells(frames, pause_ms):
    """Cells that change more than three times in some window of one second of the loop."""
    window = round(1000 / pause_ms)
    shown = [ink_cells(frame) for frame in frames]
    changes = [shown[i] ^ shown[(i + 1) % len(shown)] for i in range(len(shown))]
    cells = set().union(*changes)
    blinking = set()
    for cell in cells:
        changed = [cell in change for change in changes]
        counts = (sum(changed[(start + k) % len(changed)] for k in range(window))
                  for start in range(len(changed)))
        if max(counts) > MOST_CHANGES_A_SECOND:
            blinking.add(cell)
    return blinking, shown


def patches(cells):
    """Groups of cells with at most two blank columns or one blank row between neighbours."""
    left, groups = set(cells), []
    while left:
        todo, group = [left.pop()], []
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            near = {(x + dx, y + dy) for dx in range(-3, 4) for dy in range(-2, 3)} & left
            left -= near
            todo.extend(near)
        groups.append(group)
    return groups


def largest_flash(blinking, shown):
    """The largest patch of blinking cells that light up, or go dark, in one frame."""
    largest = []
    for before, after in zip(shown, shown[1:] + shown[:1]):
        for turned in (after - before, before - after):
            largest = max([largest, *patches(turned & blinking)], key=len)
    return largest


def report(path, pause_ms):
    frames = artfile.read_frames(path)
    blinking, shown = blinking_cells(frames, pause_ms)
    every = set().union(*shown)
    width = 1 + max(x for x, _ in every)
    height = 1 + max(y for _, y in every)
    line = f"{Path(path).stem}: {len(frames)} frames at {pause_ms} ms, {len(blinking)} cells blink"
    if not blinking:
        return line + ": ok", False
    largest = largest_flash(blinking, shown)
    share = len(largest) / (width * height)
    xs, ys = [x for x, _ in largest], [y for _, y in largest]
    line += (f", largest patch {len(largest)} cells ({100 * share:.1f}% of {width}x{height})"
             f" in rows {min(ys)}-{max(ys)}, columns {min(xs)}-{max(xs)}")
    large = share > LARGE_SHARE
    return line + (": LARGE, look again" if large else ": ok"), large


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("art", nargs="+", help="art files, frames/art/NAME.txt")
    parser.add_argument("--pause", type=int, help="the pause between frames in ms")
    args = parser.parse_args()
    any_large = False
    for path in args.art:
        pause = args.pause or PAUSE_MS.get(Path(path).stem, DEFAULT_PAUSE_MS)
        line, large = report(path, pause)
        print(line)
        any_large |= large
    return 1 if any_large else 0


if __name__ == "__main__":
    sys.exit(main())
