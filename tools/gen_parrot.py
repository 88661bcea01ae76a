#!/usr/bin/env python3
"""Draws frames/art/parrot.txt: a parrot dancing on a perch. Its head swings round a small
circle, the body bends under it from the feet up, squashing as the head dips, the wing lifts
and folds again once a cycle and the tail swings against the head. Head, wing, feet, perch and
tail are drawn by hand; the outline of the bending body is computed per frame. --check compares
with the committed file."""

import math

import artfile

ART = "frames/art/parrot.txt"
FRAMES = 10
HEIGHT, WIDTH = 18, 48

PERCH_X, PERCH_Y = 0, 14
PERCH = [
    " ______________________________________________",
    "(______________________________________________)",
]
# Behind the perch, hanging below it; it swings the other way from the head.
TAIL_X, TAIL_Y = 12, 16
TAILS = {
    "back": [" / / / /", "/_/_/_/"],
    "down": [" | | | |", " |_|_|_|"],
    "forward": [" \\ \\ \\ \\", "  \\_\\_\\_\\"],
}
# The belly's last row, the legs and the toes round the perch; the body ends on it unmoved.
FEET_X, FEET_Y = 16, 13
FEET = [
    " `--|--|--'",
    "   (_)(_)",
]

HEAD_X, HEAD_Y = 11, 1
# In profile, facing right: a round crown, the ringed eye just behind the beak, and the hooked
# upper mandible closing over the small lower one, about half as tall as the head.
HEAD = [
    "       _.-----._",
    "    .-'         `-.",
    "   /        .-.    \\",
    "  |        ( @ )    |`--.",
    "  |         `-'     |    \\",
    "   \\               |.-.  |",
    "                     \\  \\ |",
    "                     `-'\\|",
    "                         V",
]
NECK = 6  # head rows above the body's first row

# The body's edges from the spine, going up from the belly (0) to the neck (1).
SPINE_X = 21.0
BACK = [(0, -4), (0.3, -6.5), (0.6, -7.5), (0.85, -7), (1, -6.5)]
FRONT = [(0, 3), (0.3, 6), (0.55, 7), (0.8, 8), (1, 9.5)]

# Folded, each row starts at the back's edge on that row, so the wing bends with the body.
FOLDED_WING = [
    " .--.",
    "  \\ \\`.",
    "  \\ \\ \\ \\",
    "   `-\\_\\_\\",
]
# Lifted, by its root: (drawing, column of its root's edge, rows below the neck). The root is
# a side of the drawing several rows long laid over the back's edge, so the wing stays joined
# to the body along it rather than at a corner.
LIFTED_WINGS = {
    "out": ([
        "    ____",
        "   /_/_/`-.",
        "  /_/_/_/  |",
        " /_/_/_/   |",
        "     `-.___|",
    ], 11, 0),
    "up": ([
        " |\\ |\\ |\\",
        " | \\| \\| \\",
        "  \\  \\  \\ \\",
        "   \\__\\__\\ |",
        "           `|",
    ], 12, -3),
    "high": ([
        "  |\\ |\\",
        "  | \\| \\ |\\",
        "  |  \\  \\| \\",
        "   \\  \\  \\  |",
        "    \\__\\__\\ |",
        "            `|",
    ], 13, -4),
}
WING = ["folded", "folded", "folded", "out", "up", "high", "up", "out", "folded", "folded"]

SWING_X, SWING_Y = 3, 1  # how far the head leaves the middle of its circle


def interpolate(points, u):
    for (u0, a), (u1, b) in zip(points, points[1:]):
        if u <= u1:
            return a + (b - a) * (u - u0) / (u1 - u0)
    return points[-1][1]


def ease(u):
    return u * u * (3 - 2 * u)


def edge(shape, lean, neck_y):
    """(column, row, character) down one side of the body, from the neck to the belly. The
    spine bends most near the head, and each row's character follows the slope there."""
    bottom = FEET_Y - 0.5

    def column(y):
        u = min(max((bottom - y) / (bottom - neck_y + 0.5), 0), 1)
        return SPINE_X + lean * ease(u) + interpolate(shape, u)

    cells = []
    for y in range(neck_y, FEET_Y):
        above, below = column(y - 0.5), column(y + 0.5)
        slope = below - above
        char = "|" if abs(slope) < 0.5 else "\\" if slope > 0 else "/"
        cells.append((round((above + below) / 2), y, char))
    return cells


def frame(n):
    angle = 2 * math.pi * n / FRAMES
    lean, dip = round(SWING_X * math.cos(angle)), round(SWING_Y * math.sin(angle))
    neck_y = HEAD_Y + dip + NECK
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    tail = "back" if lean > 1 else "forward" if lean < -1 else "down"
    canvas.put(TAIL_X, TAIL_Y, TAILS[tail])
    canvas.put(PERCH_X, PERCH_Y, PERCH)
    back = edge(BACK, lean, neck_y)
    canvas.put(FEET_X, FEET_Y, FEET, opaque=True)
    if WING[n] == "folded":
        for (x, y, _), row in zip(back[1:], FOLDED_WING):
            canvas.put(x, y, [row], opaque=True)
    # The chest after the folded wing, which a short body would otherwise push past it.
    for x, y, char in back + edge(FRONT, lean, neck_y):
        canvas.put(x, y, [char])
    canvas.put(HEAD_X + lean, HEAD_Y + dip, HEAD, opaque=True)
    if WING[n] != "folded":
        wing, root, down = LIFTED_WINGS[WING[n]]
        x, y, _ = back[1]
        canvas.put(x - root + 1, neck_y + down, wing, opaque=True)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(n) for n in range(FRAMES))})


if __name__ == "__main__":
    main()
