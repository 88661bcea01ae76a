#!/usr/bin/env python3
"""Draws frames/art/nyan.txt: the cat and its pastry drawn once and bobbing a row, the rainbow
waves, the tail, the paws and the stars computed per frame. --check compares with the committed
file."""

import artfile

ART = "frames/art/nyan.txt"
FRAMES = 12
HEIGHT, WIDTH = 39, 74

# Top to bottom; each band is two rows of one character so the bands stay apart without colour.
BANDS = "#=-+~:"
BAND_ROWS = 2
RAINBOW_TOP = 10  # a row above the pastry: a blank row at least between the lowest band and the tail
RAINBOW_END = 38  # a column under the pastry
# Steps of six columns, alternately one row low, moving back a column a frame: twelve frames
# bring the pattern round once.
STEP = 6

PASTRY_X, PASTRY_Y = 35, 12
PASTRY = [
    " .------------------------. ",
    "/ .----------------------. \\",
    "| |  '    *      .    '  | |",
    "| | .   '    '      *    | |",
    "| |    *  .    *  '    . | |",
    "| |  '      '        .   | |",
    "| | *   .      *   '     | |",
    "| |    '   *    .     *  | |",
    "| |  .     '  '    *     | |",
    "| | '   *       .     '  | |",
    "| |   .    '  *     .    | |",
    "| |  *  '        '    *  | |",
    "\\ '----------------------' /",
    " '------------------------' ",
]

HEAD_X, HEAD_Y = 51, 18
HEAD = [
    "   /\\             /\\",
    "  /  \\___________/  \\",
    " /                   \\",
    "|     _         _     |",
    "|    (@)       (@)    |",
    "| ()      ._.      () |",
    "|       \\_/ \\_/       |",
    " \\                   /",
    "  '-----------------'",
]

# Stubby legs right under the pastry and the head: two hind, two fore, paddling back and
# forth. The top of a leg stays at its hip and the paw swings a column either way.
HIND_LEGS = [(38, 26), (44, 26)]
FORE_LEGS = [(54, 27), (62, 27)]
PAW_SWING = [1, 0, -1, 0]


def leg(lean):
    """A leg whose paw sits `lean` columns forward of its hip, and where to draw it from."""
    if lean > 0:
        return ["\\ \\", " '-'"], 0
    if lean < 0:
        return [" / /", "'-'"], -1
    return ["| |", "'-'"], 0

# The tail leaves the pastry's rounded back corner, below the rainbow so no band runs through
# it; each pose's two root rows end at the corner's two rows.
TAIL_RIGHT, TAIL_TOP = PASTRY_X, PASTRY_Y + len(PASTRY) - 2
TAIL_POSES = [
    [" .--------- ", "(___________"],
    ["      .---- ", "   .-' .----", "  (__.-'"],
    ["       .--- ", "      / .---", "     / /", "    (_/"],
    ["      .---- ", "   .-' .----", "  (__.-'"],
]

# The body bobs a row: six frames up, six down, so no large area changes faster than that.
BOB = [0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0]

STAR_SHAPES = [
    [],
    ["."],
    ["+"],
    [" . ", "-+-", " ' "],
    ["  |  ", "--*--", "  |  "],
    ["  .  ", ".   .", "  '  "],
]
TWINKLE = [0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 0]
STAR_SPEED = 2
# (column where the star is born, row, frame offset into its twinkle)
STARS = [
    (20, 2, 0), (48, 4, 3), (72, 1, 6), (36, 8, 9), (62, 7, 5), (10, 6, 8),
    (70, 8, 2), (28, 32, 1), (56, 34, 7), (73, 32, 10), (14, 35, 4), (44, 37, 11),
    (66, 36, 3), (6, 32, 6),
]


def wave(x, frame):
    return ((x + frame) // STEP) % 2


def draw_stars(canvas, frame):
    for born, row, offset in STARS:
        age = (frame + offset) % FRAMES
        shape = STAR_SHAPES[TWINKLE[age]]
        if shape:
            x = born - STAR_SPEED * age - len(shape[0]) // 2
            canvas.put(x, row - len(shape) // 2, shape)


def draw_rainbow(canvas, frame):
    for x in range(RAINBOW_END):
        top = RAINBOW_TOP + wave(x, frame)
        for band, char in enumerate(BANDS):
            for r in range(BAND_ROWS):
                canvas.rows[top + band * BAND_ROWS + r][x] = char


def draw_cat(canvas, frame):
    bob = BOB[frame]
    tail = TAIL_POSES[frame % len(TAIL_POSES)]
    canvas.put(TAIL_RIGHT - len(tail[0]) + 1, TAIL_TOP + bob, tail, opaque=True)
    swing = PAW_SWING[frame % len(PAW_SWING)]
    # Hind and fore paws swing in opposite directions.
    for legs, lean in ((HIND_LEGS, swing), (FORE_LEGS, -swing)):
        rows, shift = leg(lean)
        for x, y in legs:
            canvas.put(x + shift, y + bob, rows, opaque=True)
    canvas.put(PASTRY_X, PASTRY_Y + bob, PASTRY, opaque=True)
    canvas.put(HEAD_X, HEAD_Y + bob, HEAD, opaque=True)


def frame_text(frame):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    draw_stars(canvas, frame)
    draw_rainbow(canvas, frame)
    draw_cat(canvas, frame)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
