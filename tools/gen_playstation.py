#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console on a table, seen from above the front, its
lid open on a disc that lies in its bay, and its controller plugged into the first port, the
cable running from the plug down into the top of the controller, under PRESS START. Two frames
at 70 ms alternate fourteen times a second, so whatever changes between them flickers: nothing
large changes. The disc lies still; small things answer each other instead, as a console's
lights and a title screen's pointer do: the two drive lights take turns, and the pointer before
PRESS START steps toward the words and back. --check compares with the committed file."""

import math

import artfile

ART = "frames/art/playstation.txt"
W, H = 100, 51

# The outlines are symmetric: each is drawn as its left half and mirrored.
MIRROR = str.maketrans("/\\()[]<>", "\\/)(][><")

# Square letters of one width, with strokes two columns wide.
FONT = {
    "P": ["######", "##  ##", "######", "##    ", "##    "],
    "R": ["######", "##  ##", "######", "## ## ", "##  ##"],
    "E": ["######", "##    ", "##### ", "##    ", "######"],
    "S": ["######", "##    ", "######", "    ##", "######"],
    "T": ["######", "  ##  ", "  ##  ", "  ##  ", "  ##  "],
    "A": ["######", "##  ##", "######", "##  ##", "##  ##"],
}
LETTER_GAP, WORD_GAP = 2, 5
PROMPT_TOP = 1
# A pointer before the words, stepping a column toward them and back.
POINTER = ["##", " ##", "  ##", " ##", "##"]
POINTER_GAP = (4, 3)  # blank columns between the pointer and the words, frame by frame

# The console's top narrows toward the back; its front face stands under its front edge. Each
# side of the top comes down onto the top of a side wall.
CONSOLE_BACK = 7
CONSOLE_SLOPE_ROWS = 12
CONSOLE_SIDE = 9  # the column of the left wall
CONSOLE_FRONT_ROWS = 8
# The table the console and its controller stand on: its top's front edge runs the width of
# the picture, over a leg at each end.
TABLE_TOP = 46
TABLE = ["_" * W, "_" * W, *["   |   |" + " " * (W - 16) + "|   |"] * 3]

# The bay and the disc in it are ellipses: a circle seen from above the front.
BAY = (41, 13.1, 21, 5)  # centre column and row, half width and half height
DISC = (41, 13.1, 16, 3.6)
HUB = [" .--. ", "( () )", " '--' "]
HUB_AT = (38, 12)

BUTTONS = [(64, 9), (72, 9)]  # power and reset, at the back
BUTTON = [" .---.", "(     )", " '---'"]
OPEN_BUTTON_AT = (65, 14)
OPEN_BUTTON = [" .-----.", "(       )", " '-----'"]
POWER_LIGHT_AT = (66, 12)
POWER_LIGHT = "(@)"
DRIVE_LIGHTS_AT = [(76, 15), (80, 15)]
DRIVE_LIGHTS = ["(*)", "(.)"]  # lit, dark

# A memory card slot over each controller port, on the front face.
SLOT = [" ___________", "[___________]"]
PORT = [".-----------.", "|:::::::::::|", "'-----------'"]
SLOTS_AT = [(24, 21), (63, 21)]
PORTS_AT = [(24, 23), (63, 23)]
# The controller's plug sits in the first port and stands out in front of the console, over
# its bottom edge.
PLUG_AT = (27, 24)
PLUG = [".-----.", "|     |", "|_____|", " \\   /"]
# The cable, from under the plug to where it goes into the top of the controller.
CABLE = [
    (30, 28, "|"),
    (30, 29, "\\"),
    (31, 30, "'-.________________."),
    (50, 31, "|"),
]

CONTROLLER_AT = (25, 32)
CONTROLLER_HALF = [
    "   ___________",
    " .'___________'.",
    "/               '._______",
    "|",
    "|",
    "|",
    "|",
    "|",
    "|",
    " \\                   .---",
    "  \\               .-'",
    "   \\            .'",
    "    '.________.'",
]
CONTROLLER_WIDTH = 50
DPAD_AT = (3, 3)
DPAD = [
    "    .---.",
    "    | ^ |",
    ".---'   '---.",
    "| <       > |",
    "'---.   .---'",
    "    | v |",
    "    '---'",
]
FACE_BUTTONS_AT = (34, 3)
FACE_BUTTONS = [
    "     .-.",
    "    (/_\\)",
    " .-. '-' .-.",
    "([_])   ( O )",
    " '-' .-. '-'",
    "    ( X )",
    "     '-'",
]
SMALL_BUTTONS_AT = [(18, 6), (28, 6)]  # select and start
SMALL_BUTTON = [".--.", "'--'"]


def mirrored(halves, width):
    return [half.ljust(width // 2) + half.ljust(width // 2)[::-1].translate(MIRROR)
            for half in halves]


def big_letters(text):
    rows = []
    for row in range(5):
        words = [(" " * LETTER_GAP).join(FONT[c][row] for c in word) for word in text.split()]
        rows.append((" " * WORD_GAP).join(words))
    return rows


def draw_prompt(canvas, frame):
    words = big_letters("PRESS START")
    pointer_width = max(map(len, POINTER))
    left = (W - len(words[0]) + pointer_width + POINTER_GAP[0]) // 2
    canvas.put(left, PROMPT_TOP, words)
    canvas.put(left - POINTER_GAP[frame] - pointer_width, PROMPT_TOP, POINTER)


def console_half():
    back = CONSOLE_SIDE + CONSOLE_SLOPE_ROWS
    half = [" " * back + "_" * (W // 2 - back)]
    half += [" " * (back - 1 - row) + "/" for row in range(CONSOLE_SLOPE_ROWS)]
    half += [" " * CONSOLE_SIDE + "|" + "_" * (W // 2 - CONSOLE_SIDE - 1)]
    half += [" " * CONSOLE_SIDE + "|"] * (CONSOLE_FRONT_ROWS - 1)
    half += [" " * CONSOLE_SIDE + "|" + "_" * (W // 2 - CONSOLE_SIDE - 1)]
    return half


def ellipse(canvas, cx, cy, half_width, half_height):
    """Draws an ellipse's outline, symmetric about the line between columns cx - 1 and cx. Row
    by row, each column the curve runs along takes '_' or '-', whichever stroke sits nearer the
    curve's height in its cell; where it runs down a whole row in one column it takes a slant,
    or a side where it is upright."""
    top, bottom = cy - half_height, cy + half_height

    def x_at(y):  # where the left half of the curve is at height y
        v = (y - cy) / half_height
        return cx - half_width * math.sqrt(max(0.0, 1 - v * v))

    def y_at(x, lower):
        u = (x - cx) / half_width
        rise = half_height * math.sqrt(max(0.0, 1 - u * u))
        return cy + rise if lower else cy - rise

    for row in range(math.floor(top), math.floor(bottom) + 1):
        y0, y1 = max(row, top), min(row + 1, bottom)
        lower = (y0 + y1) / 2 > cy
        outer, inner = sorted((x_at(y0), x_at(y1)))
        if y0 <= cy <= y1:
            outer = cx - half_width
        first, last = math.floor(outer), math.floor(inner)
        if row in (math.floor(top), math.floor(bottom)):
            last = cx - 1
        if first == last and last != cx - 1:
            cells = {first: ("/\\"[lower] if inner - outer > 0.6 else "(")}
        else:
            cells = {}
            for col in range(first, last + 1):
                y = y_at(min(max(col + 0.5, outer), inner), lower)
                cells[col] = "-" if y - row < 0.6 else "_"
        for col, char in cells.items():
            canvas.put(col, row, [char])
            canvas.put(2 * cx - 1 - col, row, [char.translate(MIRROR)])


def draw_console(canvas, frame):
    canvas.put(0, CONSOLE_BACK, mirrored(console_half(), W))
    ellipse(canvas, *BAY)
    ellipse(canvas, *DISC)
    canvas.put(*HUB_AT, HUB)
    for at in BUTTONS:
        canvas.put(*at, BUTTON)
    canvas.put(*OPEN_BUTTON_AT, OPEN_BUTTON)
    canvas.put(*POWER_LIGHT_AT, [POWER_LIGHT])
    for index, at in enumerate(DRIVE_LIGHTS_AT):
        canvas.put(*at, [DRIVE_LIGHTS[(index + frame) % 2]])
    for at in SLOTS_AT:
        canvas.put(*at, SLOT)
    for at in PORTS_AT:
        canvas.put(*at, PORT)


def draw_controller(canvas):
    x, y = CONTROLLER_AT
    canvas.put(x, y, mirrored(CONTROLLER_HALF, CONTROLLER_WIDTH))
    canvas.put(x + DPAD_AT[0], y + DPAD_AT[1], DPAD)
    canvas.put(x + FACE_BUTTONS_AT[0], y + FACE_BUTTONS_AT[1], FACE_BUTTONS)
    for bx, by in SMALL_BUTTONS_AT:
        canvas.put(x + bx, y + by, SMALL_BUTTON)


def frame(index):
    canvas = artfile.Canvas(W, H)
    draw_prompt(canvas, index)
    draw_console(canvas, index)
    draw_controller(canvas)
    for x, y, text in CABLE:
        canvas.put(x, y, [text])
    canvas.put(*PLUG_AT, PLUG, opaque=True)
    canvas.put(0, TABLE_TOP, TABLE)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames([frame(0), frame(1)])})


if __name__ == "__main__":
    main()
