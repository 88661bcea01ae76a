#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place, seen from the side, over a ground that
slides back under him. A skeleton posed per frame carries the body: the torso is a filled
outline, and every limb is drawn with a pen of a fixed number of cells across it, so a leg is
as thick in one frame as in the next and stays joined at the knee. --check compares with the
committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 38, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
G = ROW * (GROUND_ROW + 1)  # the ground runs along the bottom of its row
SPEED = 3  # columns the ground slides back per frame; a foot on it keeps pace

# Textures, back to front. The far limbs are lighter so they read as behind; the near arm has
# a character of its own so it stands out from the shirt and the near leg it swings across.
FAR = {"limb": "+", "shoe": "m"}
NEAR = {"skin": "@", "shirt": "x", "shorts": "=", "shoe": "M", "arm": "#"}

THIGH, SHIN = 12.0, 11.5
UPPER_ARM, FOREARM = 8.0, 6.0
# Pens: columns across a limb that runs up and down, rows across one that runs level.
THIGH_PEN, SHIN_PEN, ARM_PEN = (4, 2), (3, 2), (2, 1)
HIP_X = 19.0
LEAN = 8.0  # degrees forward


def toward(p, degrees, length):
    """The point length away from p; 0 degrees points down, 90 forward (to the right)."""
    r = math.radians(degrees)
    return (p[0] + length * math.sin(r), p[1] + length * math.cos(r))


def rotated(origin, offset, degrees):
    """origin + offset turned by degrees, clockwise on the screen (toes down for a foot)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (origin[0] + offset[0] * c - offset[1] * s, origin[1] + offset[0] * s + offset[1] * c)


def knee_of(hip, ankle):
    """Two-bone reach from hip to ankle with the knee bending forward."""
    dx, dy = ankle[0] - hip[0], ankle[1] - hip[1]
    d = min(math.hypot(dx, dy), THIGH + SHIN - 1e-6)
    bend = math.acos((THIGH * THIGH + d * d - SHIN * SHIN) / (2 * THIGH * d))
    base = math.atan2(dy, dx)
    return (hip[0] + THIGH * math.cos(base - bend), hip[1] + THIGH * math.sin(base - bend))


# One leg through the cycle from its foot strike, j = 0..11; the other leg is six frames on.
# Frames 0-4 the foot is on the ground and slides back with it, its ball at these columns
# from the hip. Then it swings through, posed by the thigh's angle forward of straight down
# and how far the knee folds the shin back from it. Against the ground the foot only ever
# moves forward, fastest under the body; a jog, so the shin tips back at most 60 degrees and
# the leg stays an open L rather than folding shut or kicking up level.
STANCE_BALL = [8.0, 5.0, 2.0, -1.0, -4.0]
SWING = {5: (-5, 39), 6: (0, 60), 7: (12, 72), 8: (24, 74), 9: (32, 62), 10: (36, 40),
         11: (26, 22)}
# On the ground the foot's pitch (toes down from level) is its own; in the air it follows the
# shin, the toes pointed away from square to it by these degrees.
FOOT_PITCH = [-10, 0, 0, 14, 36]
TOES_POINTED = {5: -9, 6: -15, 7: -20, 8: -20, 9: -15, 10: -4, 11: -12}
SHOE = [(-2.2, 0.6), (-2.0, 2.5), (4.4, 2.5), (5.6, 1.6), (3.8, 0.0), (1.0, -1.0), (-1.6, -1.0)]
BALL = (4.0, 2.5)  # of the foot, from the ankle
# The hip's height by step phase: a row higher in flight than while a foot bears the body.
# Whole rows keep the body drawn alike in every frame.
HIP_HEIGHT = [25.0, 25.0, 25.0, 25.0, 27.0, 27.0]


def leg_joints(hip, j):
    """The knee, the ankle and the foot's pitch of a leg at step j."""
    if j < len(STANCE_BALL):
        pitch = FOOT_PITCH[j]
        # the shoe's lowest point on the ground, its ball on the column the ground has carried
        # it to
        shoe = [rotated((0.0, 0.0), p, pitch) for p in SHOE]
        ball = rotated((0.0, 0.0), BALL, pitch)
        ankle = (hip[0] + STANCE_BALL[j] - ball[0], G - max(y for _, y in shoe))
        return knee_of(hip, ankle), ankle, pitch
    thigh, fold = SWING[j]
    knee = toward(hip, thigh, THIGH)
    ankle = toward(knee, thigh - fold, SHIN)
    return knee, ankle, TOES_POINTED[j] - (thigh - fold)


class Picture:
    """Cells drawn back to front."""

    def __init__(self):
        self.cells = {}

    def put(self, c, r, char):
        if 0 <= c < WIDTH and 0 <= r < HEIGHT:
            self.cells[c, r] = char

    def limb(self, a, b, pen, char, halo=""):
        """A straight limb from a to b, `pen` cells across it: columns while it runs more up and
        down than level, else rows. The cells of the characters in `halo` just beside it are
        cleared, so it keeps a blank edge where it crosses them."""
        columns, rows = pen
        (ax, ay), (bx, by) = a, b
        cells = []
        if abs(bx - ax) <= abs(by - ay):  # steeper than two columns a row
            if ay > by:
                (ax, ay), (bx, by) = (bx, by), (ax, ay)
            for r in range(math.floor(ay / ROW), math.floor(by / ROW) + 1):
                y = min(max((r + 0.5) * ROW, ay), by)
                x = ax + (bx - ax) * (y - ay) / (by - ay) if by > ay else ax
                first = round(x - columns / 2)
                cells += [(c, r) for c in range(first, first + columns)]
        else:
            if ax > bx:
                (ax, ay), (bx, by) = (bx, by), (ax, ay)
            for c in range(math.floor(ax), math.floor(bx) + 1):
                x = min(max(c + 0.5, ax), bx)
                y = ay + (by - ay) * (x - ax) / (bx - ax)
                first = round(y / ROW - rows / 2)
                cells += [(c, r) for r in range(first, first + rows)]
        mine = set(cells)
        for c, r in cells:
            for side in ((c - 1, r), (c + 1, r)):
                if side not in mine and self.cells.get(side, " ") in halo:
                    del self.cells[side]
        for c, r in cells:
            self.put(c, r, char)

    def polygon(self, points, char):
        """Fills the cells whose centres lie inside the outline."""
        for r in range(HEIGHT):
            y = (r + 0.5) * ROW
            for c in range(WIDTH):
                x = c + 0.5
                inside = False
                for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                    if (y0 > y) != (y1 > y) and x < x0 + (y - y0) / (y1 - y0) * (x1 - x0):
                        inside = not inside
                if inside:
                    self.put(c, r, char)

    def lines(self):
        return ["".join(self.cells.get((c, r), " ") for c in range(WIDTH))
                for r in range(HEIGHT)]


def draw_leg(picture, hip, j, near):
    """A leg, its shoe drawn first so the shin runs on into it."""
    knee, ankle, pitch = leg_joints(hip, j)
    tex = NEAR if near else FAR
    picture.polygon([rotated(ankle, p, pitch) for p in SHOE], tex["shoe"])
    skin = NEAR["skin"] if near else FAR["limb"]
    picture.limb(knee, ankle, SHIN_PEN, skin)
    picture.limb(hip, knee, THIGH_PEN, skin)
    if near:
        # The shorts over the top of the thigh.
        thigh = math.degrees(math.atan2(knee[0] - hip[0], knee[1] - hip[1]))
        picture.limb(hip, toward(hip, thigh, 4.0), (5, 2), NEAR["shorts"])


def draw_arm(picture, shoulder, j, near):
    """Swings against the leg of its side: forward as that leg pushes off behind. The near arm
    keeps a blank edge against the shirt and the far limbs, so it reads as in front."""
    swing = math.cos(2 * math.pi * (j - 4) / FRAMES)
    upper = 8 + 42 * swing
    lower = upper + 95 + 15 * swing  # the elbow closes as the arm comes forward
    elbow = toward(shoulder, upper, UPPER_ARM)
    wrist = toward(elbow, lower, FOREARM)
    char = NEAR["arm"] if near else FAR["limb"]
    halo = "".join(FAR.values()) + NEAR["shirt"] + NEAR["shorts"] if near else ""
    picture.limb(shoulder, elbow, ARM_PEN, char, halo)
    picture.limb(elbow, wrist, ARM_PEN, char, halo)
    picture.limb(wrist, toward(wrist, lower + 20, 1.0), (3, 1), char, halo)  # the fist


def torso_point(hip, up, forward):
    r = math.radians(LEAN)
    return (hip[0] + forward * math.cos(r) + up * math.sin(r),
            hip[1] - up * math.cos(r) + forward * math.sin(r))


# The torso's outlines as (up, forward) from the hip joint.
SHIRT = [(4.0, 4.6), (9.0, 5.0), (12.0, 5.6), (14.5, 5.0), (15.8, 2.5), (16.2, -0.5),
         (15.8, -3.5), (14.5, -5.2), (11.5, -5.4), (8.0, -4.6), (4.0, -4.6)]
SHORTS = [(-1.5, 4.2), (4.5, 4.4), (4.5, -4.6), (1.5, -5.4), (-2.0, -4.4)]

# Drawn rather than sampled: a face in profile needs its nose and ear on exact cells.
HEAD = [
    "   _MMMM_",
    "  MMMMMMM@",
    " MMMMMM@.@)",
    " MMMC@@@@@@>",
    "  MM@@@@@@/",
]
HEAD_AT = (-6, -6)  # the head's top left, in cells from the neck


# Pebbles and tufts under the ground line: SPEED * FRAMES long, so the loop closes on it.
GROUND_MARKS = "  .      ,    '     .     -   .   ` "


def frame(k):
    hip = (HIP_X, G - HIP_HEIGHT[k % 6])
    shoulder = torso_point(hip, 14.0, -0.5)
    neck = torso_point(hip, 15.0, 1.2)
    near, far = k, (k + 6) % FRAMES
    picture = Picture()
    draw_arm(picture, shoulder, far, False)
    draw_leg(picture, hip, far, False)
    picture.limb(neck, toward(neck, 165, 3.0), (3, 2), NEAR["skin"])
    picture.polygon([torso_point(hip, u, f) for u, f in SHIRT], NEAR["shirt"])
    picture.polygon([torso_point(hip, u, f) for u, f in SHORTS], NEAR["shorts"])
    draw_leg(picture, hip, near, True)
    draw_arm(picture, shoulder, near, True)

    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, GROUND_ROW, ["_" * WIDTH])
    shift = SPEED * k % len(GROUND_MARKS)
    canvas.put(0, GROUND_ROW + 1, [(GROUND_MARKS * 2)[shift:shift + WIDTH]])
    canvas.put(0, 0, picture.lines())
    canvas.put(math.floor(neck[0]) + HEAD_AT[0], math.floor(neck[1] / ROW) + HEAD_AT[1], HEAD,
               opaque=True)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
