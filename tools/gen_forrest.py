#!/usr/bin/env python3
"""Draws frames/art/forrest.txt: a man running in place over a ground that slides back under
him. The body is a few capsules posed per frame; their visible outlines are traced into
characters. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/forrest.txt"
FRAMES = 12
WIDTH, HEIGHT = 38, 29
GROUND_ROW = 27
ROW = 2.0  # a row is two units tall, a column one unit wide
STEP = 0.08  # spacing of the points traced along an outline
G = (GROUND_ROW + 1) * ROW  # the ground line runs along the bottom of its row

SPEED = 3  # columns the ground slides back per frame; the foot on it keeps pace
THIGH, SHIN = 12.5, 12.0


class Capsule:
    """A limb: a capsule from a to b, radius ra at a and rb at b."""

    def __init__(self, z, a, b, ra, rb=None, hidden_in=()):
        self.z, self.a, self.b, self.ra = z, a, b, ra
        self.rb = ra if rb is None else rb
        self.hidden_in = hidden_in

    def inside(self, x, y, margin=0.0):
        (ax, ay), (bx, by) = self.a, self.b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        radius = self.ra + (self.rb - self.ra) * t - margin
        return math.hypot(x - ax - t * dx, y - ay - t * dy) < radius

    def outline(self):
        (ax, ay), (bx, by) = self.a, self.b
        d = math.hypot(bx - ax, by - ay)
        base = math.atan2(by - ay, bx - ax)
        phi = math.asin(max(-1.0, min(1.0, (self.ra - self.rb) / d)))
        around_b = arc((bx, by), self.rb, base + math.pi / 2 + phi, -(math.pi + 2 * phi))
        around_a = arc((ax, ay), self.ra, base - math.pi / 2 - phi, -(math.pi - 2 * phi))
        return (around_b + segment(around_b[-1], around_a[0]) + around_a
                + segment(around_a[-1], around_b[0]))


class Stroke:
    """A line with no inside: an arm, thin enough to draw with one character."""

    def __init__(self, z, points):
        self.z, self.points, self.hidden_in = z, points, ()

    def inside(self, x, y, margin=0.0):
        return False

    def outline(self):
        pts = [self.points[0]]
        for p, q in zip(self.points, self.points[1:]):
            pts += segment(p, q) + [q]
        return pts


class Ellipse:
    def __init__(self, z, c, rx, ry, hidden_in=()):
        self.z, self.c, self.rx, self.ry = z, c, rx, ry
        self.hidden_in = hidden_in

    def inside(self, x, y, margin=0.0):
        dx, dy = (x - self.c[0]) / (self.rx - margin), (y - self.c[1]) / (self.ry - margin)
        return dx * dx + dy * dy < 1

    def outline(self):
        n = int(2 * math.pi * max(self.rx, self.ry) / STEP)
        return [(self.c[0] + self.rx * math.cos(2 * math.pi * k / n),
                 self.c[1] + self.ry * math.sin(2 * math.pi * k / n)) for k in range(n + 1)]


def arc(c, r, start, sweep):
    n = max(8, int(abs(sweep) * r / STEP))
    return [(c[0] + r * math.cos(start + sweep * k / n), c[1] + r * math.sin(start + sweep * k / n))
            for k in range(n + 1)]


def segment(p, q):
    n = max(1, int(math.hypot(q[0] - p[0], q[1] - p[1]) / STEP))
    return [(p[0] + (q[0] - p[0]) * k / n, p[1] + (q[1] - p[1]) * k / n) for k in range(1, n)]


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


# One leg through the cycle, from its foot strike. Frames 0-3 stand on the ground and slide back
# with it; then the foot kicks up behind, swings through under the hip and reaches forward.
# Swing frames give the ankle relative to the hip: (forward, height above the ground).
SWING = [(-9.0, 4.5), (-11.0, 10.5), (-8.0, 15.5), (-1.5, 16.0), (5.0, 13.5), (9.0, 9.0),
         (10.0, 5.0), (8.0, 2.6)]
STANCE_FROM = 4.5  # the foot strikes this far ahead of the hip
# How far the toes point down from level, per frame: heel strike, flat, flat, toe-off, swing.
FOOT_PITCH = [-12, 0, 0, 28, 55, 62, 52, 32, 15, 5, -5, -12]
HEEL, TOE, SOLE = (-1.2, 1.0), (3.8, 1.2), 0.9  # foot shape around the ankle, unpitched
# Above the ground, per step: low while a foot is down, a row higher in flight. Whole rows keep
# the head and body drawn alike in every frame.
HIP_HEIGHT = [25.0, 25.0, 25.0, 25.0, 27.0, 27.0]
LEAN = 13.0


def foot_points(ankle, pitch):
    """Heel and toe of a foot at the ankle, its toes pitched down by `pitch` degrees."""
    c, s = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    return tuple((ankle[0] + x * c - y * s, ankle[1] + x * s + y * c) for x, y in (HEEL, TOE))


def leg(hip, j, z):
    pitch = FOOT_PITCH[j]
    if j < 4:
        # stand the lowest point of the foot on the ground
        heel, toe = foot_points((0.0, 0.0), pitch)
        low = max(heel[1] + SOLE, toe[1] + SOLE * 0.85)
        ankle = (hip[0] + STANCE_FROM - SPEED * j, G - low)
    else:
        forward, height = SWING[j - 4]
        ankle = (hip[0] + forward, G - 2.1 - height)
    knee = knee_of(hip, ankle)
    heel, toe = foot_points(ankle, pitch)
    return [
        Capsule(z, hip, knee, 2.5, 1.8, hidden_in=[Ellipse(9, hip, 3.2, 3.2)]),
        Capsule(z, knee, ankle, 1.7, 1.05),
        Capsule(z + 0.2, heel, toe, SOLE, SOLE * 0.85),
    ]


def arm(shoulder, j, z):
    swing = math.cos(2 * math.pi * (j - 5) / FRAMES)
    upper = 42 * swing + 4
    elbow = toward(shoulder, upper, 8.5)
    hand = toward(elbow, upper + 100 - 10 * swing, 7.0)
    return [Stroke(z, [shoulder, elbow, hand])]


def runner(k):
    hip = (15.0, G - HIP_HEIGHT[k % 6])
    shoulder = toward(hip, 180 - LEAN, 13.0)
    neck = toward(shoulder, 170, 4.0)
    torso = [Capsule(2, hip, shoulder, 3.3, 4.2), Capsule(2, shoulder, neck, 1.6)]
    parts = leg(hip, (k + 6) % FRAMES, 0) + arm(shoulder, (k + 6) % FRAMES, -1) + torso
    parts += leg(hip, k, 4) + arm(shoulder, k, 6)
    return parts, neck


def visible_runs(shapes):
    runs = []
    for shape in shapes:
        cover = [o for o in shapes if o is not shape and o.z >= shape.z] + list(shape.hidden_in)
        run = []
        for p in shape.outline():
            if any(o.inside(p[0], p[1], 0.05) for o in cover):
                if len(run) > 1:
                    runs.append((shape.z, run))
                run = []
            else:
                run.append(p)
        if len(run) > 1:
            runs.append((shape.z, run))
    return runs


def glyph(cols_per_row, fy, rising, bulge=0):
    if cols_per_row < 0.4:
        return "(" if bulge < 0 else ")" if bulge > 0 else "|"
    if cols_per_row <= 1.4:
        return "/" if rising else "\\"
    if cols_per_row > 4:
        return "_" if fy > 0.55 else "-"
    if cols_per_row < 2.6:
        return "_" if fy > 0.5 else "/" if rising else "\\"
    if fy > 0.55:
        return "."
    if fy > 0.3:
        return "-"
    return "'" if rising else "`"


def curvature(pts, k):
    """-1 where a near-vertical line bows out to the left, 1 to the right, 0 when straight."""
    a, m, b = pts[max(0, k - 12)], pts[k], pts[min(len(pts) - 1, k + 12)]
    if abs(b[1] - a[1]) < 1e-9:
        return 0
    chord_x = a[0] + (m[1] - a[1]) / (b[1] - a[1]) * (b[0] - a[0])
    off = m[0] - chord_x
    return 1 if off < -0.25 else -1 if off > 0.25 else 0


def trace(runs):
    """One character per row where a line is steep, one per column where it is flat."""
    best = {}
    for z, pts in runs:
        last = None
        for k in range(len(pts) - 1):
            (x0, y0), (x1, y1) = pts[k], pts[k + 1]
            a, b = pts[max(0, k - 3)], pts[min(len(pts) - 1, k + 4)]
            dx, dy = b[0] - a[0], (b[1] - a[1]) / ROW
            if dx == 0 and dy == 0:
                continue
            cols_per_row = abs(dx) / abs(dy) if dy else 99.0
            rising = (dx > 0) == (dy < 0)
            placed = None
            if cols_per_row <= 1.4:
                r0, r1 = y0 / ROW - 0.5, y1 / ROW - 0.5
                if math.floor(r0) != math.floor(r1):
                    r = max(math.floor(r0), math.floor(r1))
                    x = x0 + (r - r0) / (r1 - r0) * (x1 - x0)
                    bulge = curvature(pts, k)
                    placed = ((math.floor(x), r), glyph(cols_per_row, 0.5, rising, bulge))
            else:
                c0, c1 = x0 - 0.5, x1 - 0.5
                if math.floor(c0) != math.floor(c1):
                    c = max(math.floor(c0), math.floor(c1))
                    y = (y0 + (c - c0) / (c1 - c0) * (y1 - y0)) / ROW
                    placed = ((c, math.floor(y)), glyph(cols_per_row, y - math.floor(y), rising))
            if placed:
                cell, ch = placed
                if cell not in best or z >= best[cell][0]:
                    best[cell] = (z, ch)
    grid = [[" "] * WIDTH for _ in range(HEIGHT)]
    for (c, r), (_, ch) in best.items():
        if 0 <= c < WIDTH and 0 <= r < HEIGHT:
            grid[r][c] = ch
    return grid


# Pebbles and tufts under the ground line; the pattern repeats every twelve frames of sliding.
GROUND_MARKS = "  .      ,    '     .        -   .  "


# Drawn rather than traced: a face reads better than a traced oval. Placed by its chin.
HEAD = [
    "   ____",
    " .'    `.",
    "/        \\",
    "| (    o  )",
    "|  `      >",
    " \\      _/",
]
CHIN_X = 7  # the column of the head above the neck


def draw_head(grid, neck):
    x0 = math.floor(neck[0]) - CHIN_X
    y0 = math.floor(neck[1] / ROW) - len(HEAD) + 1
    for dy, line in enumerate(HEAD):
        lo, hi = len(line) - len(line.lstrip()), len(line)
        for x in range(lo, hi):
            grid[y0 + dy][x0 + x] = line[x]


def frame(k):
    shapes, neck = runner(k)
    grid = trace(visible_runs(shapes))
    draw_head(grid, neck)
    grid[GROUND_ROW] = [ch if ch != " " else "_" for ch in grid[GROUND_ROW]]
    shift = (SPEED * k) % len(GROUND_MARKS)
    marks = (GROUND_MARKS * 3)[shift:shift + WIDTH]
    grid[GROUND_ROW + 1] = [m if ch == " " else ch for ch, m in zip(grid[GROUND_ROW + 1], marks)]
    return "\n".join("".join(row).rstrip() for row in grid)


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(k) for k in range(FRAMES))})


if __name__ == "__main__":
    main()
