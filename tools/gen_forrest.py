#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place, seen from the side, over a ground that
slides back under him. A skeleton posed per frame carries the body's shapes; they are sampled
finely in every character cell, and a cell mostly covered takes the texture of the part in front
there. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 38, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
G = ROW * (GROUND_ROW + 1)  # the ground runs along the bottom of its row
SPEED = 4  # columns the ground slides back per frame; a foot on it keeps pace
SAMPLES_X, SAMPLES_Y = 4, 8  # per cell, so samples are square
FILLED = 0.40  # the part of a cell a shape must cover to show there

NEAR = {"skin": "@", "shirt": "x", "shorts": "=", "shoe": "M"}
FAR = {**dict.fromkeys(NEAR, "+"), "shoe": "m"}  # lighter, so the far arm and leg read as behind
HALO = 0.8  # blank kept around the near leg where it crosses the other one

THIGH, SHIN = 12.5, 12.0
UPPER_ARM, FOREARM = 9.0, 7.5
HIP_X = 19.0
LEAN = 10.0  # degrees forward


class Capsule:
    """A limb from a to b, radius ra at a narrowing to rb at b."""

    def __init__(self, a, b, ra, rb=None):
        self.a, self.b, self.ra = a, b, ra
        self.rb = ra if rb is None else rb

    def grown(self, d):
        return Capsule(self.a, self.b, self.ra + d, self.rb + d)

    def box(self):
        r = max(self.ra, self.rb)
        return (min(self.a[0], self.b[0]) - r, min(self.a[1], self.b[1]) - r,
                max(self.a[0], self.b[0]) + r, max(self.a[1], self.b[1]) + r)

    def inside(self, x, y):
        (ax, ay), (bx, by) = self.a, self.b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1.0
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) < self.ra + (self.rb - self.ra) * t


class Polygon:
    def __init__(self, points):
        self.points = points

    def grown(self, d):
        return self  # only the shoe is a polygon among the near leg's parts; it needs no halo

    def box(self):
        xs, ys = [p[0] for p in self.points], [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def inside(self, x, y):
        result = False
        for (x0, y0), (x1, y1) in zip(self.points, self.points[1:] + self.points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) / (y1 - y0) * (x1 - x0):
                result = not result
        return result


def toward(p, degrees, length):
    """The point length away from p; 0 degrees points down, 90 forward (to the right)."""
    r = math.radians(degrees)
    return (p[0] + length * math.sin(r), p[1] + length * math.cos(r))


def angle_of(p, q):
    """The direction from p to q, in the degrees toward() takes."""
    return math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))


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
# from the hip. Then it swings through: the ankle's column from the hip and height above the
# ground. Seen against the ground it only ever moves forward, fastest under the body.
STANCE_BALL = [10.0, 6.0, 2.0, -2.0, -6.0]
SWING = {5: (-11.0, 9.5), 6: (-12.0, 13.5), 7: (-9.0, 15.5), 8: (-3.5, 15.0), 9: (2.5, 12.5),
         10: (7.5, 8.5), 11: (8.5, 5.5)}
# On the ground the foot's pitch (toes down from level) is its own; in the air it follows the
# shin, the toes pointed away from it by these degrees.
FOOT_PITCH = [-10, 0, 0, 18, 45]
TOES_POINTED = {5: 30, 6: 20, 7: 15, 8: 10, 9: 0, 10: -5, 11: -5}
SHOE = [(-2.3, 0.6), (-2.1, 2.5), (4.6, 2.5), (5.9, 1.6), (4.0, 0.2), (1.2, -0.8), (-1.6, -0.8)]
BALL = (4.0, 2.5)  # of the foot, from the ankle
# The hip's height by step phase: a row higher in flight than while a foot bears the body.
# Whole rows keep the body drawn alike in every frame.
HIP_HEIGHT = [26.0, 26.0, 26.0, 26.0, 28.0, 28.0]


def leg_joints(hip, j):
    if j < len(STANCE_BALL):
        pitch = FOOT_PITCH[j]
        # the shoe's lowest point on the ground, its ball on the column the ground has carried
        # it to
        shoe = [rotated((0.0, 0.0), p, pitch) for p in SHOE]
        ball = rotated((0.0, 0.0), BALL, pitch)
        ankle = (hip[0] + STANCE_BALL[j] - ball[0], G - max(y for _, y in shoe))
        return knee_of(hip, ankle), ankle, pitch
    forward, height = SWING[j]
    ankle = (hip[0] + forward, G - height)
    knee = knee_of(hip, ankle)
    return knee, ankle, TOES_POINTED[j] - angle_of(knee, ankle)


def leg(hip, j, tex):
    knee, ankle, pitch = leg_joints(hip, j)
    return [
        (tex["skin"], Capsule(hip, knee, 2.9, 2.2)),
        (tex["skin"], Capsule(knee, ankle, 2.1, 1.6)),
        (tex["shorts"], Capsule(hip, toward(hip, angle_of(hip, knee), 2.5), 3.3, 3.1)),
        (tex["shoe"], Polygon([rotated(ankle, p, pitch) for p in SHOE])),
    ]


def arm(shoulder, j, tex):
    """Swings against the leg of its side: forward as that leg pushes off behind."""
    swing = math.cos(2 * math.pi * (j - 4) / FRAMES)
    upper = 10 + 45 * swing
    lower = upper + 90 + 18 * swing  # the elbow closes as the arm comes forward
    elbow = toward(shoulder, upper, UPPER_ARM)
    fist = toward(elbow, lower, FOREARM + 0.8)
    return [
        (tex["skin"], Capsule(shoulder, elbow, 2.1, 1.5)),
        (tex["skin"], Capsule(elbow, toward(elbow, lower, FOREARM), 1.5)),
        (tex["skin"], Capsule(fist, fist, 1.8)),
    ]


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


def runner(k):
    """The body's layers, back to front: (halo, [(texture, shape)])."""
    hip = (HIP_X, G - HIP_HEIGHT[k % 6])
    shoulder = torso_point(hip, 14.0, -1.0)
    neck = torso_point(hip, 15.0, 1.2)
    near, far = k, (k + 6) % FRAMES
    torso = [(NEAR["skin"], Capsule(neck, toward(neck, 165, 3.0), 1.6)),
             (NEAR["shirt"], Polygon([torso_point(hip, u, f) for u, f in SHIRT])),
             (NEAR["shorts"], Polygon([torso_point(hip, u, f) for u, f in SHORTS]))]
    layers = [(0, arm(shoulder, far, FAR)), (0, leg(hip, far, FAR)), (0, torso),
              (HALO, leg(hip, near, NEAR)), (0, arm(shoulder, near, NEAR))]
    return layers, neck


def sample(layers):
    """The texture in front at each sample point. A halo only cuts into the far limbs."""
    front = {}
    for halo, parts in layers:
        shapes = [(None, shape.grown(halo)) for _, shape in parts] if halo else []
        for texture, shape in shapes + parts:
            x0, y0, x1, y1 = shape.box()
            for sy in range(max(0, math.floor(y0 * SAMPLES_Y / ROW)),
                            min(HEIGHT * SAMPLES_Y, math.ceil(y1 * SAMPLES_Y / ROW) + 1)):
                for sx in range(max(0, math.floor(x0 * SAMPLES_X)),
                                min(WIDTH * SAMPLES_X, math.ceil(x1 * SAMPLES_X) + 1)):
                    if shape.inside((sx + 0.5) / SAMPLES_X, (sy + 0.5) * ROW / SAMPLES_Y):
                        if texture or front.get((sx, sy)) in FAR.values():
                            front[sx, sy] = texture
    return front


def cell(front, c, r):
    counts = {}
    for sy in range(r * SAMPLES_Y, (r + 1) * SAMPLES_Y):
        for sx in range(c * SAMPLES_X, (c + 1) * SAMPLES_X):
            texture = front.get((sx, sy))
            if texture:
                counts[texture] = counts.get(texture, 0) + 1
    if sum(counts.values()) < FILLED * SAMPLES_X * SAMPLES_Y:
        return " "
    return max(counts, key=counts.get)


# Pebbles and tufts under the ground line: SPEED * FRAMES long, so the loop closes on it.
GROUND_MARKS = "  .      ,    '     .        -   .      .   `   "


def frame(k):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, GROUND_ROW, ["_" * WIDTH])
    shift = SPEED * k % len(GROUND_MARKS)
    canvas.put(0, GROUND_ROW + 1, [(GROUND_MARKS * 2)[shift:shift + WIDTH]])
    layers, neck = runner(k)
    front = sample(layers)
    canvas.put(0, 0, ["".join(cell(front, c, r) for c in range(WIDTH)) for r in range(HEIGHT)])
    canvas.put(math.floor(neck[0]) + HEAD_AT[0], math.floor(neck[1] / ROW) + HEAD_AT[1], HEAD,
               opaque=True)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
