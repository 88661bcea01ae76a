#!/usr/bin/env python3
"""Draws frames/art/zorvo.txt: Zorvo, turned a little to his left, holds a microphone up to his
mouth and asks whether you can hear him. He leans in to the microphone and says the question a
syllable at a time, and each syllable leaves the microphone as a ring of sound that spreads out
to the right and fades; then he leans back, puts his free hand on his hip, glances at the
microphone, blinks, and his antennae stand up to listen. The question stays whole in the
bubble all the loop. Every part is drawn by hand; each frame picks a pose for each. --check
compares with the committed file."""

import math
from collections import namedtuple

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
    "  '----------------------------------.    .--------------'",
    "                                    /  .'",
    "                                   / .'",
    "                                  /.'",
]
FLOOR = ["_" * WIDTH]

# Where Zorvo's picture starts; everything of his below is placed from here.
ZORVO_X, ZORVO_Y = 11, 15

HEAD_AT = (4, 3)
HEAD = [
    "    .-------------.",
    "  .'               '.",
    " /                   \\",
    "|                     |",
    "|                     |",
    "|                     |",
    " \\                   /",
    "  '.               .'",
    "    '-.._______..-'",
]
# Each antenna grows from a point of the head's top edge; its poses from the tip down to the
# root, whose column is the left antenna's last and the right one's first. It leans out, bends
# up at its top, or stands straight up.
ANTENNA_ROOTS = (11, 19)
LEFT_ANTENNA = {
    "out": ["o", " \\", "  \\", "   \\"],
    "bent": [" o", " |", "  \\", "   \\"],
    "up": ["   o", "   |", "   |", "   |"],
}
RIGHT_ANTENNA = {
    "out": ["   o", "  /", " /", "/"],
    "bent": ["  o", "  |", " /", "/"],
    "up": ["o", "|", "|", "|"],
}
# He looks to his left, so his eyes and mouth sit right of the middle of his face.
EYES_AT = (11, 5)
EYES = {
    "at you": [" .--.   .-. ", "( () ) (() )", " '--'   '-' "],
    "at the mic": [" .--.   .-. ", "(  ()) ( ())", " '--'   '-' "],
    "shut": [" .--.   .-. ", "(____) (___)", " '--'   '-' "],
}
MOUTH_AT = (17, 8)
MOUTHS = {
    "shut": ["      ", "  \\_/ ", "      "],
    "m": ["      ", "  --  ", "      "],
    "ah": [" .--. ", "(    )", " '--' "],
    "eh": ["      ", " .--. ", " '--' "],
    "oh": ["  .-. ", " (   )", "  '-' "],
    "oo": ["      ", "  .-. ", "  '-' "],
    "ee": [".----.", "'----'", "      "],
}

BODY_AT = (-3, 12)
BODY = [
    "            |     |",
    "        .---'     '---.",
    "          .         .",
    "          |         |",
    "          |         |",
    "          |         |",
    "          |    _    |",
    "          |   / \\   |",
    "       ___|__|   |__|___",
]
# The hand that holds the microphone: the upper arm falls from the shoulder to the elbow and
# the forearm rises from it to the fist under the microphone.
MIC_ARM_AT = (18, 13)
MIC_ARM = [
    "        / /",
    "\\ \\    / /",
    " \\ \\  / /",
    "  \\ \\/ /",
    "   \\__/",
]
# The microphone at his mouth, and lowered a little along his forearm while he listens.
MIC_AT = {"up": (25, 7), "lowered": (24, 8)}
MIC = [" .--.", "(####)", "(####)", " \\##/", " _||_", "(____)"]
MIC_CENTRE = (27.5, 8.5)
# His other arm hangs by his side, and rests on his hip while he listens.
FREE_ARM_AT = (-3, 14)
FREE_ARMS = {
    "down": ["       /  .", "      /  /|", "     (__/ |"],
    "hip": ["       /  .", "      /  /|", "      \\  \\|", "       \\__\\"],
}

# Each syllable leaves the microphone as a ring that spreads out a few columns a frame and
# fades as it goes.
RING_START = 6
RING_FADE = [")", ")", ")", ")", ":", "."]
RING_REACH_DEGREES = 55
RING_ROWS = 4  # the most rows a ring reaches above or below the microphone

# When each syllable starts, and how fast its ring spreads: HEAR and ME? are louder.
SYLLABLES = [(0, 2), (5, 2), (10, 3), (15, 3)]

# Frame by frame: the mouth, where he looks, his lean to the microphone (columns), his
# antennae (left, right), his free arm and the microphone. CAN, YOU, HEAR, ME?, then he listens.
Pose = namedtuple("Pose", "mouth eyes lean antennae free_arm mic")
TIMELINE = [
    # mouth, eyes,          lean, antennae,        free arm, microphone
    ("eh", "at you", 1, ("out", "out"), "down", "up"),
    ("ah", "at you", 1, ("out", "out"), "down", "up"),
    ("ah", "at you", 1, ("out", "bent"), "down", "up"),
    ("eh", "at you", 1, ("out", "out"), "down", "up"),
    ("m", "at you", 1, ("out", "out"), "down", "up"),
    ("eh", "at you", 1, ("out", "out"), "down", "up"),
    ("oo", "at you", 1, ("out", "out"), "down", "up"),
    ("oh", "at you", 1, ("bent", "out"), "down", "up"),
    ("oo", "at you", 1, ("out", "out"), "down", "up"),
    ("m", "at you", 1, ("out", "bent"), "down", "up"),
    ("ah", "at you", 1, ("out", "out"), "down", "up"),
    ("eh", "at you", 1, ("out", "bent"), "down", "up"),
    ("ee", "at you", 1, ("out", "out"), "down", "up"),
    ("oh", "at you", 1, ("out", "out"), "down", "up"),
    ("m", "at you", 1, ("out", "out"), "down", "up"),
    ("m", "at you", 1, ("bent", "out"), "down", "up"),
    ("eh", "at you", 1, ("out", "out"), "down", "up"),
    ("ee", "at you", 1, ("out", "bent"), "down", "up"),
    ("ee", "at you", 1, ("out", "out"), "down", "up"),
    ("shut", "at you", 1, ("out", "out"), "down", "up"),
    ("shut", "at you", 0, ("bent", "out"), "down", "up"),
    ("shut", "at the mic", 0, ("out", "out"), "hip", "up"),
    ("shut", "at the mic", 0, ("bent", "bent"), "hip", "lowered"),
    ("shut", "shut", 0, ("up", "up"), "hip", "lowered"),
    ("shut", "at you", 0, ("up", "up"), "hip", "lowered"),
    ("shut", "at you", 0, ("bent", "bent"), "down", "lowered"),
    ("shut", "at you", 1, ("out", "bent"), "down", "up"),
]
TIMELINE = [Pose(*pose) for pose in TIMELINE]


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


def put(canvas, at, picture, dx=0, opaque=True):
    canvas.put(ZORVO_X + at[0] + dx, ZORVO_Y + at[1], picture, opaque=opaque)


def draw_head(canvas, pose):
    mouth, eyes, lean, antennae = pose.mouth, pose.eyes, pose.lean, pose.antennae
    put(canvas, HEAD_AT, HEAD, lean)
    left, right = antennae
    put(canvas, (ANTENNA_ROOTS[0] - 3, HEAD_AT[1] - 3), LEFT_ANTENNA[left], lean, opaque=False)
    put(canvas, (ANTENNA_ROOTS[1], HEAD_AT[1] - 3), RIGHT_ANTENNA[right], lean, opaque=False)
    put(canvas, EYES_AT, EYES[eyes], lean)
    put(canvas, MOUTH_AT, MOUTHS[mouth], lean)


def ring(radius):
    """The cells of a ring of sound of the given radius round the microphone, right of it."""
    cx, cy = MIC_CENTRE
    cells = {}
    for step in range(-RING_REACH_DEGREES, RING_REACH_DEGREES + 1):
        angle = math.radians(step)
        x = round(cx + radius * math.cos(angle))
        y = round(cy + radius * math.sin(angle) / 2)
        if abs(y - cy) <= RING_ROWS:
            cells[y] = max(cells.get(y, x), x)
    return cells


def draw_sound(canvas, frame):
    for start, speed in SYLLABLES:
        age = (frame - start) % FRAMES
        if age < len(RING_FADE):
            for y, x in ring(RING_START + speed * age).items():
                put(canvas, (x, y), [RING_FADE[age]], opaque=False)


def frame_text(frame):
    pose = TIMELINE[frame]
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(BUBBLE_X, 0, BUBBLE)
    draw_words(canvas)
    canvas.put(0, HEIGHT - 1, FLOOR)
    draw_sound(canvas, frame)
    put(canvas, BODY_AT, BODY[:-1])
    put(canvas, (BODY_AT[0], BODY_AT[1] + len(BODY) - 1), BODY[-1:], opaque=False)
    put(canvas, FREE_ARM_AT, FREE_ARMS[pose.free_arm])
    put(canvas, MIC_ARM_AT, MIC_ARM)
    draw_head(canvas, pose)
    put(canvas, MIC_AT[pose.mic], MIC)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
