#!/usr/bin/env python3
"""Writes frames/art/dvd.txt: a disc logo bouncing round a dark screen, recorded as 24-bit colour
cells and cut into frames of 150 rows. With --check it compares instead of writing. Either way it
then reads the file back and checks the motion: one logo of one shape, bright on dark, moving at
a steady speed over the whole loop and its seam, turning back only at the edges, meeting all four,
and changing colour exactly as it reaches one."""
import re
import sys
from collections import Counter
from pathlib import Path

import artfile

ART = Path("frames/art/dvd.txt")

WIDTH, HEIGHT = 100, 28
PICTURES = 182
ROWS_PER_FRAME = 150

BACKGROUND = (3, 3, 8)
# One colour per bounce, six bounces a loop, so the colours come round with the motion.
PALETTE = [
    (255, 64, 64),
    (255, 208, 32),
    (112, 240, 64),
    (0, 200, 255),
    (112, 96, 255),
    (255, 80, 200),
]

LOGO = """\
#####..##....##.#####.
##..##.##....##.##..##
##..##..##..##..##..##
##..##...####...##..##
#####.....##....#####.
......................
..##################..
#########....#########
..##################.."""

# Positions are counted in 1/364 of a cell. Over the 182 pictures the logo crosses the width
# twice and the height four times, so the loop closes without a jump; 6/7 of a column and
# 38/91 of a row a picture keep the path at about 45 degrees on screen (cells are twice as tall
# as wide). The start offsets keep every sample off the walls and off half cells.
UNIT = 364
SPEED = (312, 152)
START = (42 * UNIT + 13, 11 * UNIT + 1)

CELL = "\x1b[38;2;{};{};{}m\u2588"
UP = "\x1b[A"
RESET = "\x1b[0m"


def logo_cells() -> list[tuple[int, int]]:
    return [(x, y) for y, line in enumerate(LOGO.split("\n")) for x, c in enumerate(line) if c == "#"]


def spans() -> tuple[int, int]:
    lines = LOGO.split("\n")
    return (WIDTH - len(lines[0])) * UNIT, (HEIGHT - len(lines)) * UNIT


def corner(picture: int) -> tuple[int, int]:
    """The logo's top left cell: the travelled distance folded back at the walls, rounded."""
    cell = []
    for start, speed, span in zip(START, SPEED, spans()):
        folded = (start + speed * picture) % (2 * span)
        if folded > span:
            folded = 2 * span - folded
        cell.append((folded + UNIT // 2) // UNIT)
    return cell[0], cell[1]


def positions() -> list[tuple[int, int, int]]:
    """The logo's top left cell and palette index in every picture."""
    edges = [(0, span // UNIT) for span in spans()]
    out = []
    colour = 0
    for picture in range(PICTURES):
        now = corner(picture)
        if picture > 0:
            # The colour turns as the logo reaches an edge, not as it leaves it.
            was = corner(picture - 1)
            if any(n in edge and n != w for n, w, edge in zip(now, was, edges)):
                colour = (colour + 1) % len(PALETTE)
        out.append((now[0], now[1], colour))
    return out


def rows() -> list[str]:
    cells = logo_cells()
    background = CELL.format(*BACKGROUND)
    out = []
    for picture, (px, py, colour) in enumerate(positions()):
        grid = [[background] * WIDTH for _ in range(HEIGHT)]
        paint = CELL.format(*PALETTE[colour])
        for x, y in cells:
            grid[py + y][px + x] = paint
        for y, line in enumerate(grid):
            prefix = UP * HEIGHT if picture > 0 and y == 0 else ""
            out.append(prefix + "".join(line))
    return out


def art() -> str:
    recording = rows()
    frames = [
        "\n".join(recording[start : start + ROWS_PER_FRAME])
        for start in range(0, len(recording), ROWS_PER_FRAME)
    ]
    frames[-1] += "\n" + RESET
    return artfile.join_frames(frames)


CELL_PATTERN = re.compile("\x1b" + r"\[38;2;(\d+);(\d+);(\d+)m" + "\u2588")


def pictures_of(path) -> list:
    """The recording in a file as pictures of rows of (red, green, blue) cells."""
    rows = "\n".join(artfile.read_frames(path)).split("\n")
    if rows[-1] != RESET:
        raise ValueError("the recording does not end with the reset")
    rows = [row.removeprefix(UP * HEIGHT) for row in rows[:-1]]
    if len(rows) % HEIGHT:
        raise ValueError(f"{len(rows)} rows are no whole number of pictures")
    grid = []
    for number, row in enumerate(rows):
        cells = [tuple(map(int, m)) for m in CELL_PATTERN.findall(row)]
        if len(cells) != WIDTH or CELL_PATTERN.sub("", row):
            raise ValueError(f"row {number} is not {WIDTH} colour cells")
        grid.append(cells)
    return [grid[start : start + HEIGHT] for start in range(0, len(grid), HEIGHT)]


class Track:
    """Where the logo is in every picture: the cells that differ from the background."""

    def __init__(self, pictures, problems):
        self.background = Counter(cell for row in pictures[0] for cell in row).most_common(1)[0][0]
        self.logos = []  # (left, top, colour) of each picture
        first_shape = None
        for index, picture in enumerate(pictures):
            cells = {
                (x, y): cell
                for y, row in enumerate(picture)
                for x, cell in enumerate(row)
                if cell != self.background
            }
            colours = set(cells.values())
            if len(colours) != 1:
                problems.append(f"picture {index}: the logo is drawn in {len(colours)} colours")
                if not colours:
                    return
            left, top = min(x for x, _ in cells), min(y for _, y in cells)
            shape = {(x - left, y - top) for x, y in cells}
            if first_shape is None:
                first_shape = shape
                self.width = max(x for x, _ in shape) + 1
                self.height = max(y for _, y in shape) + 1
            elif shape != first_shape:
                problems.append(f"picture {index}: the logo does not keep its shape")
            self.logos.append((left, top, min(colours)))


def check_axis(at, far_edge, axis, problems) -> int:
    """One axis over the whole loop, the seam back to the first picture included. Returns how
    often the logo turned back."""
    count = len(at)
    steps = [at[(i + 1) % count] - at[i] for i in range(count)]
    travelled = sum(abs(step) for step in steps)
    if travelled == 0:
        problems.append(f"{axis}: the logo never moves")
        return 0
    # At a constant speed every stretch of the same length covers the same distance, give or
    # take the rounding of its two ends to whole cells.
    speed = travelled / count
    covered = [0]
    for step in steps + steps:
        covered.append(covered[-1] + abs(step))
    for length in range(1, count):
        for start in range(count):
            distance = covered[start + length] - covered[start]
            if abs(distance - speed * length) > 1.01:
                problems.append(
                    f"{axis}: pictures {start} to {(start + length) % count} cover {distance}"
                    f" cells, not about {speed * length:.1f}"
                )
                return 0
    for edge, name in ((0, "near"), (far_edge, "far")):
        if edge not in at:
            problems.append(f"{axis}: the logo never meets the {name} edge")
    moving = [(i, step) for i, step in enumerate(steps) if step]
    turns = 0
    heading = moving[-1][1] > 0
    for i, step in moving:
        if (step > 0) != heading:
            turns += 1
            if at[i] not in (0, far_edge):
                problems.append(f"{axis}: turns back at {at[i]}, picture {i}")
        heading = step > 0
    return turns


def motion_problems(path) -> list:
    """What is wrong with the logo's motion in the recording of a file; nothing when it is right."""
    problems = []
    try:
        pictures = pictures_of(path)
    except ValueError as error:
        return [str(error)]
    if len(pictures) != PICTURES:
        problems.append(f"{len(pictures)} pictures, not {PICTURES}")
    track = Track(pictures, problems)
    if len(track.logos) != len(pictures):
        return problems
    if max(track.background) > 9:
        problems.append(f"the background {track.background} is not dark")
    if track.width < 16 or track.height < 5:
        problems.append(f"a logo of {track.width} by {track.height} cells is too small to read")
    for index, (_, _, colour) in enumerate(track.logos):
        if max(colour) < 160:
            problems.append(f"picture {index}: the logo's colour {colour} is not bright")
    rightmost, lowest = WIDTH - track.width, HEIGHT - track.height
    lefts = [left for left, _, _ in track.logos]
    tops = [top for _, top, _ in track.logos]
    bounces = check_axis(lefts, rightmost, "across", problems)
    bounces += check_axis(tops, lowest, "up and down", problems)

    def edges(logo):
        left, top, _ = logo
        return (left == 0, left == rightmost, top == 0, top == lowest)

    changes = 0
    count = len(track.logos)
    for index in range(count):
        before, after = track.logos[index], track.logos[(index + 1) % count]
        arrives = any(now and not was for now, was in zip(edges(after), edges(before)))
        changes += after[2] != before[2]
        if (after[2] != before[2]) != arrives:
            problems.append(
                f"picture {(index + 1) % count}: the colour must turn exactly as the logo"
                " reaches an edge"
            )
    if changes != bounces:
        problems.append(f"{changes} colour changes for {bounces} bounces")
    return problems


def main():
    artfile.write_or_check({ART: art()})
    problems = motion_problems(ART)
    for problem in problems:
        print(f"{ART}: {problem}")
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
