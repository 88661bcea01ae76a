#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console on a table, its lid open and its controller
plugged in, under a steady PRESS START banner, its power light on. The disc spins in the bay.
Two frames at 70 ms cannot show which way a pattern turns, as half a turn one way looks like
half a turn back, so the disc's printed label is drawn as the blur of its motion, a streak
bright at its head and fading round the disc behind it: along the top in one frame, heading
right, and along the bottom in the other, heading left, so the disc turns clockwise. Only the
streak changes, a hundred cells mostly of dots and dashes, and a few of them heavy, little enough
to change 14 times a second. --check compares with the committed file."""

import math

import artfile

ART = "frames/art/playstation.txt"
W, H = 100, 51

# The outlines are symmetric: each is drawn as its left half and mirrored.
MIRROR = str.maketrans("/\\()[]<>", "\\/)(][><")

CONSOLE_TOP = 7
CONSOLE_HALF = [
    "                " + "_" * 34,
    *[" " * (15 - row) + "/" for row in range(12)],
    "   /" + "_" * 46,
    *["   |"] * 6,
    "   |" + "_" * 46,
]

CONTROLLER_TOP = 31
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
# The front edge of the table everything stands on, from side to side.
TABLE_TOP = 50
TABLE = ["_" * W]

BAY_AT = (13, 8)
BAY = [
    "             _.-----------------._",
    "      _.--'''                     '''--._",
    "   .-'                                   '-.",
    " .'                                         '.",
    "/                                             \\",
    "|                                             |",
    "\\                                             /",
    " '.                                         .'",
    "   '-.                                   .-'",
    "      '--..__                     __..--'",
    "             ''-----------------''",
]
DISC_AT = (BAY_AT[0] + 4, BAY_AT[1] + 1)
DISC = [
    "          _.---------------._",
    "    _.--''                   ''--._",
    "  .'                               '.",
    " /                .-.                \\",
    "(                ( o )                )",
    " \\                '-'                /",
    "  '.                               .'",
    "    '--.._                   _..--'",
    "          ''---------------''",
]
DISC_CENTRE = (19, 4)
DISC_RADII = (19.5, 4.5)  # columns and rows: a circle seen from above the front
HUB_HALF_WIDTH = 3
# The streak: the printed label at its head, its blur fading behind it, to so many degrees.
STREAK = [(12, "#"), (40, "="), (90, "-"), (160, ".")]
HEAD = 40  # degrees counterclockwise from the right, in the first frame
TURN_A_FRAME = -180

BIG_BUTTON = [" .-----.", "(       )", " '-----'"]
BUTTON = [" .---.", "(     )", " '---'"]
# A memory card slot over a controller port.
PORT = [" ___________", "|___________|", ".-----------.", "|:::::::::::|", "'-----------'"]
PLUG = [(31, 25, "[===]"), (33, 26, "|")]
CABLE = [
    (33, 27, "|"), (34, 28, "\\"), (35, 29, "'-.________"), (45, 30, "'-."), (48, 31, "\\"),
    (49, 32, "|"),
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
LIGHT_AT = (79, 15)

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


def streak_at(column, row, head):
    """What the label leaves at a cell of the disc: its print or its blur, or nothing. The disc
    turns clockwise, so the streak trails counterclockwise from its head."""
    u = (column - DISC_CENTRE[0]) / DISC_RADII[0]
    v = (DISC_CENTRE[1] - row) / DISC_RADII[1]
    if math.hypot(u, v) < 0.4:
        return None
    angle = math.degrees(math.atan2(v, u))
    behind = (angle - head) % 360
    for reach, char in STREAK:
        if behind < reach:
            return char
    return None


def on_hub(column, row):
    return abs(column - DISC_CENTRE[0]) <= HUB_HALF_WIDTH and abs(row - DISC_CENTRE[1]) <= 1


def disc(head):
    """The disc with its label's streak behind the given head, on the rows between its rims."""
    rows = [DISC[0], DISC[1]]
    for row, line in enumerate(DISC[2:-2], start=2):
        first, last = len(line) - len(line.lstrip()), len(line.rstrip())
        cells = list(line)
        for column in range(first + 2, last - 2):
            if cells[column] == " " and not on_hub(column, row):
                cells[column] = streak_at(column, row, head) or " "
        rows.append("".join(cells))
    return rows + DISC[-2:]


def frame(turn):
    canvas = artfile.Canvas(W, H)
    prompt = big_letters("PRESS START")
    canvas.put((W - max(map(len, prompt))) // 2, PROMPT_TOP, prompt)
    canvas.put(0, CONSOLE_TOP, mirrored(CONSOLE_HALF))
    canvas.put(*BAY_AT, BAY)
    canvas.put(*DISC_AT, disc(HEAD + turn))
    canvas.put(62, 12, BIG_BUTTON)
    canvas.put(72, 12, BUTTON)
    canvas.put(80, 12, BUTTON)
    canvas.put(27, 22, PORT)
    canvas.put(60, 22, PORT)
    for x, y, text in PLUG + CABLE:
        canvas.put(x, y, [text])
    canvas.put(0, CONTROLLER_TOP, mirrored(CONTROLLER_HALF))
    canvas.put(13, CONTROLLER_TOP + 4, DPAD)
    canvas.put(74, CONTROLLER_TOP + 4, FACE_BUTTONS)
    canvas.put(40, CONTROLLER_TOP + 7, SMALL_BUTTON)
    canvas.put(56, CONTROLLER_TOP + 7, SMALL_BUTTON)
    canvas.put(*LIGHT_AT, LIGHT)
    canvas.put(0, TABLE_TOP, TABLE)
    return canvas.text()


def render():
    return artfile.join_frames([frame(0), frame(TURN_A_FRAME)])


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
