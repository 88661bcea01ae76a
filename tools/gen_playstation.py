#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console on a table, seen from above the front, its
round lid shut, its controller lying on the table in front of it, corded to the first port,
under a PRESS START title card. Two frames at 70 ms alternate fourteen times a second, so
only a small thing may change between them: the title's pointer bobs a column toward the words
and back, as a menu cursor does. --check compares with the committed file."""

import artfile

ART = "frames/art/playstation.txt"
W, H = 100, 51

MIRROR = str.maketrans("/\\()[]<>", "\\/)(][><")

# Square letters of one width, with strokes two columns wide.
FONT = {
    "P": ["##### ", "##  ##", "##### ", "##    ", "##    "],
    "R": ["##### ", "##  ##", "##### ", "## ## ", "##  ##"],
    "E": ["######", "##    ", "##### ", "##    ", "######"],
    "S": [" #####", "##    ", " #### ", "    ##", "##### "],
    "T": ["######", "  ##  ", "  ##  ", "  ##  ", "  ##  "],
    "A": ["  ##  ", " #### ", "##  ##", "######", "##  ##"],
}
LETTER_GAP, WORD_GAP = 2, 5
POINTER = ["##", " ##", "  ##", " ##", "##"]
POINTER_GAP = 4
POINTER_NUDGE = [0, 1]  # the pointer bobs toward the words, a column and back# The title card spans the picture, so the table need not.
CARD = [".".ljust(W - 1, "-") + ".", *["|".ljust(W - 1) + "|"] * 5, "'".ljust(W - 1, "-") + "'"]

# The console's top narrows toward the back; its front face stands under its front edge, its
# base on the table.
CONSOLE_LEFT = 11  # the column of the left wall
CONSOLE_TOP = 8  # the row of the top's back edge
CONSOLE_SLOPE_ROWS = 11
CONSOLE_FRONT_ROWS = 7  # from the front edge to the base

LID_AT = (20, 9)
LID = [
    "            _________________",
    "      _.--''                 ''--._",
    "   _-'                             '-_",
    " .'                                   '.",
    "/                                       \\",
    "|                                       |",
    "\\                                       /",
    " '.                                   .'",
    "   '-._                           _.-'",
    "       ''--..._____________...--''",
]
# A raised ring in the middle of the lid, round the same centre.
LID_RING_AT = (27, 11)
LID_RING = [
    "       _____________",
    "  _.-''             ''-._",
    " /                       \\",
    "(                         )",
    " \\_                     _/",
    "   ''-..._________...-''",
]

BUTTONS = [(64, 10), (72, 10)]  # power and reset, at the back
BUTTON = [" .---.", "(     )", " '---'"]
OPEN_BUTTON_AT = (65, 15)
OPEN_BUTTON = [" .-----.", "(       )", " '-----'"]
POWER_LIGHT_AT = (66, 13)
POWER_LIGHT = "(@)"  # lit, and steady as a power light is

# A memory card slot over each controller port, on the front face.
SLOT = [" ___________", "[___________]"]
PORT = [".-----------.", "|:::::::::::|", "'-----------'"]
SLOTS_AT = [(24, 21), (63, 21)]
PORTS_AT = [(24, 23), (63, 23)]
# The controller's plug sits in the first port and stands out in front of the console.
PLUG_AT = (27, 24)
PLUG = [".-----.", "|     |", "|_____|", " \\   /"]

CONTROLLER_AT = (25, 30)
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
# The cord runs from under the plug across the table into the top of the controller.
CORD = [
    (30, 28, "\\"),
    (31, 29, "'-.________________."),
    *[(50, row, "|") for row in range(30, 33)],
]

# The table, seen from above its front: a plain top with straight sides, its back edge behind
# the console, its front edge over a band of its thickness, a leg under each end standing on
# the floor.
TABLE_BACK, TABLE_FRONT = 21, 45
TABLE_LEFT = 2  # the column of the top's left side
LEG = ["|  |"] * 4
FLOOR = "_" * W


def mirrored(halves, width):
    return [half.ljust(width // 2) + half.ljust(width // 2)[::-1].translate(MIRROR)
            for half in halves]


def big_letters(text):
    rows = []
    for row in range(5):
        words = [(" " * LETTER_GAP).join(FONT[c][row] for c in word) for word in text.split()]
        rows.append((" " * WORD_GAP).join(words))
    return rows


def draw_card(canvas, frame):
    canvas.put(0, 0, CARD)
    words = big_letters("PRESS START")
    pointer_width = max(map(len, POINTER))
    left = (W - len(words[0]) + pointer_width + POINTER_GAP) // 2
    canvas.put(left, 1, words)
    canvas.put(left - POINTER_GAP - pointer_width + POINTER_NUDGE[frame], 1, POINTER)


def table_half():
    """The table's left half: the top's back edge, its side, its front edge and its thickness."""
    side = " " * TABLE_LEFT + "|"
    edge = side + "_" * (W // 2 - TABLE_LEFT - 1)
    half = [" " * (TABLE_LEFT + 1) + "_" * (W // 2 - TABLE_LEFT - 1)]
    half += [side] * (TABLE_FRONT - TABLE_BACK - 1)
    return half + [edge, edge]


def draw_table(canvas):
    canvas.put(0, TABLE_BACK, mirrored(table_half(), W))
    legs_top = TABLE_FRONT + 2
    canvas.put(0, H - 1, [FLOOR])
    canvas.put(TABLE_LEFT + 1, legs_top, LEG)
    canvas.put(W - TABLE_LEFT - 1 - len(LEG[0]), legs_top, LEG)


def console_half():
    left, rows = CONSOLE_LEFT, CONSOLE_SLOPE_ROWS
    half = [" " * (left + rows) + "_" * (W // 2 - left - rows)]
    half += [" " * (left + rows - 1 - row) + "/" for row in range(rows)]
    half += [" " * left + "|" + "_" * (W // 2 - left - 1)]
    half += [" " * left + "|"] * (CONSOLE_FRONT_ROWS - 1)
    half += [" " * left + "|" + "_" * (W // 2 - left - 1)]
    return half


def draw_console(canvas, frame):
    canvas.put(0, CONSOLE_TOP, mirrored(console_half(), W), opaque=True)
    canvas.put(*LID_AT, LID)
    canvas.put(*LID_RING_AT, LID_RING)
    for at in BUTTONS:
        canvas.put(*at, BUTTON)
    canvas.put(*OPEN_BUTTON_AT, OPEN_BUTTON)
    canvas.put(*POWER_LIGHT_AT, [POWER_LIGHT])
    for at in SLOTS_AT:
        canvas.put(*at, SLOT)
    for at in PORTS_AT:
        canvas.put(*at, PORT)


def draw_controller(canvas):
    x, y = CONTROLLER_AT
    canvas.put(x, y, mirrored(CONTROLLER_HALF, CONTROLLER_WIDTH), opaque=True)
    canvas.put(x + DPAD_AT[0], y + DPAD_AT[1], DPAD)
    canvas.put(x + FACE_BUTTONS_AT[0], y + FACE_BUTTONS_AT[1], FACE_BUTTONS)
    for bx, by in SMALL_BUTTONS_AT:
        canvas.put(x + bx, y + by, SMALL_BUTTON)


def frame(index):
    canvas = artfile.Canvas(W, H)
    draw_card(canvas, index)
    draw_table(canvas)
    draw_console(canvas, index)
    draw_controller(canvas)
    for x, y, text in CORD:
        canvas.put(x, y, [text])
    canvas.put(*PLUG_AT, PLUG, opaque=True)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames([frame(0), frame(1)])})


if __name__ == "__main__":
    main()
