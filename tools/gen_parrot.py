#!/usr/bin/env python3
"""Draws frames/art/parrot.txt: a parrot on a perch, dancing. The body, the perch and the head
poses are drawn by hand; each frame places the head, bobbing it on the beat while it turns from
profile to the viewer, over the parrot's back and round again. --check compares with the
committed file."""

import artfile

ART = "frames/art/parrot.txt"
HEIGHT = 18

# Everything but the head, which dances on top: body, wing, claws on the perch, tail behind it.
SCENE = [
    "",
    "",
    "",
    "",
    "",
    "",
    "                 |`.        \\",
    "                 |  `-.      \\",
    "                /  .   `.     \\",
    "               /  / \\    \\     \\",
    "              |  / / \\    |     |",
    "              | / / / \\   |     |",
    "              |/ / / / \\   '._.'",
    " _____________/_/_/_/___\\___//_\\\\_______________",
    "(____________/ / / /_____\\__\\\\_//______________)",
    "             \\/ / /",
    "              \\/_/",
    "",
]

HEAD_X, HEAD_Y = 16, 0
# Facing forward, to the right.
PROFILE = [
    "    _.--._",
    "  .'      `.",
    " /   .-.    \\__",
    "|   ( o )  .'  `.",
    "|    `-'  /  _   \\",
    " \\       (  / \\   |",
    "          \\/   \\  |",
    "               \\ /",
    "                V",
]
# Halfway round to the viewer.
HALF = [
    "    _.--._",
    "  .'      `.",
    " /  .-.     \\",
    "|  ( o )  .-.`.",
    "|   `-'  /   \\ \\",
    " \\      ( /\\  \\|",
    "         \\/ \\  |",
    "             \\ /",
    "              V",
]
# Looking at the viewer.
FRONT = [
    "    _.--._",
    "  .'      `.",
    " / .-.  .-. \\",
    "| ( o )( o ) |",
    "|  `-'/\\`-'  |",
    " \\    |  |   /",
    "  `.  \\  /  .'",
    "       \\/",
]

MIRROR = str.maketrans("/\\()`'<>", "\\/)('`><")


def looking_back(sprite):
    """The pose mirrored about the middle of the head, so the beak points back over the back."""
    return [{HEAD_WIDTH - 1 - x: ch.translate(MIRROR) for x, ch in row.items()}
            for row in cells_of(sprite)]


def cells_of(sprite):
    return [{x: ch for x, ch in enumerate(line) if ch != " "} for line in sprite]


def stamp(grid, cells, x0, y0):
    """Draws a part over what is behind it; inside its outline nothing behind shows."""
    for dy, row in enumerate(cells):
        if not row:
            continue
        y = y0 + dy
        if not 0 <= y < HEIGHT:
            continue
        lo, hi = min(row), max(row)
        for x in range(lo, hi + 1):
            grid[y][x0 + x] = row.get(x, " ")


HEAD_WIDTH = 14  # the round of the head, which stays put while the beak turns
POSES = {
    "profile": cells_of(PROFILE),
    "half": cells_of(HALF),
    "front": cells_of(FRONT),
    "half back": looking_back(HALF),
    "back": looking_back(PROFILE),
}
# (head pose, how far the head leans forward, how low the bird dips) for each frame
DANCE = [
    ("profile", 1, 0), ("half", 1, 1), ("front", 0, 1), ("half back", -1, 0), ("back", -1, 0),
    ("back", -1, 0), ("half back", -1, 0), ("front", 0, 1), ("half", 1, 1), ("profile", 1, 0),
]
WIDTH = 48


def frame(pose, lean, dip):
    grid = [[" "] * WIDTH for _ in range(HEIGHT)]
    for y, line in enumerate(SCENE):
        for x, ch in enumerate(line):
            grid[y][x] = ch
    stamp(grid, POSES[pose], HEAD_X + lean, HEAD_Y + dip)
    return "\n".join("".join(row).rstrip() for row in grid)


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(*step) for step in DANCE)})


if __name__ == "__main__":
    main()
