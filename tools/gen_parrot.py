#!/usr/bin/env python3
"""Draws frames/art/parrot.txt: a crested parrot dancing on a perch on a stand. It sways on its
feet, the head three columns each way and the body two, and dips a row as it leaves each side,
bending its knees; it lifts its wing round the shoulder and folds it again once a cycle, its crest lags the dips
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
# Two rows long when the body stands up; the body hides the top row as it dips, the bent knee.
LEGS = part(11, [
    "                              | |",
    "                              | |",
])

CRESTS = {
    "up": part(0, ["                           \\ \\ \\"]),
    # lagging as the head drops
    "raised": part(-1, [
        "                          \\ \\ \\",
        "                           \\ \\ \\",
    ]),
}
HEAD = part(1, [
    "                        .-' \\ \\ \\-.",
    "                      .'      .-.  `.__",
    "                     /       ( @ ) .-. `.",
    "                    |         `-' (   \\ \\",
    "                    |              `.  \\|",
    "                                     `-'V",
])
# The breast and belly feathered, so the body is no empty outline where the wing leaves it.
BODY = part(6, [
    "                     \\",
    "                     |   ' ' ' ' ' '   |",
    "                     |  ' ' ' ' ' ' '  /",
    "                     |   ' ' ' ' ' '  /",
    "                      \\_____________.'",
])

# The wing turning round its shoulder on the back, one feathered band whatever its angle:
# folded on the body, lifting, spread level, raised above the back, then down again a little
# lower each frame than on the way up. A blank ("%") after its back edge keeps it clear of the
# body's feathers.
WINGS = {
    "folded": part(6, [
        "                        _.--.",
        "                      .'\\ \\ \\`.%",
        "                      \\ \\ \\ \\ \\ \\%",
        "                       \\ \\ \\ \\ \\ \\%",
        "                      \\_\\_\\_\\_\\_\\_\\_",
    ]),
    "lifting": part(6, [
        "                          __.-.",
        "                     _.-'\\ \\ \\ \\%",
        "                .-' \\ \\ \\ \\ \\ \\ |%",
        "               / \\ \\ \\ \\ \\ \\ \\ /%",
        "               \\_\\_\\_\\_\\_\\_\\_\\/",
    ]),
    "spread": part(6, [
        "            __.-------.__",
        "         .-'\\ \\ \\ \\ \\ \\ \\`.%",
        "        / \\ \\ \\ \\ \\ \\ \\ \\ |%",
        "         \\_\\_\\_\\_\\_\\_\\_\\_\\|%",
    ]),
    # tucked behind the neck, the head's back its leading edge's root
    "raised": part(2, [
        "          __",
        "        .'  `-._",
        "       / \\ \\ \\ \\ `-.",
        "      / \\ \\ \\ \\ \\ \\ \\",
        "       \\_\\_\\_\\_\\_\\_\\_\\",
    ]),
    "closing": part(6, [
        "                        __.-.",
        "                    _.-'\\ \\ \\`.%",
        "                 .-' \\ \\ \\ \\ \\ \\%",
        "                / \\ \\ \\ \\ \\ \\ \\ \\%",
        "                \\_\\_\\_\\_\\_\\_\\_\\_\\",
    ]),
}
WING = ["folded", "folded", "folded", "lifting", "spread", "raised", "spread", "closing",
        "folded", "folded"]

# Long feathers from the rump, behind the perch; the body rocks on its feet, so they swing
# the other way from the head, a frame behind it.
TAILS = {
    "back": part(11, [
        "                      / / /",
        "                     / / /",
        "",
        "                   / / /",
        "                  / / /",
        "                 `-`-'",
    ]),
    "down": part(11, [
        "                      | | |",
        "                      | | |",
        "",
        "                      | | |",
        "                      | | |",
        "                      `-'-'",
    ]),
    "forward": part(11, [
        "                      \\ \\ \\",
        "                       \\ \\ \\",
        "",
        "                         \\ \\ \\",
        "                          \\ \\ \\",
        "                           `-`-'",
    ]),
}

# The head's sway, a column or two a frame, easing at each side; the body sways a column less
# far and a column a frame. It dips as it leaves each side, so no two frames hold the same pose.
LEAN = [3, 2, 1, -1, -2, -3, -2, -1, 1, 2]
BODY_LEAN = [2, 1, 0, 0, -1, -2, -1, 0, 0, 1]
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
    lean, body, dip = LEAN[n], BODY_LEAN[n], DIP[n]
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    put(canvas, TAILS[tail(n)], body, 0)
    put(canvas, PERCH, 0, 0)
    put(canvas, STAND, 0, 0)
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
