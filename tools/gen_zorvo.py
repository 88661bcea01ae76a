#!/usr/bin/env python3
"""Draws frames/art/zorvo.txt: Zorvo at a microphone, tapping it and asking whether you can hear
him. He and the microphone are drawn once; his tapping forearm, the sound of each tap, his eyes
and his mouth are computed per frame. The question stays whole in the bubble (a speech bubble
holds what is said) while his mouth says it, a syllable at a time, all the loop. --check compares
with the committed file."""

import math

import artfile

ART = "frames/art/zorvo.txt"
FRAMES = 27
HEIGHT, WIDTH = 36, 70

WORDS = "CAN YOU HEAR ME?"
BREAK_AFTER = len("CAN YOU")  # the space there starts the second line

GLYPH_ROWS = 5
GLYPHS = {
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "C": [" ####", "#    ", "#    ", "#    ", " ####"],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "Y": ["#   #", " # # ", "  #  ", "  #  ", "  #  "],
    "?": [" ### ", "#   #", "  ## ", "     ", "  #  "],
}
GLYPH_ADVANCE = 7
SPACE_ADVANCE = 4
TEXT_X, TEXT_Y = 10, 2
LINE_ADVANCE = GLYPH_ROWS + 1

BUBBLE_X = 5
BUBBLE = [
    "  .------------------------------------------------------.",
    " /                                                        \\",
    *["|                                                          |"] * 11,
    " \\                                                        /",
    "  '-------------.   .------------------------------------'",
    "                |  /",
    "                |/",
]

# Zorvo without his tapping arm, which is drawn per frame; his feet stand on the floor.
ZORVO_X, ZORVO_Y = 8, 17
ZORVO = [
    "        o           o",
    "         \\         /",
    "       .--\\-------/--.",
    "     .'               '.",
    "    /    .--.   .--.    \\",
    "   |    ( () ) ( () )    |",
    "   |     '--'   '--'     |",
    "   |                     |",
    "    \\                   /",
    "     '.               .'",
    "       '-.._______..-'",
    "           |     |",
    "       .---'     '---.",
    "      /  .         .",
    "     /  /|         |",
    "    (__/ |         |",
    "         |    _    |",
    "         |   / \\   |",
    "       __|__|   |__|__",
]
FLOOR = ["_" * WIDTH]
# He looks at you while he speaks, at the microphone for one of its taps, then back at you.
PUPILS = (8, 5)
LOOKS = {"at you": "( () ) ( () )", "at the mic": "(  ()) (  ())"}
LOOKING_AT_THE_MIC = range(17, 23)
MOUTH = (12, 7)
MOUTHS = {
    "shut": ["     ", " --- "],
    "ee": [" ___ ", "'---'"],
    "ah": [".---.", "'---'"],
    "o": ["     ", " (o) "],
    "oo": ["  _  ", " (_) "],
}
# CAN, YOU, HEAR, ME? at six frames a syllable, and a breath before he asks again.
SPOKEN = [
    "ee", "ah", "ah", "ah", "ee", "shut",
    "o", "oo", "oo", "oo", "o", "shut",
    "ee", "ah", "ah", "ee", "ee", "shut",
    "shut", "ee", "ee", "ee", "o", "shut",
    "shut", "shut", "shut",
]

# The microphone stands beside his cheek, level with his mouth.
MIC_AT = (26, 6)
MIC = [" .--. ", "(####)", "(####)", " '--' ", *["  ||  "] * 7, " _||_ ", "/____\\"]
GRILLE_RIGHT = MIC_AT[0] + 5  # the column of its right side

# His upper arm reaches out level from the shoulder to the elbow, under the microphone; the
# forearm stands up from the elbow and swings about it, so it keeps its length while the hand
# moves. At a reach of 0 his finger touches the side of the grille.
SHOULDER = (21, 12)
ELBOW = (36, 13)  # the left side of the forearm at its foot, and the row under it
FOREARM_ROWS = 5
HAND = [" .--.", "=(  |"]
HAND_REACH_0 = -2  # how far the forearm's top leans left when the finger touches the grille
# Where the hand is in each frame of a tap, in columns from the touch: a quick stroke in, then
# a slower swing out and back.
TAP_PERIOD = 9
TAP = [0, 1, 2, 4, 5, 6, 5, 4, 2]
# Rings of sound spread out to the right of the microphone from each touch.
RINGS = [
    (9, 0, [")", " )", ")"]),
    (13, -1, [" )", "  )", "  )", "  )", " )"]),
    (17, -2, ["  )", "   )", "    )", "    )", "    )", "   )", "  )"]),
]
RINGS_AFTER_TAP = [[0], [0, 1], [1, 2], [2]]


def layout():
    """Where each letter of the words goes."""
    spots, x, y = [], TEXT_X, TEXT_Y
    for index, char in enumerate(WORDS):
        if index == BREAK_AFTER:
            x, y = TEXT_X, y + LINE_ADVANCE
        elif char == " ":
            x += SPACE_ADVANCE
        else:
            spots.append((char, x, y))
            x += GLYPH_ADVANCE
    return spots


def draw_words(canvas):
    for char, x, y in layout():
        canvas.put(x, y, GLYPHS[char])


def nearest(value):
    return math.floor(value + 0.5)


def forearm(lean):
    """Each row of the forearm from the elbow up: (rows up, columns across, stroke)."""
    rows = []
    for up in range(1, FOREARM_ROWS + 1):
        low, high = nearest(lean * (up - 1)), nearest(lean * up)
        stroke = "|" if low == high else "/" if high > low else "\\"
        rows.append((up, nearest(lean * (up - 0.5)), stroke))
    return rows


def draw_arm(canvas, reach):
    left, top = ZORVO_X + SHOULDER[0], ZORVO_Y + SHOULDER[1]
    ex, ey = ZORVO_X + ELBOW[0], ZORVO_Y + ELBOW[1]
    canvas.put(left, top, ["_" * (ex - left)])
    canvas.put(left + 1, ey, ["_" * (ex - left - 1) + "|_|"], opaque=True)
    lean = (HAND_REACH_0 + reach) / FOREARM_ROWS
    for up, across, stroke in forearm(lean):
        canvas.put(ex + across, ey - up, [stroke + " " + stroke], opaque=True)
    canvas.put(ex + across - 2, ey - FOREARM_ROWS - len(HAND), HAND, opaque=True)


def draw_face(canvas, frame):
    look = "at the mic" if frame in LOOKING_AT_THE_MIC else "at you"
    canvas.put(ZORVO_X + PUPILS[0], ZORVO_Y + PUPILS[1], [LOOKS[look]], opaque=True)
    canvas.put(ZORVO_X + MOUTH[0], ZORVO_Y + MOUTH[1], MOUTHS[SPOKEN[frame]], opaque=True)


def draw_sound(canvas, tap):
    if tap < len(RINGS_AFTER_TAP):
        for ring in RINGS_AFTER_TAP[tap]:
            dx, dy, arc = RINGS[ring]
            canvas.put(ZORVO_X + GRILLE_RIGHT + dx, ZORVO_Y + MIC_AT[1] + dy, arc)


def frame_text(frame):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(BUBBLE_X, 0, BUBBLE)
    draw_words(canvas)
    canvas.put(0, HEIGHT - 1, FLOOR)
    # The floor shows between his feet.
    canvas.put(ZORVO_X, ZORVO_Y, ZORVO[:-1], opaque=True)
    canvas.put(ZORVO_X, ZORVO_Y + len(ZORVO) - 1, ZORVO[-1:])
    draw_face(canvas, frame)
    canvas.put(ZORVO_X + MIC_AT[0], ZORVO_Y + MIC_AT[1], MIC, opaque=True)
    tap = frame % TAP_PERIOD
    draw_sound(canvas, tap)
    draw_arm(canvas, TAP[tap])
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
