#!/usr/bin/env python3
"""Draws frames/art/zorvo.txt: Zorvo, turned a little to his left, holds a microphone at his chin
and asks whether you can hear him. He says the question a syllable at a time, and each syllable
leaves his mouth as an arc of sound that spreads out past the microphone at one steady speed and
fades; then he smiles and listens, his antennae rising slowly and settling again, and blinks.
The question stays whole in the bubble all the loop. Everything but his face, his antennae and
the sound is drawn once; each frame picks a pose for each of those. --check compares with the
committed file."""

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
TEXT_Y = 2
LINE_ADVANCE = GLYPH_ROWS + 1

BUBBLE_X, BUBBLE_WIDTH = 5, 60
INSIDE_X, INSIDE_WIDTH = BUBBLE_X + 1, BUBBLE_WIDTH - 2  # between the bubble's sides
BUBBLE = [
    "  .------------------------------------------------------.",
    " /                                                        \\",
    *["|                                                          |"] * 11,
    " \\                                                        /",
]
# The ground, and a few pebbles in front of it so that he does not stand on the canvas's edge.
GROUND = [
    "_" * WIDTH,
    "      .              `                 .                  `       .",
]
GROUND_Y = HEIGHT - len(GROUND)

# Where Zorvo's head starts; every part of him, and the bubble's tail, is placed from here.
ZORVO_X, ZORVO_Y = 17, 18

# The tail leaves the bubble's bottom edge through a gap and runs down beside his face to end
# level with his mouth.
TAIL_GAP = (33, 41)  # the columns of the gap's two corners
TAIL_AT = (25, -3)
TAIL = [
    "       /       .'",
    "      /      .'",
    "     /     .'",
    "    /    .'",
    "   /   .'",
    "  /  .'",
    " / .'",
    "'",
]

HEAD_AT = (0, 0)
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
# His body stands on two legs set apart, whose shoes rest on the ground line.
BODY_AT = (1, 9)
BODY = [
    "   .---'     '---.",
    "     .  \\   /  .",
    "     |   \\_/   |",
    "     |         |",
    "     '---------'",
]
# When he dips on a word his knees bend and his legs are a row shorter.
LEGS_AT = (1, 14)
LEGS = [["      / /   \\ \\", "    _/ /     \\ \\_"], ["    _/ /     \\ \\_"]]
SHOES_AT = (4, GROUND_Y - ZORVO_Y)
SHOES = ["(__/_______\\__)"]
# His free arm hangs at his side, or rises with the question.
FREE_ARM = {
    "down": ((1, 10), ["  /", " /  /", "(__/"]),
    "out": ((-6, 8), [" .-.", "(   )-----.", " '-'------'"]),
    "up": (
        (-8, 4),
        [" .-.", "(   )", " \\ \\", "  \\ \\", "   \\ \\", "    \\ '-----", "     '------'"],
    ),
}
# The hand that holds the microphone at his chin: the upper arm falls from the shoulder to the
# elbow and the forearm rises from it to the fist round the handle.
MIC_ARM_AT = (17, 9)
MIC_ARM = [
    "     _||_",
    "\\ \\ (____)",
    " \\ \\  / /",
    "  \\ \\/ /",
    "   \\__/",
]
MIC_AT = (21, 6)
MIC = [" .--.", "(####)", " \\##/"]

# Each antenna grows from a point of the head's top edge, the left one leaning out to the left
# and the right one to the right; its poses from the tip down, leaning out, halfway up, and
# standing up.
LEFT_ANTENNA_AT = (4, -3)
RIGHT_ANTENNA_AT = (15, -3)
LEFT_ANTENNA = ["o  ", " \\ ", "  \\"], [" o ", "  \\", "  |"], ["  o", "  |", "  |"]
RIGHT_ANTENNA = ["  o", " / ", "/  "], [" o ", "/  ", "|  "], ["o  ", "|  ", "|  "]

# He looks at you with his face turned a little to his left, so his mouth sits right of the
# middle of his face, by the microphone. Every mouth is centred on the same column, so that it
# opens and closes without sliding.
EYES_AT = (6, 1)
EYES = {
    "open": [" .--.   .--. ", "( () ) ( () )", " '--'   '--' "],
    "half": [" .--.   .--. ", "(=()=) (=()=)", " '--'   '--' "],
    "shut": [" .--.   .--. ", "(____) (____)", " '--'   '--' "],
}
MOUTH_AT = (13, 4)
MOUTHS = {
    "smile": ["      ", " \\__/ ", "      "],
    "m": ["      ", " (==) ", "      "],
    "eh": ["      ", " .--. ", " '--' "],
    "ah": [" .--. ", "(    )", " '--' "],
    "oh": ["  ..  ", " (  ) ", "  ''  "],
    "ee": ["      ", ".----.", " '--' "],
}
SOUND_FROM = (27, 7)  # the microphone's head, where the sound leaves it

# Each syllable leaves the mouth as an arc that spreads two columns a frame and fades.
SYLLABLE_FRAMES = 5
SYLLABLES = 4
ARC_START, ARC_SPEED = 4, 2
ARC_LIFE = 6
ARC_FADING = 2  # its last frames, where only its middle is left
ARC_SPREAD, FADING_SPREAD = 40, 20  # degrees above and below the microphone's level

MOUTH_TIMELINE = [
    "eh", "ah", "ah", "ah", "eh",  # CAN
    "ee", "oh", "oh", "oh", "eh",  # YOU
    "ee", "ee", "ah", "ah", "eh",  # HEAR
    "m", "ee", "ee", "ee", "eh",  # ME?
    *["smile"] * 7,
]
# He dips on the words he stresses, and his antennae spring up as he rises again; he raises his
# free arm through a frame held out to his side with "HEAR ME?". Then he listens: his antennae rise over two frames, he blinks, and
# they settle over two.
DIP_TIMELINE = [0, 1, 1, 0, 0] + [0] * 5 + [0, 1, 1, 0, 0] * 2 + [0] * 7
ANTENNA_TIMELINE = [0, 0, 0, 1, 0] + [0] * 5 + [0, 0, 0, 1, 0] * 2 + [0, 1, 2, 2, 2, 1, 0]
ARM_TIMELINE = ["down"] * 9 + ["out"] + ["up"] * 13 + ["out"] + ["down"] * 3
EYES_TIMELINE = ["open"] * 23 + ["half", "shut", "half", "open"]
Pose = namedtuple("Pose", "mouth antennae eyes dip arm")
TIMELINE = [
    Pose(*pose)
    for pose in zip(MOUTH_TIMELINE, ANTENNA_TIMELINE, EYES_TIMELINE, DIP_TIMELINE, ARM_TIMELINE)
]


def line_width(words):
    glyphs = len(words.replace(" ", ""))
    return glyphs * GLYPH_ADVANCE - (GLYPH_ADVANCE - 5) + words.count(" ") * SPACE_ADVANCE


def layout():
    """Where each letter of the words goes, each line centred in the bubble."""
    spots = []
    lines = WORDS[:BREAK_AFTER], WORDS[BREAK_AFTER + 1 :]
    for row, words in enumerate(lines):
        x, y = INSIDE_X + (INSIDE_WIDTH - line_width(words) + 1) // 2, TEXT_Y + row * LINE_ADVANCE
        for char in words:
            if char == " ":
                x += SPACE_ADVANCE
            else:
                spots.append((char, x, y))
                x += GLYPH_ADVANCE
    return spots


def draw_words(canvas):
    for char, x, y in layout():
        canvas.put(x, y, GLYPHS[char])


def arc_cells(radius, spread):
    """The cell an arc of this radius round the microphone crosses in each row, with the character
    that follows it: ')' where it runs straight down, a slant where it turns back toward him."""
    cx, cy = ZORVO_X + SOUND_FROM[0], ZORVO_Y + SOUND_FROM[1]
    columns = {}
    for y in range(math.floor(cy - radius / 2), math.ceil(cy + radius / 2) + 1):
        sine = 2 * (y - cy) / radius
        if abs(sine) <= 1 and abs(math.degrees(math.asin(sine))) <= spread:
            columns[y] = round(cx + radius * math.sqrt(1 - sine * sine))
    cells = {}
    for y, x in columns.items():
        inner = columns.get(y + (1 if y < cy else -1), x)
        cells[y] = (x, ")" if x >= inner or y == cy else "\\" if y < cy else "/")
    return cells


def draw_sound(canvas, frame):
    for syllable in range(SYLLABLES):
        age = frame - syllable * SYLLABLE_FRAMES
        if not 0 <= age < ARC_LIFE:
            continue
        spread = FADING_SPREAD if age >= ARC_LIFE - ARC_FADING else ARC_SPREAD
        for y, (x, char) in arc_cells(ARC_START + ARC_SPEED * age, spread).items():
            canvas.put(x, y, [char])


def put(canvas, at, picture, opaque=False):
    canvas.put(ZORVO_X + at[0], ZORVO_Y + at[1], picture, opaque=opaque)


def draw_bubble(canvas):
    canvas.put(BUBBLE_X, 0, BUBBLE)
    left, right = (ZORVO_X + x - BUBBLE_X for x in TAIL_GAP)
    edge = "'" + "-" * (left - 3) + "." + " " * (right - left - 1) + "."
    edge += "-" * (BUBBLE_WIDTH - 4 - right) + "'"
    canvas.put(BUBBLE_X + 2, len(BUBBLE), [edge])
    put(canvas, TAIL_AT, TAIL)
    draw_words(canvas)


def draw_zorvo(canvas, pose):
    """Everything above his knees is drawn a row lower while he dips."""

    def upper(at, picture, opaque=False):
        put(canvas, (at[0], at[1] + pose.dip), picture, opaque=opaque)

    put(canvas, SHOES_AT, SHOES)
    upper(LEGS_AT, LEGS[pose.dip])
    upper(BODY_AT, BODY, opaque=True)
    upper(*FREE_ARM[pose.arm], opaque=True)
    upper(MIC_ARM_AT, MIC_ARM, opaque=True)
    upper(HEAD_AT, HEAD, opaque=True)
    upper(LEFT_ANTENNA_AT, LEFT_ANTENNA[pose.antennae])
    upper(RIGHT_ANTENNA_AT, RIGHT_ANTENNA[pose.antennae])
    upper(EYES_AT, EYES[pose.eyes])
    upper(MOUTH_AT, MOUTHS[pose.mouth])
    upper(MIC_AT, MIC, opaque=True)


def frame_text(frame):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    draw_bubble(canvas)
    canvas.put(0, GROUND_Y, GROUND)
    draw_sound(canvas, frame)
    draw_zorvo(canvas, TIMELINE[frame])
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame_text(f) for f in range(FRAMES))})


if __name__ == "__main__":
    main()
