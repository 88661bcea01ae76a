#!/usr/bin/env python3
"""Writes frames/art/playstation.txt: a game console seen from above the front, its lid open on
a disc that rests in its bay, its power light on, and its controller plugged into the first port,
the cable hanging from the plug in front of the console and running into the top of the
controller, under a steady PRESS START. Two frames at 70 ms alternate fourteen times a second:
anything that changes between them flickers, and no pattern can show which way it turns. So the
disc lies still, and only the small light that shows the drive at work changes, as such a light
flickers. --check compares with the committed file."""

import artfile

ART = "frames/art/playstation.txt"
W, H = 100, 51

# The outlines are symmetric: each is drawn as its left half and mirrored.
MIRROR = str.maketrans("/\\()[]<>", "\\/)(][><")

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

# The console's top, narrowing toward the back, over its front face, as wide as the picture.
CONSOLE_TOP = 7
CONSOLE_HALF = [
    " " * 13 + "_" * 37,
    *[" " * (12 - row) + "/" for row in range(12)],
    "/" + "_" * 49,
    *["|"] * 7,
    "|" + "_" * 49,
]

BAY_AT = (10, 8)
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
DISC_AT = (BAY_AT[0] + 7, BAY_AT[1] + 2)
DISC = [
    "        _.-------------._",
    "   _.-''      .---.      ''-._",
    " .'          (  o  )          '.",
    "(             '---'             )",
    " '.                           .'",
    "   '-.._                 _..-'",
    "        ''-------------''",
]

OPEN_BUTTON = [" .-----.", "(       )", " '-----'"]
BUTTON = [" .---.", "(     )", " '---'"]
POWER_LIGHT = (77, 13)
DRIVE_LIGHT = (81, 13)
DRIVE_LIGHTS = ["(*)", "(.)"]  # lit, then all but out

# A memory card slot over each controller port, on the front face.
SLOT = [" ___________", "[___________]"]
PORT = [".-----------.", "|:::::::::::|", "'-----------'"]
SLOTS_AT = [(26, 22), (61, 22)]
PORTS_AT = [(26, 24), (61, 24)]
# The controller's plug sits in the first port and stands out in front of the console, over
# its bottom edge.
PLUG_AT = (29, 25)
PLUG = [".-----.", "|     |", "|_____|", " \   /"]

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

# The cable, from under the plug to where it goes into the top of the controller.
CABLE = [
    (32, 29, "|"),
    (32, 30, "\\"),
    (33, 31, "'-.______________."),
    (50, 32, "\\"),
    (50, 33, "|"),
    (50, 34, "|"),
]


def mirrored(halves):
    return [half.ljust(W // 2) + half.ljust(W // 2)[::-1].translate(MIRROR) for half in halves]


def big_letters(text):
    rows = ["  ".join(FONT[c][r] for c in text) for r in range(5)]
    return [row.rstrip() for row in rows]


def draw_console(canvas, frame):
    canvas.put(0, CONSOLE_TOP, mirrored(CONSOLE_HALF))
    canvas.put(*BAY_AT, BAY)
    canvas.put(*DISC_AT, DISC, opaque=True)
    canvas.put(59, 12, OPEN_BUTTON)
    canvas.put(67, 9, BUTTON)
    canvas.put(77, 9, BUTTON)
    canvas.put(*POWER_LIGHT, ["(@)"])
    canvas.put(*DRIVE_LIGHT, [DRIVE_LIGHTS[frame]])
    for at in SLOTS_AT:
        canvas.put(*at, SLOT)
    for at in PORTS_AT:
        canvas.put(*at, PORT)


def draw_controller(canvas):
    canvas.put(0, CONTROLLER_TOP, mirrored(CONTROLLER_HALF))
    canvas.put(13, CONTROLLER_TOP + 4, DPAD)
    canvas.put(74, CONTROLLER_TOP + 4, FACE_BUTTONS)
    canvas.put(40, CONTROLLER_TOP + 7, SMALL_BUTTON)
    canvas.put(56, CONTROLLER_TOP + 7, SMALL_BUTTON)


def frame(index):
    canvas = artfile.Canvas(W, H)
    prompt = big_letters("PRESS START")
    canvas.put((W - max(map(len, prompt))) // 2, PROMPT_TOP, prompt)
    draw_console(canvas, index)
    draw_controller(canvas)
    for x, y, text in CABLE:
        canvas.put(x, y, [text])
    canvas.put(*PLUG_AT, PLUG, opaque=True)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames([frame(0), frame(1)])})


if __name__ == "__main__":
    main()
