#!/usr/bin/env python3
"""Draws frames/art/nyan.txt: a cat with a frosted pastry for a body flying right, trailing a
six-band rainbow through a field of drifting stars. The cat, its pastry and its tail are drawn
by hand; the bob, the rainbow's waves, the paws and the stars are computed per frame. --check
compares with the committed file."""

import artfile

ART = "frames/art/nyan.txt"
FRAMES = 12
HEIGHT, WIDTH = 39, 76

PASTRY_X, PASTRY_Y = 29, 12
# The crust round a filled frosting, sprinkled.
PASTRY = [
    " .------------------------. ",
    "/                          \\",
    "|  .--------------------.  |",
    "| /:::::*::::::::::o:::::\\ |",
    "| |::o::::::::*::::::::*:| |",
    "| |:::::::o:::::::*::::::| |",
    "| |:*::::::::::::::::o:::| |",
    "| |::::::*:::::o:::::::::| |",
    "| |:::o::::::::::::*:::::| |",
    "| |::::::::*:::::::::::o:| |",
    "| |::o:::::::::*:::::::::| |",
    "| \\:*::::o::::::::*:::::/ |",
    "|  '--------------------'  |",
    "\\                          /",
    " '------------------------' ",
]

# Over the pastry's front, its chin on the pastry's last row.
HEAD_X, HEAD_Y = 49, 19
HEAD = [
    "   /\\             /\\",
    "  /  \\___________/  \\",
    " /                   \\",
    "|     _         _     |",
    "|    (@)       (@)    |",
    "| ()       v       () |",
    "|       \\_/ \\_/       |",
    " \\___________________/",
]

# Six bands, top to bottom, of two rows each; each band's character is as unlike both of its
# neighbours' as can be, so every band reads as a stripe of its own.
BANDS = "#=%-@:"
BAND_ROWS = 2
# Within the crust, its last two rows clear of the bands for the tail.
RAINBOW_TOP = PASTRY_Y + 1
RAINBOW_END = PASTRY_X + 3  # a column under the pastry
# Steps of six columns, alternately a row low, moving back a column a frame: the step at the
# pastry is where the cat is, so the body bobs with it, and twelve frames bring it round.
STEP = 6


def wave(x, frame):
    return ((x + frame + STEP // 2) // STEP) % 2


def bob(frame):
    """Rows the body sits low: the height of the rainbow it is drawing."""
    return wave(PASTRY_X, frame)


def head_bob(frame):
    """The head follows the body a frame late."""
    return bob(frame - 1)


# Stubby legs under the pastry's crust, two at the back and two at the front, paddling; each
# hangs from its hip and its paw swings a column either way, hind and fore against each other.
HIND_LEGS = [PASTRY_X + 4, PASTRY_X + 9]
FORE_LEGS = [PASTRY_X + 16, PASTRY_X + 21]
LEGS_Y = PASTRY_Y + len(PASTRY)
PAW_SWING = [1, 0, -1, 0]


def leg(lean):
    """A leg whose paw sits `lean` columns forward of its hip, and the column to draw it from."""
    if lean > 0:
        return ["| |", " \\ \\", "  '-'"], 0
    if lean < 0:
        return [" | |", " / /", "'-'"], -1
    return ["| |", "| |", "'-'"], 0


# Out from under the pastry's back corner, below the rainbow, so it never cuts into the bands;
# it wags round its root, as thick in every pose. Rows from the pastry's last row; each pose
# ends on the crust's corner.
TAIL_ROOT_Y = PASTRY_Y + len(PASTRY) - 1
TAILS = {
    "level": [
        "    .-------",
        "   (________/",
    ],
    "lower": [
        "       .----",
        "   .--'  __/",
        "  (___.-'",
    ],
    "down": [
        "        .---",
        "      .'   /",
        "    .'  .'",
        "   (__.'",
    ],
}
WAG = ["level", "lower", "down", "lower"]

STAR_SHAPES = [
    ["."],
    ["+"],
    [" | ", "-+-", " | "],
    ["  |  ", "--o--", "  |  "],
    [" \\ / ", "  o  ", " / \\ "],
]
# A star's life: it twinkles in, flares and dies away while it drifts, each shape growing out of
# the last.
TWINKLE = [0, 1, 2, 3, 4, 3, 2, 1, 0]
STAR_SPEED = 2
# (column where the star is at the start of its life, row, frame it starts): each stays inside
# the canvas all its life, and three blank columns or three blank rows from every other star.
STARS = [
    (30, 7, 4), (52, 9, 0), (37, 3, 8), (47, 4, 10), (69, 5, 6), (19, 9, 2),
    (61, 35, 3), (35, 37, 11), (22, 34, 9), (50, 37, 1), (72, 36, 5),
]


def draw_stars(canvas, frame):
    for start, row, born in STARS:
        age = (frame - born) % FRAMES
        if age >= len(TWINKLE):
            continue
        shape = STAR_SHAPES[TWINKLE[age]]
        x = start - STAR_SPEED * age - len(shape[0]) // 2
        canvas.put(x, row - len(shape) // 2, shape)


def draw_rainbow(canvas, frame):
    for x in range(RAINBOW_END):
        top = RAINBOW_TOP + wave(x, frame)
        for band, char in enumerate(BANDS):
            for r in range(BAND_ROWS):
                canvas.rows[top + band * BAND_ROWS + r][x] = char


def draw_cat(canvas, frame):
    low = bob(frame)
    swing = PAW_SWING[frame % len(PAW_SWING)]
    for hips, lean in ((HIND_LEGS, swing), (FORE_LEGS, -swing)):
        rows, shift = leg(lean)
        for x in hips:
            canvas.put(x + shift, LEGS_Y + low, rows, opaque=True)
    tail = TAILS[WAG[frame % len(WAG)]]
    canvas.put(PASTRY_X - len(tail[0]) + 1, TAIL_ROOT_Y + low, tail)
    canvas.put(PASTRY_X, PASTRY_Y + low, PASTRY, opaque=True)
    canvas.put(HEAD_X, HEAD_Y + head_bob(frame), HEAD, opaque=True)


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
