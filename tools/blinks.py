#!/usr/bin/env python3
"""Finds large areas that flash in art files: a look-again check for strobes.

    tools/blinks.py frames/art/*.txt          one line a set; exits 1 if one looks like a strobe
    tools/blinks.py --pause 100 my.txt        a set whose pause is not in the table below

What makes a flash harmful is a large step in brightness over a large area, so each cell is
weighed by how bright a terminal shows it: the share of the cell its glyph lights (measured in
DejaVu Sans Mono: '.' 3%, ',' 4%, ':' 5%, '|' 12%, '#' 24%, '@' 27%, a full block 100%) times
its colour's relative luminance, text in the default colour counting as white. Frames are
played as a terminal shows them, so cursor moves and colours count.

A cell changes when its brightness moves by at least 7% of a fully lit cell, then by as much
the other way, and so on; a rise over several frames is one change, as guidance counts a flash's
transitions. Guidance on flashing images counts a change of 10% of full luminance; 7%, about a
quarter of the ink of '@', leaves room for fonts that draw heavier than the one measured (small
sizes round strokes up to whole pixels). So a field of '.' or ':' that comes and goes is no
flash, nor is a '-' or '_' line that moves, while '@' or '#' turning to blank, or to ',', is. A
cell blinks when it changes more than three times in any one second of the looping stream (a
second is 1000 ms / pause frames).

A flash is an area that lights up, or goes dark, at once: a patch is blinking cells that step by
7% the same way in the same frame, grouped when at most two other columns or one other row part
them (the letters of a word join; stars scattered over a sky do not). A patch weighs what its
steps add up to, counted in cells of '@' turning on or off, so a moving outline of thin line
characters weighs less than half its cells and a solid area of blocks almost four times them.
Light that moves is no flash. A patch is no flash at all when the picture around it after the
step is the picture before shifted by at most eight columns and four rows, as a logo bouncing
round the screen is. Otherwise, a figure that moves lights its front edge as its back edge
darkens, and the area round them stays as bright: so a patch weighs no more than the area round
it gains (or loses) in all, over the patch's bounds widened each way by as far as the patch is
long, as guidance measures a flash by the brightness of an area. A pattern that reverses in
place (a checkerboard, stripes) is not excused that way: most of its cells that light have a
neighbour that darkens, where what moves darkens only behind it. The verdict is on the heaviest
patch. Guidance calls a flash harmful once it covers about a quarter of the central ten degrees
of sight, roughly a tenth of a screen; a set fills most of a terminal, and even '@' lights only
a quarter of its cell, so a patch weighing more than 2% of the canvas is called large. A
blinking power light or a cursor is well under 1%, a blinking word or banner is over. A small
set does not fill the terminal, which is at least 80 x 24, so a patch must also weigh more than
2% of that: a blinking cursor in a picture of a few lines is no flash.
"""
import argparse
import re
import sys
from pathlib import Path

import artfile
import sets

MOST_CHANGES_A_SECOND = 3
LARGE_SHARE = 0.02
SMALLEST_TERMINAL = 80 * 24
STEP = 0.07
# The farthest a whole picture that moves may travel in one frame, in columns and rows.
MOST_SHIFT = (8, 4)
# Percent of its cell each glyph lights; anything else counts as dense as '@'.
INK_PERCENT = {
    2: "`", 3: "'-.", 4: ",", 5: ":~", 6: '"_', 7: ";^", 8: "!", 10: "*+r", 11: "()/=\\",
    12: "<>?cl|", 13: "v", 14: "7L[]fijtxz", 15: "1CJTYs{}", 16: "Inuy", 17: "2Fo",
    18: "%35Vehk\u2591", 19: "4SXZaw", 20: "EGP", 21: "$AUbdmpq", 22: "&69KO", 23: "0DHg",
    24: "#8QR", 26: "BNW", 27: "@M", 49: "\u2592", 50: "\u259a", 79: "\u2593", 100: "\u2588",
}
INK = {char: percent / 100 for percent, chars in INK_PERCENT.items() for char in chars}
INK[" "] = 0.0
ESCAPE = re.compile(r"\x1b\[([0-9;]*)([A-Za-z])")


def luminance(rgb):
    """Relative luminance of an sRGB colour, 0 for black to 1 for white."""
    linear = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
              for v in (c / 255 for c in rgb)]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def brightness(frame):
    """Each cell's brightness after a terminal clears the screen and plays the frame."""
    cells, x, y, light = {}, 0, 0, 1.0
    at = 0
    while at < len(frame):
        match = ESCAPE.match(frame, at)
        if match:
            numbers = [int(n) for n in match.group(1).split(";") if n]
            if match.group(2) == "A":
                y = max(0, y - (numbers[0] if numbers else 1))
            elif match.group(2) == "m":
                light = luminance(numbers[2:5]) if numbers[:2] == [38, 2] else 1.0
            at = match.end()
            continue
        char = frame[at]
        if char == "\n":
            x, y = 0, y + 1
        elif char == "\t":
            x = (x // 8 + 1) * 8
        else:
            cells[(x, y)] = INK.get(char, INK["@"]) * light
            x += 1
        at += 1
    return cells


def swings(levels):
    """How many times brightness moves by at least STEP, each move the other way from the last."""
    count, way, low, high = 0, 0, levels[0], levels[0]
    for level in levels[1:]:
        low, high = min(low, level), max(high, level)
        if way != 1 and level - low >= STEP:
            count, way, high = count + 1, 1, level
        elif way != -1 and high - level >= STEP:
            count, way, low = count + 1, -1, level
    return count


def blinking_cells(shown, pause_ms):
    """Cells whose brightness swings more than three times in some second of the loop."""
    window = round(1000 / pause_ms)
    blinking = set()
    for cell in set().union(*shown):
        levels = [cells.get(cell, 0.0) for cells in shown]
        if max(levels) - min(levels) < STEP:
            continue
        looped = levels * (window // len(levels) + 2)
        if any(swings(looped[start:start + window + 1]) > MOST_CHANGES_A_SECOND
               for start in range(len(levels))):
            blinking.add(cell)
    return blinking


def patches(cells):
    """Groups of cells with at most two other columns or one other row between neighbours."""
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


def summed_steps(before, after, width, height):
    """A summed-area table of each cell's step in brightness: table[y][x] adds the cells above
    and left of (x, y)."""
    table = [[0.0] * (width + 1) for _ in range(height + 1)]
    for y in range(height):
        row = 0.0
        for x in range(width):
            row += after.get((x, y), 0.0) - before.get((x, y), 0.0)
            table[y + 1][x + 1] = table[y][x + 1] + row
    return table


def shifted_by(patch, before, after, dx, dy):
    """Whether, around a patch, the picture after is the picture before moved by (dx, dy)."""
    xs, ys = [x for x, _ in patch], [y for _, y in patch]
    for y in range(min(ys) - abs(dy) - 1, max(ys) + abs(dy) + 2):
        for x in range(min(xs) - abs(dx) - 1, max(xs) + abs(dx) + 2):
            if abs(after.get((x, y), 0.0) - before.get((x - dx, y - dy), 0.0)) >= STEP:
                return False
    return True


def moved(patch, before, after):
    """Whether a patch that steps is a whole picture moving by a small shift."""
    most_x, most_y = MOST_SHIFT
    return any(shifted_by(patch, before, after, dx, dy)
               for dx in range(-most_x, most_x + 1) for dy in range(-most_y, most_y + 1)
               if (dx, dy) != (0, 0))


def interleaved(patch, stepped):
    """Whether most of the patch's cells have a neighbour stepping the other way: a pattern
    reversing in place (a checkerboard, stripes), where what moves darkens only behind it."""
    against = sum(1 for x, y in patch
                  if any(stepped.get(cell, 0.0) <= -STEP
                         for cell in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))))
    return against >= 0.75 * len(patch)


def net_step_around(table, patch):
    """How much brighter the patch's bounds are after the step, widened each way by as far as
    the patch is long (a cell counting as half as wide as it is tall): a front edge's reach takes
    in the back edge of what moves."""
    height, width = len(table) - 1, len(table[0]) - 1
    xs, ys = [x for x, _ in patch], [y for _, y in patch]
    reach_x = max(max(xs) - min(xs), 2 * (max(ys) - min(ys))) + 1
    reach_y = (reach_x + 1) // 2
    left, right = max(0, min(xs) - reach_x), min(width, max(xs) + 1 + reach_x)
    top, bottom = max(0, min(ys) - reach_y), min(height, max(ys) + 1 + reach_y)
    return table[bottom][right] - table[top][right] - table[bottom][left] + table[top][left]


def heaviest_flash(blinking, shown):
    """The heaviest patch of blinking cells that brighten, or darken, by STEP in one frame, its
    weight: how many cells of '@' switching on or off would step as much as the area round it
    does in all, and how much its own cells step."""
    width = 1 + max(x for cells in shown for x, _ in cells)
    height = 1 + max(y for cells in shown for _, y in cells)
    heaviest, heaviest_patch, heaviest_steps = 0.0, [], 0.0
    for before, after in zip(shown, shown[1:] + shown[:1]):
        table = None
        for way in (1, -1):
            stepped = {cell: way * (after.get(cell, 0.0) - before.get(cell, 0.0))
                       for cell in blinking}
            turned = [cell for cell, step in stepped.items() if step >= STEP]
            for patch in patches(turned):
                steps = sum(stepped[cell] for cell in patch) / INK["@"]
                if steps <= heaviest:
                    continue
                table = table or summed_steps(before, after, width, height)
                if moved(patch, before, after):
                    weight = 0.0
                elif interleaved(patch, stepped):
                    weight = steps
                else:
                    net = max(0.0, way * net_step_around(table, patch)) / INK["@"]
                    weight = min(steps, net)
                if weight > heaviest or not heaviest_patch:
                    heaviest, heaviest_patch, heaviest_steps = weight, patch, steps
    return heaviest, heaviest_patch, heaviest_steps


def report(path, pause_ms):
    frames = artfile.read_frames(path)
    shown = [brightness(frame) for frame in frames]
    blinking = blinking_cells(shown, pause_ms)
    lit = {cell for cells in shown for cell, light in cells.items() if light > 0}
    width = 1 + max(x for x, _ in lit)
    height = 1 + max(y for _, y in lit)
    line = f"{Path(path).stem}: {len(frames)} frames at {pause_ms} ms, {len(blinking)} cells blink"
    if not blinking:
        return line + ": ok", False
    weight, patch, steps = heaviest_flash(blinking, shown)
    share = weight / max(width * height, SMALLEST_TERMINAL)
    area = f"{width}x{height}"
    if width * height < SMALLEST_TERMINAL:
        area = f"an 80x24 terminal, the set {area}"
    xs, ys = [x for x, _ in patch], [y for _, y in patch]
    moved = f" (its cells step {steps:.0f}; the rest is light that moves)" if steps > weight + 0.5 else ""
    line += (f", heaviest patch {len(patch)} cells weighing {weight:.0f} '@' cells"
             f" ({100 * share:.1f}% of {area}){moved} in rows {min(ys)}-{max(ys)},"
             f" columns {min(xs)}-{max(xs)}")
    large = share > LARGE_SHARE
    return line + (": LARGE, look again" if large else ": ok"), large


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("art", nargs="+", help="art files, frames/art/NAME.txt")
    parser.add_argument("--pause", type=int, help="the pause between frames in ms")
    args = parser.parse_args()
    any_large = False
    for path in args.art:
        pause = args.pause or sets.pause_ms(Path(path).stem)
        line, large = report(path, pause)
        print(line)
        any_large |= large
    return 1 if any_large else 0


if __name__ == "__main__":
    sys.exit(main())
