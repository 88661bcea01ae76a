#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console with its controller plugged in, under a
steady PRESS START banner. Only the small power light blinks: two frames at 70 ms change 14
times a second, which only a few cells may do. --check compares with the committed file."""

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


def big_letters(text):
    rows = ["  ".join(FONT[c][r] for c in text) for r in range(5)]
    return [row.rstrip() for row in rows]


def frame(lit):
    canvas = artfile.Canvas(W, H)
    prompt = big_letters("PRESS START")
    canvas.put((W - max(map(len, prompt))) // 2, PROMPT_TOP, prompt)
    canvas.put(0, CONSOLE_TOP, mirrored(CONSOLE_HALF))
    canvas.put(8, 9, LID)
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
    canvas.put(*LIGHT_AT, LIGHT_ON if lit else LIGHT_OFF)
    return canvas.text()


def render():
    return artfile.join_frames([frame(True), frame(False)])


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
