#!/usr/bin/env python3
"""Draws frames/art/parrot.txt: a crested parrot dancing on a perch on a stand. It sways on its
feet, the head two columns each way and the body one, and dips a row as it leaves each side;
it lifts its wing round the shoulder and folds it again once a cycle, its crest lags the dips
and its long tail swings behind the perch against the head. Every part is drawn by hand where
it sits in the upright pose; the frames only move and choose them. --check compares with the
committed file."""

import artfile

ART = "frames/art/parrot.txt"
FRAMES = 10
HEIGHT, WIDTH = 18, 47


def part(top, lines):
    """A drawing whose first line is on row `top`, its columns those of the canvas."""
    return top, lines


# A stand: the perch on a post, on the floor.
PERCH = part(13, ["     (___________________________________)"])
STAND = part(14, [
    "                                   | |",
    "                                   | |",
    "                                 __| |__",
    "________________________________/_______\\______",
])
# Round the perch; they never move.
TOES = part(13, ["                              (_)(_)"])
# A row long when the body stands up; the body hides them as it dips.
LEGS = part(12, ["                              | |"])

CRESTS = {
    "up": part(1, ["                           \\ \\ \\"]),
    # lagging as the head drops
    "raised": part(0, [
        "                          \\ \\ \\",
        "                           \\ \\ \\",
    ]),
}
HEAD = part(2, [
    "                        .-' \\ \\ \\-.",
    "                      .'      .-.  `.__",
    "                     /       ( @ ) .-. `.",
    "                    |         `-' (   \\ \\",
    "                    |              `.  \\|",
    "                                     `-'V",
])
BODY = part(7, [
    "                     \\",
    "                     |                 |",
    "                     |                 /",
    "                     |                /",
    "                      \\_____________.'",
])

# The wing turning round its shoulder on the back, in one style whatever its angle: folded on
# the body, lifting, spread level, raised above the back, then down again a little lower each
# frame than on the way up.
WINGS = {
    "folded": part(7, [
        "                        _.--.",
        "                      .'\\ \\ \\`.",
        "                      \\ \\ \\ \\ \\ \\",
        "                       \\ \\ \\ \\ \\ \\",
        "                      \\_\\_\\_\\_\\_\\_\\_",
    ]),
    "lifting": part(7, [
        "                          __.-.",
        "                     _.-'\\ \\ \\ \\",
        "                .-' \\ \\ \\ \\ \\ \\ |",
        "               / \\ \\ \\ \\ \\ \\ \\ /",
        "               \\_\\_\\_\\_\\_\\_\\_\\/",
    ]),
    "level": part(7, [
        "           ___.-------.__",
        "          \\ \\ \\ \\ \\ \\ \\ \\`.",
        "           \\_\\_\\_\\_\\_\\_\\_\\__|",
    ]),
    "raised": part(3, [
        "          _",
        "        .' `-._",
        "       /\\ \\ \\  `-._",
        "        / \\ \\ \\ \\  `-.",
        "         \\_\\_\\_\\_\\_\\__\\",
    ]),
    "beating": part(7, [
        "            __.-------.__",
        "         .-'\\ \\ \\ \\ \\ \\ \\`.",
        "        / \\ \\ \\ \\ \\ \\ \\ \\ |",
        "         \\_\\_\\_\\_\\_\\_\\_\\_\\|",
    ]),
    "closing": part(7, [
        "                        __.-.",
        "                    _.-'\\ \\ \\`.",
        "                 .-' \\ \\ \\ \\ \\ \\",
        "                / \\ \\ \\ \\ \\ \\ \\ \\",
        "                \\_\\_\\_\\_\\_\\_\\_\\_\\",
    ]),
}
WING = ["folded", "folded", "folded", "lifting", "level", "raised", "beating", "closing",
        "folded", "folded"]

# Long feathers from the rump, behind the perch; the body rocks on its feet, so they swing
# the other way from the head, a frame behind it.
TAILS = {
    "back": part(12, [
        "                      / / /",
        "",
        "                    / / /",
        "                   / / /",
        "                  `-`-'",
    ]),
    "down": part(12, [
        "                      | | |",
        "",
        "                      | | |",
        "                      | | |",
        "                      `-'-'",
    ]),
    "forward": part(12, [
        "                      \\ \\ \\",
        "",
        "                        \\ \\ \\",
        "                         \\ \\ \\",
        "                          `-`-'",
    ]),
}

# The head's sway, a column a frame, easing at each side; the body sways half as far. It
# dips as it leaves each side, so no two frames hold the same pose.
LEAN = [2, 1, 0, -1, -2, -2, -1, 0, 1, 2]
DIP = [1, 1, 0, 0, 0, 1, 1, 0, 0, 0]


def put(canvas, drawing, dx, dy, opaque=False):
    top, lines = drawing
    canvas.put(dx, top + dy, lines, opaque)


def crest(n):
    return "raised" if DIP[n] > DIP[n - 1] else "up"


def tail(n):
    lean = LEAN[n - 1]
    return "back" if lean > 0 else "forward" if lean < 0 else "down"


def frame(n):
    lean, dip = LEAN[n], DIP[n]
    body = int(lean / 2)
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    # The tail's root moves with the body; below the perch it only swings.
    top, lines = TAILS[tail(n)]
    canvas.put(body, top + dip, lines[:1])
    canvas.put(body, top + 2, lines[2:])
    put(canvas, PERCH, 0, 0)
    put(canvas, STAND, 0, 0)
    if not dip:
        put(canvas, LEGS, 0, 0)
    put(canvas, TOES, 0, 0)
    put(canvas, BODY, body, dip, opaque=True)
    put(canvas, WINGS[WING[n]], body, dip, opaque=True)
    put(canvas, HEAD, lean, dip, opaque=True)
    put(canvas, CRESTS[crest(n)], lean, dip)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(n) for n in range(FRAMES))})


if __name__ == "__main__":
    main()
