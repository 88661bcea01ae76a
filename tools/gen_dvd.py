#!/usr/bin/env python3
"""Writes frames/art/dvd.txt: a disc logo bouncing round a dark screen, recorded as 24-bit colour
cells and cut into frames of 150 rows. With --check it compares instead of writing."""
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


def main():
    artfile.write_or_check({ART: art()})


if __name__ == "__main__":
    main()
