#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console with its lid open and its controller
plugged in, under a steady PRESS START banner, its power light on. The disc spins in the bay: its
printed label turns a quarter of a turn each frame, so the two frames play it spinning. Two
frames at 70 ms change 14 times a second, which only a small area of thin strokes may do: the
label is some fifty cells of '='. --check compares with the committed file."""

import math

import artfile

ART = "frames/art/playstation.txt"
W, H = 100, 51

# The outlines are symmetric: each is drawn as its left half and mirrored.
MIRROR = str.maketrans("/\\()[]<>", "\\/)(][><")

CONSOLE_TOP = 8
CONSOLE_HALF = [
    "           " + "_" * 39,
    "          /",
    "         /",
    "        /",
    "       /",
    "      /",
    "     /",
    "    /",
    "   /",
    "  /",
    " /",
    "/" + "_" * 49,
    "|",
    "|",
    "|",
    "|",
    "|",
    "|",
    "|" + "_" * 49,
]

CONTROLLER_TOP = 32
CONTROLLER_HALF = [
    "              _____________",
    "            .'_____________'.",
    "          .'_________________'." + "_" * 19,
    "         /",
    "        /",
    "       /",
    "      |",
    "      |",
    "      |",
    "      |",
    "      |",
    "       \\" + " " * 25 + "." + "-" * 16,
    "        \\                     .-'",
    "         \\                 .-'",
    "          |              .'",
    "          |             /",
    "           \\           /",
    "            \\         /",
    "             '-------'",
]

BAY = [
    "            _.-----------------._",
    "       _.-''                     ''-._",
    "     .'                               '.",
    "    /                                   \\",
    "   |                                     |",
    "    \\                                   /",
    "     '.                               .'",
    "       '-._                       _.-'",
    "           ''-----------------''",
]
# The disc in the bay, round its hub. Its label is printed on two opposite sectors, which turn
# by a quarter of a turn each frame: they look the same after half a turn, so the two frames play
# the disc spinning.
DISC_AT = (15, 10)
DISC = [
    "         _.-----------._",
    "    .-''               ''-.",
    "  .'          .-.          '.",
    " (           ( o )           )",
    "  '.          '-'          .'",
    "    '-..               ..-'",
    "         ''-----------''",
]
DISC_CENTRE = (15, 3)
DISC_RADII = (15.5, 3.5)  # columns and rows: a circle seen from above the front
HUB_HALF_WIDTH = 3
LABEL_AT, LABEL_WIDTH = 45, 60  # degrees
TURN_A_FRAME = 90
LABEL = "="

BIG_BUTTON = [" .-----.", "(       )", " '-----'"]
BUTTON = [" .---.", "(     )", " '---'"]
# A memory card slot over a controller port.
PORT = [" ___________", "|___________|", ".-----------.", "|:::::::::::|", "'-----------'"]
PLUG = [(31, 24, "[===]"), (33, 25, "|")]
CABLE = [
    (33, 26, "|"), (33, 27, "|"), (34, 28, "\\"), (35, 29, "'-.________"), (45, 30, "'-."),
    (48, 31, "\\"), (49, 32, "|"), (49, 33, "|"),
]
DPAD = [
    "    .---.",
    "    | ^ |",
    ".---'   '---.",
    "| <       > |",
    "'---.   .---'",
    "    | v |",
    "    '---'",
]
FACE_BUTTONS = [
    "     .-.",
    "    (/_\\)",
    " .-. '-' .-.",
    "([_])   ( O )",
    " '-' .-. '-'",
    "    ( X )",
    "     '-'",
]
SMALL_BUTTON = [".--.", "'--'"]

LIGHT = ["\\ | /", "-(@)-", "/ | \\"]
LIGHT_AT = (86, 14)

FONT = {
    "P": ["###### ", "##   ##", "###### ", "##     ", "##     "],
    "R": ["###### ", "##   ##", "###### ", "##  ## ", "##   ##"],
    "E": ["#######", "##     ", "#####  ", "##     ", "#######"],
    "S": [" ######", "##     ", " ##### ", "     ##", "###### "],
    "T": ["#######", "  ###  ", "  ###  ", "  ###  ", "  ###  "],
    "A": ["  ###  ", " ## ## ", "##   ##", "#######", "##   ##"],
    " ": ["   "] * 5,
}
PROMPT_TOP = 1


def mirrored(halves):
    return [half.ljust(W // 2) + half.ljust(W // 2)[::-1].translate(MIRROR) for half in halves]


def big_letters(text):
    rows = ["  ".join(FONT[c][r] for c in text) for r in range(5)]
    return [row.rstrip() for row in rows]


def printed(column, row, turn):
    """Whether a cell of the disc lies on the label, turned by turn degrees."""
    u = (column - DISC_CENTRE[0]) / DISC_RADII[0]
    v = (row - DISC_CENTRE[1]) / DISC_RADII[1]
    off = (math.degrees(math.atan2(v, u)) - LABEL_AT - turn) % 180
    return min(off, 180 - off) < LABEL_WIDTH / 2


def on_hub(column, row):
    return abs(column - DISC_CENTRE[0]) <= HUB_HALF_WIDTH and abs(row - DISC_CENTRE[1]) <= 1


def disc(turn):
    """The disc with its label turned by turn degrees."""
    rows = []
    for row, line in enumerate(DISC):
        first, last = len(line) - len(line.lstrip()), len(line.rstrip())
        cells = list(line)
        for column in range(first + 1, last - 1):
            if cells[column] == " " and not on_hub(column, row) and printed(column, row, turn):
                cells[column] = LABEL
        rows.append("".join(cells))
    return rows


def frame(turn):
    canvas = artfile.Canvas(W, H)
    prompt = big_letters("PRESS START")
    canvas.put((W - max(map(len, prompt))) // 2, PROMPT_TOP, prompt)
    canvas.put(0, CONSOLE_TOP, mirrored(CONSOLE_HALF))
    canvas.put(8, 9, BAY)
    canvas.put(*DISC_AT, disc(turn))
    canvas.put(58, 12, BIG_BUTTON)
    canvas.put(72, 11, BUTTON)
    canvas.put(83, 11, BUTTON)
    canvas.put(27, 21, PORT)
    canvas.put(60, 21, PORT)
    for x, y, text in PLUG + CABLE:
        canvas.put(x, y, [text])
    canvas.put(0, CONTROLLER_TOP, mirrored(CONTROLLER_HALF))
    canvas.put(13, 36, DPAD)
    canvas.put(74, 36, FACE_BUTTONS)
    canvas.put(40, 39, SMALL_BUTTON)
    canvas.put(56, 39, SMALL_BUTTON)
    canvas.put(*LIGHT_AT, LIGHT)
    return canvas.text()


def render():
    return artfile.join_frames([frame(0), frame(TURN_A_FRAME)])


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
