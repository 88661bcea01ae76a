#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place, seen from the side, over a ground that
slides back under him. The head and trunk are drawn by hand, as they keep their shape; the limbs
hang on a skeleton posed per frame, each a tapered rod of fixed thickness sampled several times
per cell, so a leg is as thick in one frame as in the next. A limb's sides take a line character
chosen by its direction there; the near limbs are solid and the far ones light, and the near leg
is outlined against the far one, so where the legs cross the near one reads whole and in front.
--check compares with the committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 40, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
G = ROW * (GROUND_ROW + 1)  # the ground runs along the bottom of its row
SPEED = 5  # columns the ground slides back per frame; a planted foot keeps pace
SAMPLES = (4, 8)  # per cell, across and down

THIGH, SHIN = 12.7, 12.2
UPPER_ARM, FOREARM = 10.0, 7.5
SLEEVE = 3.0  # of the upper arm
LEAN = 9.0  # degrees forward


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
# Frames 0-4 the foot is on the ground and slides back with it, the ball of the foot at these
# columns from the hip, rolling from the heel onto the toes. Then it swings through, posed by
# the thigh's and the shin's angles forward of straight down, and the foot's pitch (toes down):
# a jog's stride, whose shin never folds up level behind, so the foot stays under the knee,
# lifts and swings forward low over the ground, and lands heel first.
STANCE_BALL = [10.0, 5.0, 0.0, -5.0, -10.0]
FOOT_PITCH = [-12, 0, 4, 20, 40]
SWING = {5: (-25, -60, 45), 6: (-15, -60, 40), 7: (5, -70, 20), 8: (25, -65, 5),
         9: (40, -50, 0), 10: (45, -20, 0), 11: (38, 20, -10)}
SHOE = [(-2.2, 0.3), (-2.0, 2.0), (4.6, 2.0), (5.6, 1.3), (4.4, 0.1), (1.4, -0.9), (-1.2, -1.2)]
BALL = (4.0, 2.0)  # of the foot, from the ankle
# The hip joint, in the frames where the body rides high: it sinks a row as a foot takes the
# weight and rises again as it pushes off, twice a cycle.
HIP = (20.0, 30.0)
SINKS = (1, 2, 3)  # of each stride's six frames
# The legs sink half as far, under the seat of the shorts that hides the difference, so a
# stride shifts them less from frame to frame.
LEGS_SINK = 1.0


def sink(k):
    """Rows the body sinks in frame k."""
    return 1 if k % (FRAMES // 2) in SINKS else 0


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
    thigh, shin, pitch = SWING[j]
    knee = toward(hip, thigh, THIGH)
    return knee, toward(knee, shin, SHIN), pitch


# Shapes by their signed distance: negative inside.
class Rod:
    """A tapered rod from a (radius ra) to b (radius rb)."""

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


class Outline:
    """A closed polygon."""

    def __init__(self, points):
        self.points = points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))
        self.edges = list(zip(points, points[1:] + points[:1]))

    def distance(self, x, y):
        inside = False
        best = 1e9
        for (x0, y0), (x1, y1) in self.edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) / (y1 - y0) * (x1 - x0):
                inside = not inside
            dx, dy = x1 - x0, y1 - y0
            t = min(1.0, max(0.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1e-9)))
            best = min(best, math.hypot(x - x0 - t * dx, y - y0 - t * dy))
        return -best if inside else best


class Shape:
    """The union of rods and outlines."""

    def __init__(self, *pieces):
        self.pieces = pieces
        self.box = (min(p.box[0] for p in pieces), min(p.box[1] for p in pieces),
                    max(p.box[2] for p in pieces), max(p.box[3] for p in pieces))

    def distance(self, x, y):
        return min(p.distance(x, y) for p in self.pieces)

    def covers(self, x, y):
        b = self.box
        if not (b[0] <= x <= b[2] and b[1] <= y <= b[3]):
            return False
        return any(p.distance(x, y) <= 0 for p in self.pieces)


class Sprite:
    """A drawn picture: the cells within each line's first and last mark."""

    def __init__(self, lines, left, top):
        self.cells = {}
        for r, line in enumerate(lines):
            first, last = len(line) - len(line.lstrip()), len(line.rstrip())
            for c in range(first, last):
                self.cells[left + c, top + r] = line[c]
        self.box = (left, top * ROW, left + max(map(len, lines)), (top + len(lines)) * ROW)

    def covers(self, x, y):
        return (math.floor(x), math.floor(y / ROW)) in self.cells


def torso_point(hip, up, forward):
    r = math.radians(LEAN)
    return (hip[0] + forward * math.cos(r) + up * math.sin(r),
            hip[1] - up * math.cos(r) + forward * math.sin(r))


# The shoulder joint as (up, forward) from the hip joint.
SHOULDER = (12.0, 0.5)

# Drawn rather than sampled, as it keeps its shape in every frame: the head in profile, its
# eye, nose and ear on exact cells, the neck, the shirt with the round of the back and the
# chest ahead, and the seat of the shorts. The thighs' legs of the shorts turn with the thighs.
TRUNK = [
    "     _MMMMM_",
    "    MMMMMMMM@",
    "   MMMMMMM@.@)",
    "   MMMMMC@@@@@>",
    "    MMMM@@@@@/",
    "      M@@@@'",
    "     _.@@@-.",
    "   .'.......\\",
    "   /........)",
    "  |......../",
    "  |.......|",
    "  |......./",
    " |========|",
    " (========)",
    "  `======'",
]
TRUNK_AT = (15, 2)  # its top left, which puts the hip joint at the top of the shorts' middle row
FOREARM_HIGHEST = 135  # degrees from straight down: the hand rises to the chest, not the chin
FORESHORTEN = 0.4  # of a level forearm, which swings across the body as it passes level


def arm_angles(j):
    """The upper arm's angle and the forearm's, swinging against the leg of the same side:
    furthest back as that leg reaches forward to land. The elbow closes as the arm comes
    forward, so the hand rises to the chest in front and drops to the hip behind."""
    swing = -math.cos(2 * math.pi * j / FRAMES)  # -1 back, 1 forward
    upper = -12 + 40 * swing
    return upper, min(upper + 105 + 25 * swing, FOREARM_HIGHEST)


class Part:
    """A named piece of the body: a shape and the character that fills it (a sprite's own)."""

    def __init__(self, name, char, shape):
        self.name, self.char, self.shape = name, char, shape


def body(k):
    """The parts of frame k, front to back."""
    hip = (HIP[0], HIP[1] + LEGS_SINK * sink(k))
    near, far = k, (k + 6) % FRAMES
    shoulder = torso_point((HIP[0], HIP[1] + ROW * sink(k)), *SHOULDER)

    def arm(j, char, name):
        upper, lower = arm_angles(j)
        elbow = toward(shoulder, upper, UPPER_ARM)
        seen = 1 - FORESHORTEN * math.sin(math.radians(lower)) ** 2
        wrist = toward(elbow, lower, FOREARM * seen)
        fist = toward(wrist, lower, 1.0)
        # The arm shows from under the shirt's sleeve, which the torso's drawing holds; so it
        # stays apart from the neck.
        sleeve = toward(shoulder, upper, SLEEVE)
        return [Part(name, char, Shape(Rod(sleeve, elbow, 1.5, 1.3), Rod(elbow, wrist, 1.3, 1.2),
                                       Rod(wrist, fist, 1.5, 1.5)))]

    def leg(j, skin, shoe, shorts, name):
        knee, ankle, pitch = leg_joints(hip, j)
        thigh = math.degrees(math.atan2(knee[0] - hip[0], knee[1] - hip[1]))
        return [Part(name + "-shorts", shorts, Shape(Rod(hip, toward(hip, thigh, 4.5), 3.0, 2.8))),
                Part(name + "-shoe", shoe,
                     Shape(Outline([rotated(ankle, p, pitch) for p in SHOE]))),
                Part(name, skin, Shape(Rod(hip, knee, 2.3, 2.0), Rod(knee, ankle, 2.0, 1.4)))]

    # The near leg's '#' is a shade lighter than the skin's '@', so its stride lights less of
    # the screen at once.
    return hip, (
        arm(near, "@", "near-arm")
        + leg(near, "#", "M", "=", "near-leg")
        + [Part("trunk", None, Sprite(TRUNK, TRUNK_AT[0], TRUNK_AT[1] + sink(k)))]
        + leg(far, ":", "n", ":", "far-leg")
        + arm(far, ":", "far-arm"))


FAR = {"far-leg", "far-leg-shoe", "far-leg-shorts", "far-arm"}
NEAR_LEG = {"near-leg", "near-leg-shoe", "near-leg-shorts"}
# What a part keeps a blank edge against, among the parts behind it.
HALO = {"near-arm": {"near-leg", "near-leg-shoe"} | FAR}
# What a part is outlined against, besides the blank.
OUTLINE = {"near-leg": FAR, "near-leg-shoe": FAR, "near-leg-shorts": FAR}
# Parts drawn without outlines.
PLAIN = {"near-leg-shoe", "far-leg-shoe", "trunk"}


def stroke(shape, x, y):
    """The line character for a side of the shape through (x, y), by its direction there; a
    level edge keeps its fill, as an underscore would thin a limb seen side on to a line."""
    h = 0.3
    gx = shape.distance(x + h, y) - shape.distance(x - h, y)
    gy = shape.distance(x, y + h) - shape.distance(x, y - h)
    # the edge runs across the gradient; its angle from level (a '/' rises 63 degrees)
    angle = math.degrees(math.atan2(abs(gx), abs(gy)))
    if angle > 76:
        return "|"
    if angle > 24:
        return "/" if gx * gy > 0 else "\\"
    return None


def picture(parts):
    """Each cell takes a part, or stays blank; then the halos are cleared and the sides
    stroked."""
    sx, sy = SAMPLES
    n = len(parts)
    owner = {}
    for r in range(HEIGHT):
        for c in range(WIDTH):
            counts = [0] * (n + 1)
            for i in range(sx):
                for k in range(sy):
                    x, y = c + (i + 0.5) / sx, ROW * (r + (k + 0.5) / sy)
                    for index, part in enumerate(parts):
                        if part.shape.covers(x, y):
                            counts[index] += 1
                            break
                    else:
                        counts[n] += 1
            # Covered more than blank: the part that covers most of it, the front-most on a tie,
            # so a joint where two parts meet is not left open; but a near part that covers two
            # fifths of it keeps it from a far one, so its edge stays whole where they cross.
            if counts[n] * 2 <= sx * sy:
                most = max(range(n), key=lambda i: (counts[i], -i))
                front = next(i for i in range(n) if counts[i] * 5 >= sx * sy * 2 or i == most)
                keeps = parts[most].name in OUTLINE.get(parts[front].name, ())
                owner[c, r] = front if keeps else most

    def neighbours(c, r):
        return ((c - 1, r), (c + 1, r), (c, r - 1), (c, r + 1))

    cleared = [q for q, m in owner.items()
               if any(o < m and parts[m].name in HALO.get(parts[o].name, ())
                      for o in (owner.get(p, n) for p in neighbours(*q)))]
    for q in cleared:
        del owner[q]
    # A cell with no neighbour of its own part is a sliver of an edge, not a piece of the body.
    lonely = [(c, r) for (c, r), m in owner.items()
              if not any(owner.get((c + dc, r + dr)) == m
                         for dc in (-1, 0, 1) for dr in (-1, 0, 1) if dc or dr)]
    for q in lonely:
        del owner[q]
    cells = {q: parts[m].char or parts[m].shape.cells[q] for q, m in owner.items()}

    def outside(q, m):
        if not (0 <= q[0] < WIDTH and 0 <= q[1] < HEIGHT):
            return False
        o = owner.get(q, n)
        return o == n or (o > m and parts[o].name in OUTLINE.get(parts[m].name, ()))

    # Per row, a run of one part's cells takes a stroke at each end that faces the outside, if
    # the run is wide enough to keep fill between its strokes.
    for r in range(HEIGHT):
        c = 0
        while c < WIDTH:
            m = owner.get((c, r))
            if m is None:
                c += 1
                continue
            end = c
            while owner.get((end + 1, r)) == m:
                end += 1
            part = parts[m]
            if part.name not in PLAIN and end - c >= 2:
                for q, side in (((c, r), -1), ((end, r), 1)):
                    if outside((q[0] + side, r), m):
                        mark = stroke(part.shape, q[0] + 0.5, ROW * (r + 0.5))
                        if mark:
                            cells[q] = mark
            c = end + 1
    return ["".join(cells.get((c, r), " ") for c in range(WIDTH)) for r in range(HEIGHT)]


# Pebbles and tufts under the ground line: SPEED * FRAMES long, so the loop closes on it.
GROUND_MARKS = "  .            ,           '             .            `           "[:SPEED * FRAMES]


def frame(k):
    hip, parts = body(k)
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, GROUND_ROW, ["_" * WIDTH])
    shift = SPEED * k % len(GROUND_MARKS)
    canvas.put(0, GROUND_ROW + 1, [(GROUND_MARKS * 2)[shift:shift + WIDTH]])
    canvas.put(0, 0, picture(parts))
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
