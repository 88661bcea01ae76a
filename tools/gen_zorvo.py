#!/usr/bin/env python3
"""Draws frames/art/zorvo.txt: Zorvo and his microphone drawn once; the tapping hand, the mouth
and the words typed into the bubble computed per frame. The finished question then holds for
three quarters of the loop, steady: blinking it would strobe. --check compares with the
committed file."""

import artfile

ART = "frames/art/zorvo.txt"
FRAMES = 27
HEIGHT, WIDTH = 36, 70

WORDS = "CAN YOU HEAR ME?"
BREAK_AFTER = len("CAN YOU")  # the space there starts the second line
# One frame of empty bubble with the cursor waiting, then two letters a frame (spaces come free
# with the letter after them), then the question stays until the loop starts over.
LETTERS = len(WORDS.replace(" ", ""))
LETTERS_A_FRAME = 2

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
CURSOR = "_____"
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
EYES = (8, 4)
EYES_SHUT_FRAME = 20  # he blinks once while the question waits
EYES_SHUT = ["%%%%%%%%%%%%%", "% ---- % ----", "%%%%%%%%%%%%%"]
MOUTH = (11, 7)
MOUTHS = {
    "smile": ["       ", " '._.' "],
    "shut": ["       ", " ----- "],
    "open": ["  .-.  ", "  '-'  "],
}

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
# Two rings at the tap, then the outer one alone as the sound travels.
SOUND = [["  )  )", "   )  )", "  )  )"], ["     )", "      )", "     )"]]


def typed(frame):
    """How many letters show, and whether the cursor does."""
    count = min(LETTERS_A_FRAME * frame, LETTERS)
    return count, count < LETTERS


def layout():
    """After each letter of the words: where the letters so far go, and where the cursor waits."""
    spots, x, y = [], TEXT_X, TEXT_Y
    for index, char in enumerate(WORDS):
        if index == BREAK_AFTER:
            x, y = TEXT_X, y + LINE_ADVANCE
        elif char == " ":
            x += SPACE_ADVANCE
        else:
            spots.append((char, x, y))
            x += GLYPH_ADVANCE
            yield spots[:], (x, y)


def draw_words(canvas, frame):
    count, cursor = typed(frame)
    spots, at = ([], (TEXT_X, TEXT_Y)) if count == 0 else list(layout())[count - 1]
    for char, x, y in spots:
        canvas.put(x, y, GLYPHS[char])
    if cursor:
        canvas.put(at[0], at[1] + GLYPH_ROWS - 1, [CURSOR])


def draw_arm(canvas, lift):
    ex, ey = ELBOW
    rows = HAND_AT_TOUCH + lift
    for r in range(rows):
        canvas.put(ex + r, ey - r, ["/ /"], opaque=True)
    canvas.put(ex + rows, ey - rows - len(HAND) + 1, HAND, opaque=True)


def mouth(frame):
    count, cursor = typed(frame)
    if count and cursor:
        return "open" if frame % 2 else "shut"
    return "smile"


def frame_text(frame):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(BUBBLE_X, 0, BUBBLE)
    draw_words(canvas, frame)
    canvas.put(ZORVO_X, ZORVO_Y, ZORVO, opaque=True)
    canvas.put(ZORVO_X + MOUTH[0], ZORVO_Y + MOUTH[1], MOUTHS[mouth(frame)], opaque=True)
    if frame == EYES_SHUT_FRAME:
        canvas.put(ZORVO_X + EYES[0], ZORVO_Y + EYES[1], EYES_SHUT, opaque=True)
    canvas.put(MIC_X, MIC_Y, MIC, opaque=True)
    tap = frame % TAP_PERIOD
    draw_arm(canvas, HAND_LIFT[tap])
    if tap < len(SOUND):
        canvas.put(MIC_X + 6, MIC_Y + 1, SOUND[tap])
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
