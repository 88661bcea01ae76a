#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console with its controller plugged in. The power
light and the PRESS START prompt are on in the first frame and off in the second.
--check compares with the committed file."""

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

LID = [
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

LIGHT_ON = ["\\ | /", "-(@)-", "/ | \\"]
LIGHT_OFF = ["", " (.)", ""]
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


def put(grid, x, y, lines):
    """Draws lines with their top-left corner at (x, y); blanks leave what is below."""
    for row, line in enumerate(lines):
        for column, c in enumerate(line):
            if c != " ":
                grid[y + row][x + column] = c


def big_letters(text):
    rows = ["  ".join(FONT[c][r] for c in text) for r in range(5)]
    return [row.rstrip() for row in rows]


def frame(lit):
    grid = [[" "] * W for _ in range(H)]
    put(grid, 0, CONSOLE_TOP, mirrored(CONSOLE_HALF))
    put(grid, 8, 9, LID)
    put(grid, 58, 12, BIG_BUTTON)
    put(grid, 72, 11, BUTTON)
    put(grid, 83, 11, BUTTON)
    put(grid, 27, 21, PORT)
    put(grid, 60, 21, PORT)
    for x, y, text in PLUG + CABLE:
        put(grid, x, y, [text])
    put(grid, 0, CONTROLLER_TOP, mirrored(CONTROLLER_HALF))
    put(grid, 13, 36, DPAD)
    put(grid, 74, 36, FACE_BUTTONS)
    put(grid, 40, 39, SMALL_BUTTON)
    put(grid, 56, 39, SMALL_BUTTON)
    put(grid, LIGHT_AT[0], LIGHT_AT[1], LIGHT_ON if lit else LIGHT_OFF)
    if lit:
        prompt = big_letters("PRESS START")
        put(grid, (W - max(map(len, prompt))) // 2, PROMPT_TOP, prompt)
    return "\n".join("".join(row).rstrip() for row in grid)


def render():
    return artfile.join_frames([frame(True), frame(False)])


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
