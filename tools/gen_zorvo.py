#!/usr/bin/env python3
"""Draws frames/art/zorvo.txt: Zorvo and his microphone drawn once; the tapping hand, the sound
it makes, his eyes and his mouth computed per frame. He asks the question in the bubble, which
stays whole and steady all the loop (typing it anew every loop would stutter), then looks at the
microphone he keeps tapping, and back at you. --check compares with the committed file."""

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
TEXT_X, TEXT_Y = 11, 2
LINE_ADVANCE = GLYPH_ROWS + 1

BUBBLE = [
    "  .----------------------------------------------------------.",
    " /                                                            \\",
    *["|                                                              |"] * 11,
    " \\                                                            /",
    "  '-----------.   .------------------------------------------'",
    "              |  /",
    "              |/",
]
BUBBLE_X = 6

# Zorvo without his tapping forearm and hand, which are drawn per frame from the elbow.
ZORVO_X, ZORVO_Y = 6, 17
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
    "       .---'     '---.________",
    "      /  .         .  ________/",
    "     /  /|         |",
    "    (__/ |         |",
    "         |    _    |",
    "         |   / \\   |",
    "       __|__|   |__|__",
]
# He looks at you while he speaks, at the microphone as one tap sounds, then back at you.
PUPILS = (8, 5)
LOOKS = {"at you": "( () ) ( () )", "at the mic": "(  ()) (  ())"}
LOOKING_AT_THE_MIC = range(15, 23)
MOUTH = (11, 7)
MOUTHS = {
    "smile": ["       ", " '._.' "],
    "shut": ["       ", "  ---  "],
    "wide": [" .---. ", " '---' "],
    "round": ["  .-.  ", "  '-'  "],
}
# Three frames a syllable, CAN YOU HEAR ME, then a smile while he waits for an answer.
SPOKEN = ["wide", "wide", "shut", "round", "round", "shut", "wide", "wide", "shut",
          "shut", "wide", "wide"]

# The forearm rises from the elbow one column a row; lifting the hand slides it up the arm.
ELBOW = (ZORVO_X + 30, ZORVO_Y + 12)
HAND_AT_TOUCH = 4  # rows of forearm below the hand when the finger meets the microphone
HAND = ["  __", " /  )___", "/ / ____)"]
# The hand is on its way up or down in all but one frame of a tap, so he never stands still.
TAP_PERIOD = 9
HAND_LIFT = [0, 1, 2, 3, 4, 4, 3, 2, 1]
MIC = [
    " .--. ",
    "(####)",
    "(####)",
    " '--' ",
    *["  ||  "] * 4,
    " _||_ ",
    "'----'",
]
MIC_X = ELBOW[0] + HAND_AT_TOUCH + len(HAND[-1]) - 4
MIC_Y = ELBOW[1] - HAND_AT_TOUCH + 1
# Rings of sound travel out from the microphone and widen, three columns a frame, from the tap.
RINGS = [
    (1, 1, [")", " )", ")"]),
    (4, 0, [" )", "  )", "  )", " )"]),
    (7, 0, [" )", "  )", "   )", "  )", " )"]),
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


def draw_arm(canvas, lift):
    ex, ey = ELBOW
    rows = HAND_AT_TOUCH + lift
    for r in range(rows):
        canvas.put(ex + r, ey - r, ["/ /"], opaque=True)
    canvas.put(ex + rows, ey - rows - len(HAND) + 1, HAND, opaque=True)


def mouth(frame):
    return SPOKEN[frame] if frame < len(SPOKEN) else "smile"


def draw_face(canvas, frame):
    look = "at the mic" if frame in LOOKING_AT_THE_MIC else "at you"
    canvas.put(ZORVO_X + PUPILS[0], ZORVO_Y + PUPILS[1], [LOOKS[look]], opaque=True)
    canvas.put(ZORVO_X + MOUTH[0], ZORVO_Y + MOUTH[1], MOUTHS[mouth(frame)], opaque=True)


def draw_sound(canvas, tap):
    if tap < len(RINGS_AFTER_TAP):
        for ring in RINGS_AFTER_TAP[tap]:
            dx, dy, arc = RINGS[ring]
            canvas.put(MIC_X + 6 + dx, MIC_Y + dy, arc)


def frame_text(frame):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(BUBBLE_X, 0, BUBBLE)
    draw_words(canvas)
    canvas.put(ZORVO_X, ZORVO_Y, ZORVO, opaque=True)
    draw_face(canvas, frame)
    canvas.put(MIC_X, MIC_Y, MIC, opaque=True)
    tap = frame % TAP_PERIOD
    draw_arm(canvas, HAND_LIFT[tap])
    draw_sound(canvas, tap)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
