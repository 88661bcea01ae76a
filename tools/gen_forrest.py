#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place, seen from the side, over a ground that
slides back under him. The head and trunk are drawn by hand, as they keep their shape, and ride
a row lower while a foot is on the ground than in the flight; the shoes are drawn by hand at two slopes. The limbs hang on a skeleton posed per
frame: each bone is a stroke the same number of cells across on every row it crosses, or just
more where it slopes so the rows join (or down every column, when it lies nearer level than
upright), so a limb keeps its thickness and bends
only at its joints. Its sides take a line character chosen by their direction; the near limbs
are solid and the far ones light, with a blank edge between a near limb and what is behind it,
so where they cross the near one reads whole. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 38, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
SPEED = 5  # columns the ground slides back per frame; a planted foot keeps pace

THIGH, SHIN = 11.8, 11.2
UPPER_ARM, FOREARM = 8.5, 7.0
SLEEVE = 2.5  # of the upper arm, inside the shirt
# How thick each bone is drawn, in units: a column across, half a row down.
THIGH_W, SHIN_W, ARM_W = 4.0, 3.0, 2.4
FIST = 3.2
LEAN = 9.0  # degrees forward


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


# The shoes, by slope, their ankle at the "A": flat on the ground or just above it, and tipped
# toes down as the heel lifts and the leg swings back.
SHOES = {
    "flat": ["MAM", "MMMMMMM"],
    "tipped": ["MAM", " MMMMM", "    MM"],
}
SHOE_ANKLE = {name: rows[0].index("A") for name, rows in SHOES.items()}
FLAT_BALL = 4  # columns from the flat shoe's ankle to the ball of its foot

# One leg through the cycle from its foot's landing, j = 0..11; the other leg is six frames on.
# Frames 0-4 the foot is on the ground and slides back with it, the ball of the foot at these
# columns from the hip joint: it lands flat and tips onto its toes to push off. Then it swings
# through, posed by the thigh's angle forward of straight down and the shin's, each moving a
# like step every frame: the heel rises behind, never so high that the shin lies level, the
# knee drives forward and the shin reaches out to land.
STANCE_BALL = [12, 7, 2, -3, -8]
STANCE_SHOE = ["flat", "flat", "flat", "flat", "tipped"]
SWING = {5: (-22, -52), 6: (-10, -62), 7: (4, -68), 8: (18, -62), 9: (34, -40), 10: (44, -24),
         11: (40, 2)}
SWING_SHOE = {5: "tipped", 6: "tipped", 7: "tipped", 8: "tipped", 9: "flat", 10: "flat",
              11: "flat"}
# The hip joint: a row lower while a foot is on the ground than in the flight, so the standing
# knee gives evenly through the stance rather than straightening all at once.
HIP_X, HIP_Y = 20, 31.0
FAR_HIP = 1  # columns the far hip joint shows ahead of the near one, so the far leg shows
BOB = [1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0]


def ankle_point(cell):
    """The middle of an ankle's cell."""
    return (cell[0] + 0.5, ROW * cell[1] + ROW / 2)


def leg_joints(hip, j):
    """The knee, the ankle, the shoe and the shoe's ankle cell of a leg at step j."""
    if j < len(STANCE_BALL):
        shoe = STANCE_SHOE[j]
        ball = round(hip[0]) + STANCE_BALL[j]
        # the flat sole on the ground row, or the tipped shoe's toes on it under the ball
        rows = SHOES[shoe]
        if shoe == "flat":
            cell = (ball - FLAT_BALL, GROUND_ROW - 1)
        else:
            cell = (ball - rows[-1].index("M"), GROUND_ROW - len(rows) + 1)
        ankle = ankle_point(cell)
        return knee_of(hip, ankle), ankle, shoe, cell
    thigh, shin = SWING[j]
    knee = toward(hip, thigh, THIGH)
    ankle = toward(knee, shin, SHIN)
    return knee, ankle, SWING_SHOE[j], (math.floor(ankle[0]), math.floor(ankle[1] / ROW))


class Bone:
    """A stroke from a to b, width units thick, drawn as the same number of cells across every
    row its axis crosses, or, when it lies nearer level than upright, down every column; its
    ends stop at the joints, which are drawn round on their own."""

    STEEPEST_ACROSS = 70  # degrees from upright beyond which it is drawn down the columns

    def __init__(self, a, b, width):
        self.a, self.b, self.width = a, b, width
        self.tilt = math.degrees(math.atan2(abs(b[0] - a[0]), abs(b[1] - a[1])))

    def across(self):
        """Whether it is drawn across the rows, and so has sides on each row."""
        return self.tilt <= self.STEEPEST_ACROSS

    def cells(self):
        return self._across() if self.across() else self._down()

    def _across(self):
        (ax, ay), (bx, by) = self.a, self.b
        # as many cells as the axis moves along a row, and one more so the rows join, but never
        # fewer than upright: a sloping limb keeps the look of its upright thickness
        across = max(round(self.width), round(ROW * math.tan(math.radians(self.tilt))) + 1)
        # no further past its ends than its own half-width
        left = math.floor(min(ax, bx) - self.width / 2 + 0.5)
        right = math.floor(max(ax, bx) + self.width / 2 - 0.5)
        out = set()
        for r in range(math.floor(min(ay, by) / ROW), math.floor(max(ay, by) / ROW) + 1):
            y = ROW * r + ROW / 2
            t = 0.0 if by == ay else min(1.0, max(0.0, (y - ay) / (by - ay)))
            first = round(ax + t * (bx - ax) - across / 2)
            out.update((c, r) for c in range(max(first, left), min(first + across - 1, right) + 1))
        return out

    def _down(self):
        (ax, ay), (bx, by) = self.a, self.b
        down = max(1, round(self.width / math.sin(math.radians(self.tilt)) / ROW))
        out = set()
        for c in range(math.floor(min(ax, bx)), math.floor(max(ax, bx)) + 1):
            t = min(1.0, max(0.0, (c + 0.5 - ax) / (bx - ax)))
            first = round((ay + t * (by - ay)) / ROW - down / 2)
            out.update((c, r) for r in range(first, first + down))
        return out


def joint(p, width):
    """The cells of a round joint at p, width units across."""
    out = set()
    for r in range(math.floor((p[1] - width) / ROW), math.floor((p[1] + width) / ROW) + 1):
        for c in range(math.floor(p[0] - width), math.floor(p[0] + width) + 1):
            if math.hypot(c + 0.5 - p[0], ROW * r + ROW / 2 - p[1]) <= width / 2:
                out.add((c, r))
    return out


class Part:
    """A named piece of the body: its cells, each with its character, or None where it takes
    the part's fill, and those of its cells that may take a line character for its side."""

    def __init__(self, name, fill, cells, sided=()):
        self.name, self.fill, self.cells, self.sided = name, fill, cells, set(sided)


def limb(name, fill, bones, joints=()):
    """A part made of bones and round joints; its sides are those of the bones drawn across
    the rows, as a bone lying level has none."""
    cells, sided = set(), set()
    for bone in bones:
        drawn = bone.cells()
        cells |= drawn
        if bone.across():
            sided |= drawn
    for p, width in joints:
        cells |= joint(p, width)
    return Part(name, fill, dict.fromkeys(cells), sided)


def sprite(name, lines, left, top, fill=None):
    """A part drawn by hand: the cells within each line's first and last mark."""
    cells = {}
    for r, line in enumerate(lines):
        first, last = len(line) - len(line.lstrip()), len(line.rstrip())
        for c in range(first, last):
            cells[left + c, top + r] = line[c] if fill is None else None
    return Part(name, fill, cells)


def runs(cells):
    """{row: [(first, last)]} of a set of cells."""
    out = {}
    for r in sorted({r for _, r in cells}):
        columns = sorted(c for c, rr in cells if rr == r)
        spans = [[columns[0], columns[0]]]
        for c in columns[1:]:
            if c == spans[-1][1] + 1:
                spans[-1][1] = c
            else:
                spans.append([c, c])
        out[r] = [tuple(span) for span in spans]
    return out


def side_marks(cells):
    """{cell: line character} for the ends of each row's runs of a limb, by how the side runs
    through the rows above and below: straight down, or leaning one way or the other."""
    by_row = runs(cells)

    def touching(r, span):
        return [o for o in by_row.get(r, []) if o[0] <= span[1] + 1 and o[1] >= span[0] - 1]

    marks = {}
    for r, spans in by_row.items():
        for span in spans:
            if span[1] - span[0] < 2:
                continue
            above, below = touching(r - 1, span), touching(r + 1, span)
            for end, pick in ((0, min), (1, max)):
                here = span[end]
                up = pick(o[end] for o in above) if above else None
                down = pick(o[end] for o in below) if below else None
                if up is not None and down is not None:
                    slope = down - up
                elif up is not None:
                    slope = 2 * (here - up)
                elif down is not None:
                    slope = 2 * (down - here)
                else:
                    continue
                marks[here, r] = "|" if abs(slope) <= 1 else "\\" if slope > 0 else "/"
    return marks


def torso_point(hip, up, forward):
    r = math.radians(LEAN)
    return (hip[0] + forward * math.cos(r) + up * math.sin(r),
            hip[1] - up * math.cos(r) + forward * math.sin(r))


# The shoulder joint as (up, forward) from the hip joint, the same for both arms, so the far
# one's elbow clears the back as far as the near one's.
SHOULDER = (12.5, 0.5)

# Drawn rather than posed, as it keeps its shape in every frame: the head in profile, its eye,
# nose and ear on exact cells, the neck, the shirt with the round of the back and the chest
# ahead, and the seat of the shorts, from under which the thighs come.
TRUNK = [
    "     _MMMMM_",
    "    MMMMMMMM@",
    "   MMMMMMM@.@)",
    "   MMMMMC@@@@@>",
    "    MMMM@@@@@/",
    "      M@@@@'",
    "     _.@@@-.",
    "    .'.....`.",
    "    /.......)",
    "    |......./",
    "    |......|",
    "    |....../",
    "   |=======|",
    "   (=======)",
    "    `====='",
]
TRUNK_AT = (15, 3)  # its top left, which puts the hip joint on the shorts' top row


# The upper arm's angle and the forearm's through the cycle, swinging against the leg of the
# same side: furthest forward as that leg pushes off, furthest back as it reaches to land, and
# as far each way, so the two arms mirror each other half a stride apart. The elbow stays bent,
# closing as the arm comes forward so the hand rises to the chest, and opening behind.
def arm_angles(j):
    swing = math.cos(math.radians(30 * (j - 4)))
    upper = -8 + 46 * swing
    # the forearm never lies within twenty degrees of level, where it would be one row thick
    lower = min(130, max(112, upper + 104)) if upper > -10 else min(66, upper + 92)
    return upper, lower


ARM = [arm_angles(j) for j in range(FRAMES)]


def body(k):
    """The parts of frame k, front to back."""
    hip = (HIP_X, HIP_Y + ROW * BOB[k])
    near, far = k, (k + 6) % FRAMES

    def arm(j, fill, name):
        shoulder = torso_point(hip, *SHOULDER)
        upper, lower = ARM[j]
        elbow = toward(shoulder, upper, UPPER_ARM)
        wrist = toward(elbow, lower, FOREARM)
        # The arm shows from under the shirt's sleeve, which the torso's drawing holds; so it
        # stays apart from the neck.
        sleeve = toward(shoulder, upper, SLEEVE)
        return [limb(name, fill, [Bone(sleeve, elbow, ARM_W), Bone(elbow, wrist, ARM_W)],
                     [(elbow, ARM_W), (wrist, FIST)])]

    def leg(j, skin, shoe_fill, name, shift):
        joint = (hip[0] + shift, hip[1])
        knee, ankle, shoe, cell = leg_joints(joint, j)
        shoe_left = cell[0] - SHOE_ANKLE[shoe]
        return [sprite(name + "-shoe", SHOES[shoe], shoe_left, cell[1], shoe_fill),
                limb(name, skin, [Bone(joint, knee, THIGH_W), Bone(knee, ankle, SHIN_W)],
                     [(knee, SHIN_W + 0.6)])]

    top = (TRUNK_AT[0], TRUNK_AT[1] + BOB[k])
    return (arm(near, "@", "near-arm")
            + [sprite("trunk", TRUNK, *top)]
            + leg(near, "@", "M", "near-leg", 0)
            + leg(far, ":", "m", "far-leg", FAR_HIP)
            + arm(far, ":", "far-arm"))


FAR = {"far-leg", "far-leg-shoe", "far-arm"}
NEAR_LEG = {"near-leg", "near-leg-shoe"}
# What a part keeps a blank edge against, among the parts behind it.
HALO = {"near-arm": NEAR_LEG | FAR, "near-leg": FAR, "near-leg-shoe": FAR}


def neighbours(c, r):
    return ((c - 1, r), (c + 1, r), (c, r - 1), (c, r + 1))


SPECK = 4  # cells; a piece of a part behind smaller than this is taken away


def trim_slivers(owner, behind):
    """Takes away what the parts in front leave of a part behind as a line one cell wide or a
    speck, which would read as a stroke of its own rather than the limb's edge."""
    changed = True
    while changed:
        changed = False
        for (c, r), m in list(owner.items()):
            if m in behind and owner.get((c - 1, r)) != m and owner.get((c + 1, r)) != m:
                del owner[c, r]
                changed = True
    for m in behind:
        cells = {q for q, o in owner.items() if o == m}
        while cells:
            piece, todo = set(), [cells.pop()]
            while todo:
                q = todo.pop()
                piece.add(q)
                for p in neighbours(*q):
                    if p in cells:
                        cells.remove(p)
                        todo.append(p)
            if len(piece) < SPECK:
                for q in piece:
                    del owner[q]


def picture(parts):
    """Each cell takes the front-most part that has it; the halos are cleared, and a limb's
    side shows its line character where it faces a cell that is not the same limb."""
    owner = {}
    for index, part in enumerate(parts):
        for cell in part.cells:
            if 0 <= cell[0] < WIDTH and 0 <= cell[1] < HEIGHT:
                owner.setdefault(cell, index)
    n = len(parts)
    cleared = [q for q, m in owner.items()
               if any(o < m and parts[m].name in HALO.get(parts[o].name, ())
                      for o in (owner.get(p, n) for p in neighbours(*q)))]
    for q in cleared:
        del owner[q]
    trim_slivers(owner, [i for i, part in enumerate(parts) if part.name in FAR])
    marks = {index: {q: mark for q, mark in side_marks(part.cells).items() if q in part.sided}
             for index, part in enumerate(parts) if part.sided}
    rows = [[" "] * WIDTH for _ in range(HEIGHT)]
    for (c, r), m in owner.items():
        part = parts[m]
        char = part.cells[c, r] or part.fill
        mark = marks.get(m, {}).get((c, r))
        if mark and not (owner.get((c - 1, r)) == m and owner.get((c + 1, r)) == m):
            char = mark
        rows[r][c] = char
    return owner, ["".join(row) for row in rows]


# Pebbles and tufts under the ground line: SPEED * FRAMES long, so the loop closes on it.
GROUND_MARKS = "  .            ,           '             .            `           "[:SPEED * FRAMES]


def frame(k):
    _, rows = picture(body(k))
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, GROUND_ROW, ["_" * WIDTH])
    shift = SPEED * k % len(GROUND_MARKS)
    canvas.put(0, GROUND_ROW + 1, [(GROUND_MARKS * 2)[shift:shift + WIDTH]])
    canvas.put(0, 0, rows)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
