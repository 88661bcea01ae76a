#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place, seen from the side, over a ground that
slides back under him. The head, the shirt, the shorts' seat and the shoes are drawn by hand,
as they keep their shape; the limbs hang on a skeleton posed per frame, each a rod of fixed
thickness. A leg is drawn as its outline, one line character a row (or a column, where it
lies low) following its direction, so it reads as equally thick at any angle; the near leg is
hollow and the far one shaded, so where they cross the near one reads whole and in front. The
arms, thin, are drawn solid. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 40, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
G = ROW * (GROUND_ROW + 1)  # the ground runs along the bottom of its row
SPEED = 5  # columns the ground slides back per frame; a planted foot keeps pace

THIGH, SHIN = 12.6, 12.4
UPPER_ARM, FOREARM = 6.8, 5.6
LEG_RADIUS = (2.2, 1.7, 1.3)  # at the hip, the knee and the ankle
SHIN_TUCK = 1.2  # how far short of the ankle the shin's rod ends
ARM_RADIUS = (1.1, 1.0, 1.2)  # at the shoulder, the elbow and the fist


def toward(p, degrees, length):
    """The point length away from p; 0 degrees points down, 90 forward (to the right)."""
    r = math.radians(degrees)
    return (p[0] + length * math.sin(r), p[1] + length * math.cos(r))


def knee_of(hip, ankle):
    """Two-bone reach from hip to ankle with the knee bending forward."""
    dx, dy = ankle[0] - hip[0], ankle[1] - hip[1]
    d = min(math.hypot(dx, dy), THIGH + SHIN - 1e-6)
    bend = math.acos((THIGH * THIGH + d * d - SHIN * SHIN) / (2 * THIGH * d))
    base = math.atan2(dy, dx)
    return (hip[0] + THIGH * math.cos(base - bend), hip[1] + THIGH * math.sin(base - bend))


# One leg through the cycle from its foot strike, j = 0..11; the other leg is six frames on.
# Frames 0-4 the foot is on the ground and slides back with it, its ankle at these columns
# from the hip, the heel landing, the sole flat, then the heel rising. Then it swings through,
# posed by the thigh's and the shin's angles forward of straight down: the heel lifts behind no
# higher than the knee, the knee drives forward and the shin reaches out to land.
STANCE_ANKLE = [7.0, 2.0, -3.0, -8.0, -13.0]
STANCE_SHOE = ["heel", "flat", "flat", "heel-up", "toe"]
SWING = {5: (-20, -45), 6: (-5, -55), 7: (10, -60), 8: (24, -50), 9: (34, -25), 10: (40, 20),
         11: (32, 32)}
SWING_SHOE = {5: "toe", 6: "hanging", 7: "hanging", 8: "lifting", 9: "heel-up", 10: "flat",
              11: "heel"}
# The hip joint; the legs bend under it, so a planted knee gives as the foot takes the weight.
HIP = (19.0, 30.0)
# The body above the legs sinks a row as a foot takes the weight and rises again as it pushes
# off, twice a cycle; the seat of the shorts hides the hip joint either way.
SINKS = (1, 2, 3)  # of each stride's six frames


def sink(k):
    """Rows the body sinks in frame k."""
    return 1 if k % (FRAMES // 2) in SINKS else 0


# Shoes drawn by hand, one for each way a foot can tip, two rows each with the ankle over the
# second column of the top one: as they never change size, a shoe looks the same from frame
# to frame.
SHOES = {
    "heel": ["  _ _.-.", " (____.'"],
    "flat": [" |  `-.", " '----'"],
    "heel-up": [" \\ `-.", "  `---'"],
    "toe": [" \\ `.", "  `._)"],
    "hanging": [" \\ \\", "  \\_)"],
    "lifting": [" \\ `.", "  `--'"],
}
ANKLE_IN_SHOE = 1  # its column in the drawing


def leg_joints(hip, j):
    """The knee, the ankle and the shoe of a leg at step j."""
    if j < len(STANCE_ANKLE):
        shoe = STANCE_SHOE[j]
        ankle = (hip[0] + STANCE_ANKLE[j], G - ROW * (len(SHOES[shoe]) - 0.5))
        return knee_of(hip, ankle), ankle, shoe
    thigh, shin = SWING[j]
    knee = toward(hip, thigh, THIGH)
    return knee, toward(knee, shin, SHIN), SWING_SHOE[j]


class Rod:
    """A tapered rod from a (radius ra) to b (radius rb), by its signed distance."""

    def __init__(self, a, b, ra, rb):
        self.a, self.ra, self.rb = a, ra, rb
        self.dx, self.dy = b[0] - a[0], b[1] - a[1]
        self.len2 = self.dx * self.dx + self.dy * self.dy or 1e-9
        r = max(ra, rb)
        self.box = (min(a[0], b[0]) - r, min(a[1], b[1]) - r, max(a[0], b[0]) + r,
                    max(a[1], b[1]) + r)

    def distance(self, x, y):
        t = ((x - self.a[0]) * self.dx + (y - self.a[1]) * self.dy) / self.len2
        t = min(1.0, max(0.0, t))
        ex, ey = x - self.a[0] - t * self.dx, y - self.a[1] - t * self.dy
        return math.sqrt(ex * ex + ey * ey) - (self.ra + (self.rb - self.ra) * t)


class Limb:
    """Rods joined end to end."""

    def __init__(self, points, radii):
        self.rods = [Rod(a, b, ra, rb)
                     for a, b, ra, rb in zip(points, points[1:], radii, radii[1:])]
        self.box = (min(r.box[0] for r in self.rods), min(r.box[1] for r in self.rods),
                    max(r.box[2] for r in self.rods), max(r.box[3] for r in self.rods))

    def distance(self, x, y):
        return min(r.distance(x, y) for r in self.rods)


class Sprite:
    """A drawn picture: the cells within each line's first and last mark."""

    def __init__(self, lines, left, top):
        self.cells = {}
        for r, line in enumerate(lines):
            first, last = len(line) - len(line.lstrip()), len(line.rstrip())
            for c in range(first, last):
                self.cells[left + c, top + r] = line[c]


# The head in profile, hair behind and an eye, a nose and a mouth ahead; the neck, the shirt,
# and the seat of the shorts, which hides the hip joint whether the body rides high or low.
TRUNK = [
    "      .---.",
    "    .'#####`.",
    "   /######  \\",
    "  |####(  o  >",
    "   \\###   ._/",
    "    `#.   /",
    "      |  |",
    "    .'    `.",
    "   /        \\",
    "   |        |",
    "   |       /",
    "   |      |",
    "  |       |",
]
SEAT = [
    "  |=======|",
    "  |=======|",
    "   \\=====/",
]
TRUNK_AT = (13, 0)  # its top left when the body rides high
# The shoulder joint as (column, row) of the drawing.
SHOULDER = (19.0, 7.3)
# The far shoulder sits a little ahead of the near one, as the chest turns with the stride.
FAR_SHOULDER_AHEAD = 1.5
FOREARM_HIGHEST = 125  # degrees from straight down: the hand rises to the chest, not the chin


def arm_angles(j):
    """The upper arm's angle and the forearm's, swinging against the leg of the same side:
    furthest back as that leg reaches forward to land. The elbow stays bent near a right
    angle, closing as the arm comes forward, so the hand rises to the chest in front and stays
    clear of the shorts; it closes more on the way forward than on the way back, so the two
    hands part as the arms pass."""
    phase = 2 * math.pi * j / FRAMES
    swing = -math.cos(phase)  # -1 back, 1 forward
    upper = -7.5 + 40 * swing
    coming = math.sin(phase)  # 1 as the arm comes forward fastest, -1 going back
    closing = 20 if coming > 0 else 5
    return upper, min(upper + 108 + 15 * swing + closing * coming, FOREARM_HIGHEST)


class Part:
    """A piece of the body: its shape, and the character that fills its outline; a drawing
    keeps its own characters."""

    def __init__(self, name, shape, fill=" "):
        self.name, self.shape, self.fill = name, shape, fill


NEAR, FAR = " ", ":"  # the near legs are hollow, the far ones shaded
NEAR_ARM = "@"


def body(k):
    """The parts of frame k, front to back."""
    shoulder = (SHOULDER[0], ROW * (SHOULDER[1] + sink(k)))

    def arm(j, skin, name, ahead=0.0):
        upper, lower = arm_angles(j)
        root = (shoulder[0] + ahead, shoulder[1])
        elbow = toward(root, upper, UPPER_ARM)
        wrist = toward(elbow, lower, FOREARM)
        return [Part(name, Limb([root, elbow, wrist], ARM_RADIUS), skin)]

    def leg(j, skin, name):
        knee, ankle, shoe = leg_joints(HIP, j)
        lines = SHOES[shoe]
        left, top = round(ankle[0] - ANKLE_IN_SHOE - 0.5), math.floor(ankle[1] / ROW)
        # the shin stops short of the ankle, so its round end stays inside the shoe
        back = math.hypot(knee[0] - ankle[0], knee[1] - ankle[1])
        end = (ankle[0] + (knee[0] - ankle[0]) * SHIN_TUCK / back,
               ankle[1] + (knee[1] - ankle[1]) * SHIN_TUCK / back)
        return [Part(name + "-shoe", Sprite(lines, left, top), skin),
                Part(name, Limb([HIP, knee, end], LEG_RADIUS), skin)]

    top = TRUNK_AT[1] + sink(k)
    trunk = Part("trunk", Sprite(TRUNK, TRUNK_AT[0], top), None)
    seat = Part("seat", Sprite(SEAT, TRUNK_AT[0], top + len(TRUNK)), None)
    near, far = k, (k + 6) % FRAMES
    near_leg, far_leg = leg(near, NEAR, "near-leg"), leg(far, FAR, "far-leg")
    # The legs hang behind the shirt and the seat, which hide the tops of the thighs.
    return (arm(near, NEAR_ARM, "near-arm") + [seat, trunk] + near_leg + far_leg
            + arm(far, FAR, "far-arm", FAR_SHOULDER_AHEAD))


STEP = 0.25  # units between the samples that look for a limb's sides
STEEPEST_LEVEL = math.tan(math.radians(65))  # a side nearer level than 25 degrees runs by columns
JOINED_STEP = 2.0  # columns a side moves on in a row before underscores join it


def slope_char(gx, gy):
    """A steep side's character from the outward normal (gx, gy) of the shape there."""
    angle = math.degrees(math.atan2(abs(gx), abs(gy)))  # of the side from level
    if angle > 74:
        return "|"
    return "/" if gx * gy > 0 else "\\"


def level_char(depth):
    """A shallow side's character by how far down its cell the side runs, 0 top to 1 bottom."""
    return "_" if depth > 0.5 else "-"


def normal(shape, x, y):
    h = 0.3
    return (shape.distance(x + h, y) - shape.distance(x - h, y),
            shape.distance(x, y + h) - shape.distance(x, y - h))


def crossings(shape, r):
    """Where the shape's sides cross the middle of row r, with the sides' outward normals."""
    x0, _, x1, _ = shape.box
    y = ROW * (r + 0.5)
    xs = [x0 - 1 + i * STEP for i in range(int((x1 - x0 + 2) / STEP) + 1)]
    ds = [shape.distance(x, y) for x in xs]
    found = []
    for (xa, da), (xb, db) in zip(zip(xs, ds), zip(xs[1:], ds[1:])):
        if (da <= 0) != (db <= 0):
            x = xa + (xb - xa) * da / (da - db)
            found.append((x, *normal(shape, x, y)))
    return found


def sides(shape):
    """The cells a limb's outline runs through and their characters: a steep side once a row,
    where it crosses the row's middle, and a shallow one once a column, so a side is one line
    of characters at any angle. Where a steep side moves on more than a column from one row to
    the next, underscores join its characters."""
    x0, y0, x1, y1 = shape.box
    marks, joins = {}, {}
    rows = range(max(0, math.floor(y0 / ROW)), min(HEIGHT, math.ceil(y1 / ROW) + 1))
    steep = {r: [(x, gx, gy) for x, gx, gy in crossings(shape, r)
                 if abs(gy) <= abs(gx) * STEEPEST_LEVEL] for r in rows}
    for r in rows:
        for x, gx, gy in steep[r]:
            marks[math.floor(x), r] = slope_char(gx, gy)
            x_up = x + ROW * gy / gx  # where this side would cross the row above
            above = [xa for xa, ga, ha in steep.get(r - 1, [])
                     if abs(xa - x_up) < 1.0 and ga * gx + ha * gy > 0.95 * math.hypot(ga, ha)
                     * math.hypot(gx, gy)]
            if above and abs(above[0] - x) >= JOINED_STEP:
                ends = sorted((math.floor(x), math.floor(above[0])))
                for c in range(ends[0] + 1, ends[1]):
                    joins[c, r - 1] = "_"
    for c in range(max(0, math.floor(x0) - 1), min(WIDTH, math.ceil(x1) + 1)):
        x = c + 0.5
        ys = [y0 - 1 + i * STEP for i in range(int((y1 - y0 + 2) / STEP) + 1)]
        ds = [shape.distance(x, y) for y in ys]
        for (ya, da), (yb, db) in zip(zip(ys, ds), zip(ys[1:], ds[1:])):
            if (da <= 0) != (db <= 0):
                y = ya + (yb - ya) * da / (da - db)
                gx, gy = normal(shape, x, y)
                if abs(gy) > abs(gx) * STEEPEST_LEVEL:
                    r = math.floor(y / ROW)
                    if 0 <= r < HEIGHT:
                        marks[c, r] = level_char(y / ROW - r)
    return {**joins, **marks}


def inside(shape):
    """The cells whose middle the shape covers."""
    if isinstance(shape, Sprite):
        return set(shape.cells)
    x0, y0, x1, y1 = shape.box
    return {(c, r) for r in range(max(0, math.floor(y0 / ROW)), min(HEIGHT, math.ceil(y1 / ROW)))
            for c in range(max(0, math.floor(x0)), min(WIDTH, math.ceil(x1)))
            if shape.distance(c + 0.5, ROW * (r + 0.5)) < 0}


# The arms are thin enough to draw solid.
SOLID = {"near-arm", "far-arm"}


def picture(parts):
    """The parts painted back to front: each hides what is behind it, a drawing with its own
    characters and a limb with its fill and then its outline. Where the far arm comes out from
    behind the shirt, it crosses the shirt's outline, so it stays joined to the body."""
    cells, owner = {}, {}
    for part in reversed(parts):
        if isinstance(part.shape, Sprite):
            drawn = part.shape.cells
            for q, char in drawn.items():
                if char != " " and owner.get(q) == "far-arm" and any(
                        owner.get(n) == "far-arm" and n not in drawn
                        for n in ((q[0] - 1, q[1]), (q[0] + 1, q[1]))):
                    continue
                cells[q] = part.fill if char == " " and part.fill else char
                owner[q] = part.name
            continue
        outline = {} if part.name in SOLID else sides(part.shape)
        for q in inside(part.shape) | set(outline):
            cells[q] = outline.get(q, part.fill)
            owner[q] = part.name
    return ["".join(cells.get((c, r), " ") for c in range(WIDTH)) for r in range(HEIGHT)]


# Pebbles and tufts under the ground line: SPEED * FRAMES long, so the loop closes on it.
GROUND_MARKS = "  .            ,           '             .            `           "[:SPEED * FRAMES]


def frame(k):
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, GROUND_ROW, ["_" * WIDTH])
    shift = SPEED * k % len(GROUND_MARKS)
    canvas.put(0, GROUND_ROW + 1, [(GROUND_MARKS * 2)[shift:shift + WIDTH]])
    canvas.put(0, 0, picture(body(k)))
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
