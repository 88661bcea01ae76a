"""Renders the solid-object sets: donut and quaz. The knot and the coin have generators of their
own, gen_knot.cpp and gen_coin.cpp: the knot samples finer than a character cell, and the coin
is outlined in lines over its fills.

Run from the repository root: writes frames/art/{donut,quaz}.txt, or only the sets named as
arguments. With --check, renders in memory and exits 1 if a committed file differs.

The donut is ray-traced: each character cell is split into smaller cells, a ray through each,
all parallel, is stepped along the torus's distance field to the surface, and the light that
point catches is mapped onto a ramp of characters, smoothed so the bands of light keep clean
edges. It tumbles among a few still stars. The letters of quaz are flat shapes, lit by a glint
that sweeps across them instead.
"""
import math
import sys
from pathlib import Path

import artfile

ART_DIR = Path("frames/art")


def normalized(x, y, z):
    length = math.sqrt(x * x + y * y + z * z)
    return (x / length, y / length, z / length)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def turned(rotation, v):
    return tuple(dot(row, v) for row in rotation)


def turned_back(rotation, v):
    """The inverse of a rotation, whose inverse is its transpose."""
    return tuple(sum(rotation[k][i] * v[k] for k in range(3)) for i in range(3))


# --------------------------------------------------------------------------------------- donut

DONUT_ROWS, DONUT_COLS = 23, 63
# A plump ring, whose hole still opens a little when it is tipped halfway to edge-on.
MAJOR, MINOR = 2.0, 0.8
# The donut's centre in cells, the middle of the canvas, and the columns a unit spans there.
DONUT_CENTRE_ROW, DONUT_CENTRE_COL = 11.5, 31.5
DONUT_SCALE = 7.2
VIEW_DISTANCE = 16.0  # where the rays start, before the donut; they run parallel, along +z
SPLIT = 4  # rays across and down each cell
# Dark to bright, by about the ink each character lights. The darkest is a steady texture, so
# the ring's shaded underside reads as surface rather than scattered marks.
DONUT_RAMP = ":=+*#@"
# Light from the upper left, mostly from the front, so the turned-away side still shows.
DONUT_LIGHT = normalized(-0.45, 0.4, -0.8)
DONUT_AMBIENT = 0.22
# A weaker light from the lower right, so the underside reads as solid when it turns up.
DONUT_FILL = normalized(0.5, -0.7, -0.5)
DONUT_FILL_SHARE = 0.2
# A cell that spans this much depth shows where the near half of the ring passes in front of
# the far half: drawn darker, it parts the two halves when the ring is seen almost edge-on.
CREASE_DEPTH, CREASE_LIGHT = 0.9, 0.5


def torus_distance(x, y, z):
    """Distance from a point to the torus, whose axis is z, in its own coordinates."""
    ring = math.sqrt(x * x + y * y) - MAJOR
    return math.sqrt(ring * ring + z * z) - MINOR


def march(origin, direction, limit):
    """How far along the ray the torus is first met, or None."""
    (ox, oy, oz), (dx, dy, dz) = origin, direction
    t = 0.0
    for _ in range(100):
        near = torus_distance(ox + dx * t, oy + dy * t, oz + dz * t)
        if near < 1e-4:
            return t
        t += near
        if t > limit:
            return None
    return None


def donut_brightness(point, rotation):
    """0 to 1 at a point of the torus, in its own coordinates, as it is turned."""
    x, y, z = point
    around = math.sqrt(x * x + y * y)
    own_normal = normalized(x - MAJOR * x / around, y - MAJOR * y / around, z)
    normal = turned(rotation, own_normal)
    lambert = max(0.0, dot(normal, DONUT_LIGHT))
    # The inside of the ring, facing the hole, sees less of the room's light.
    facing_out = (around - MAJOR) / MINOR
    occlusion = 0.7 + 0.15 * (1 + facing_out)
    fill = DONUT_FILL_SHARE * max(0.0, dot(normal, DONUT_FILL))
    diffuse = DONUT_AMBIENT + (1 - DONUT_AMBIENT) * lambert + fill
    # No glint: a small bright patch reads as a speck on a ring this coarse.
    return min(1.0, diffuse * occlusion)


def donut_cell(rotation, row, col):
    """The brightness of each ray of a cell that meets the donut, and how far each went."""
    lights, depths = [], []
    direction = turned_back(rotation, (0.0, 0.0, 1.0))
    for j in range(SPLIT):
        for i in range(SPLIT):
            across = (col + (i + 0.5) / SPLIT - DONUT_CENTRE_COL) / DONUT_SCALE
            up = (DONUT_CENTRE_ROW - row - (j + 0.5) / SPLIT) * 2 / DONUT_SCALE
            # Rays that miss the sphere round the donut miss the donut.
            if across * across + up * up > (MAJOR + MINOR) ** 2:
                continue
            origin = turned_back(rotation, (across, up, -VIEW_DISTANCE))
            t = march(origin, direction, 2 * VIEW_DISTANCE)
            if t is None:
                continue
            point = tuple(o + d * t for o, d in zip(origin, direction))
            lights.append(donut_brightness(point, rotation))
            depths.append(t)
    return lights, depths


def donut_level(lights, depths):
    """A cell shows the donut where half its rays meet it, lit as they are on average: its step
    of the ramp, or None."""
    if 2 * len(lights) < SPLIT * SPLIT:
        return None
    level = sum(lights) / len(lights)
    if len(lights) == SPLIT * SPLIT and max(depths) - min(depths) > CREASE_DEPTH:
        level *= CREASE_LIGHT
    return min(len(DONUT_RAMP) - 1, int(level * len(DONUT_RAMP)))


def inked_neighbours(levels, row, col):
    return sum(0 <= r < len(levels) and 0 <= c < len(levels[r]) and levels[r][c] is not None
               for r, c in ((row - 1, col), (row + 1, col), (row, col - 1), (row, col + 1)))


def without_spurs(levels):
    """A cell of the rim held by one neighbour or none sticks out of the outline: it goes."""
    spurs = [(row, col) for row, line in enumerate(levels) for col, level in enumerate(line)
             if level is not None and inked_neighbours(levels, row, col) <= 1]
    for row, col in spurs:
        levels[row][col] = None
    return levels


def smoothed(levels):
    """Each cell of the ring takes the middle step of itself and its inked neighbours, so the
    bands of light keep smooth edges instead of breaking into specks."""
    out = [line[:] for line in levels]
    for row, line in enumerate(levels):
        for col, level in enumerate(line):
            if level is None:
                continue
            near = sorted(levels[r][c] for r in range(max(0, row - 1), min(len(levels), row + 2))
                          for c in range(max(0, col - 1), min(len(line), col + 2))
                          if levels[r][c] is not None)
            out[row][col] = near[len(near) // 2]
    return out


# Halfway round the ring is edge-on along this slant, not flat; the way it tips swings this far
# to either side of it, once each way a loop.
DONUT_HEADING, DONUT_SWING = math.radians(-45), math.radians(50)


def tumbled(along):
    """The turn a fraction `along` of the way round the loop. The ring tips over from facing the
    viewer to facing away while the way it tips swings from one side to the other, so it tumbles
    about two axes at once; facing away is the ring as it started, so the loop closes. A heading
    that went all the way round would sweep its bands of light across each cell too often."""
    tip = math.pi * along
    heading = DONUT_HEADING + DONUT_SWING * math.sin(2 * math.pi * along)
    ct, st, ch, sh = math.cos(tip), math.sin(tip), math.cos(heading), math.sin(heading)
    tip_y = ((ct, 0, st), (0, 1, 0), (-st, 0, ct))
    head_z = ((ch, -sh, 0), (sh, ch, 0), (0, 0, 1))
    return tuple(tuple(sum(head_z[i][k] * tip_y[k][j] for k in range(3)) for j in range(3))
                 for i in range(3))


def axis_at(along):
    rotation = tumbled(along)
    return tuple(rotation[i][2] for i in range(3))


def evenly_along(count, samples=2000):
    """Where the frames fall on the loop so the axis turns as far between each pair."""
    axes = [axis_at(s / samples) for s in range(samples + 1)]
    steps = [math.acos(max(-1.0, min(1.0, dot(a, b)))) for a, b in zip(axes, axes[1:])]
    total, walked, at, places = sum(steps), 0.0, 0, []
    for k in range(count):
        goal = total * k / count
        while walked + steps[at] < goal:
            walked += steps[at]
            at += 1
        places.append((at + (goal - walked) / steps[at]) / samples)
    return places


# A few still stars round the ring, clear of it however it turns; the farthest right sets the
# canvas's width in every frame.
STARS = {
    (0, 47): ".", (1, 5): ".", (3, 58): "+", (6, 10): ".", (8, 3): "+", (10, 61): ".",
    (13, 56): ".", (16, 1): ".", (17, 59): "+", (19, 8): ".", (20, 53): ".", (21, 3): ".",
    (22, 20): ".", (22, 45): ".",
}


def donut_frame(rotation):
    levels = [[donut_level(*donut_cell(rotation, row, col)) for col in range(DONUT_COLS)]
              for row in range(DONUT_ROWS)]
    levels = smoothed(smoothed(without_spurs(levels)))
    lines = []
    for row, line in enumerate(levels):
        chars = [DONUT_RAMP[level] if level is not None else STARS.get((row, col), " ")
                 for col, level in enumerate(line)]
        lines.append("".join(chars).rstrip())
    return "\n".join(lines)


def donut_frames():
    count = 12
    return [donut_frame(tumbled(along)) for along in evenly_along(count)]


# ---------------------------------------------------------------------------------------- quaz

QUAZ_ROWS, QUAZ_COLS = 33, 99
LETTER_TOP, LETTER_HEIGHT = 4, 24
# Each letter's left column and width; A is widest, so the counter above its bar stays open.
LETTERS = (("Q", 5, 19), ("U", 27, 19), ("A", 49, 22), ("Z", 74, 19))
STEM, BAR = 5.0, 3.0  # a stroke's thickness: columns across an upright, rows across a bar
ASPECT = 2.0  # a cell is about twice as tall as it is wide
PLATE = "\u2591"
PLATE_SIDE = 2  # columns of each side of the plate; its top and bottom are a row each


def rounded_box_distance(x, y, half_width, half_height, corner):
    """Signed distance from a box centred on the origin whose corners are rounded."""
    qx, qy = abs(x) - half_width + corner, abs(y) - half_height + corner
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - corner


def ring_covers(x, y, left, width, top, height, corner):
    """A rounded ring one stroke thick; y is stretched by STEM / BAR so the stroke is even."""
    stretch = STEM / BAR
    d = rounded_box_distance(x - (left + width / 2), (y - (top + height / 2)) * stretch,
                             width / 2, height / 2 * stretch, corner)
    return -STEM <= d <= 0


def segment_distance(x, y, start, end):
    """Distance, in columns on screen, from a point to a segment (or a point) between two (x, y)."""
    ax, ay = start[0], start[1] * ASPECT
    bx, by = end[0], end[1] * ASPECT
    px, py = x, y * ASPECT
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length)) if length else 0.0
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def q_covers(x, y, left, width):
    top, height = LETTER_TOP, LETTER_HEIGHT
    # The tail, a full stroke, leaves the bowl's counter and cuts through its lower right out
    # past the baseline, so it reads as one stroke with the bowl rather than a mark beside it.
    start = (left + 0.55 * width, top + 0.64 * height)
    end = (left + width + 1.5, top + height + 2.0)
    if segment_distance(x, y, start, end) <= STEM / 2:
        return True
    # Filled where the tail leaves the bowl's foot, so no notch parts them.
    joint = (left + 0.78 * width, top + height - 1.0)
    if segment_distance(x, y, joint, joint) <= 2.2:
        return True
    return ring_covers(x, y, left, width, top, height, corner=9.0)


def u_covers(x, y, left, width):
    top, height = LETTER_TOP, LETTER_HEIGHT
    if y < top:
        return False
    # A ring reaching far above the top, whose upper half the top cuts off.
    return ring_covers(x, y, left, width, top - height, 2 * height, corner=width / 2)


def a_covers(x, y, left, width):
    top, height = LETTER_TOP, LETTER_HEIGHT
    if not top <= y <= top + height:
        return False
    apex, leg = 4.0, 5.0  # the flat top's width; a leg's width along a row
    spread = (width - apex) / 2 * (y - top) / height
    outer_left = left + (width - apex) / 2 - spread
    outer_right = left + (width + apex) / 2 + spread
    if not outer_left <= x <= outer_right:
        return False
    inside = outer_left + leg < x < outer_right - leg
    bar = top + 15.0 <= y <= top + 18.0
    return not inside or bar


def z_covers(x, y, left, width):
    top, height = LETTER_TOP, LETTER_HEIGHT
    if not (left <= x <= left + width and top <= y <= top + height):
        return False
    if y <= top + BAR or y >= top + height - BAR:
        return True
    diagonal = 6.5  # its width along a row
    t = (y - (top + BAR)) / (height - 2 * BAR)
    right = left + width - (width - diagonal) * t
    return right - diagonal <= x <= right


COVERS = {"Q": q_covers, "U": u_covers, "A": a_covers, "Z": z_covers}
SAMPLES = 6  # across and down each cell


def quaz_coverage():
    """The share of each cell the letters cover, from SAMPLES x SAMPLES points in each."""
    share = [[0.0] * QUAZ_COLS for _ in range(QUAZ_ROWS)]
    for letter, left, width in LETTERS:
        covers = COVERS[letter]
        # A few columns past the box on the right: room for the tail of the Q.
        for row in range(QUAZ_ROWS):
            for col in range(left - 1, left + width + 4):
                hits = sum(covers(col + (i + 0.5) / SAMPLES, row + (j + 0.5) / SAMPLES, left, width)
                           for j in range(SAMPLES) for i in range(SAMPLES))
                share[row][col] = max(share[row][col], hits / SAMPLES**2)
    return share


def on_plate(row, col):
    """The plate's frame: a light border the whole width, which keeps the word off the edges."""
    width = QUAZ_COLS - 1
    if col >= width:
        return False
    return row in (0, QUAZ_ROWS - 1) or col < PLATE_SIDE or col >= width - PLATE_SIDE


def in_window(row, col):
    """Inside the plate, a cell clear of it all round, so the light never runs into its frame."""
    return 2 <= row < QUAZ_ROWS - 2 and PLATE_SIDE + 1 <= col < QUAZ_COLS - 2 - PLATE_SIDE


# The shine: a slanted band of light that crosses the whole plate, the gaps as well as the
# strokes, so it keeps its width: the letters it covers turn from ▓ to solid, and the air between
# them glows faintly, far fainter than the ink, so each outline stays clean against it. As it
# leaves on the right the next one is still out of sight on the left: one frame falls between.
SHINE_HALF_WIDTH = 5.5  # columns along a row from its centre line to its edge
SHINE_LEAN = 1.0  # columns it leans right for every row down
SHINE_PERIOD = 134.0  # columns between one band and the next
SHINE_FIRST = -17.0  # the band's centre in the first frame, out of sight on the left
REST, LIT = ("\u2592", "\u2593"), ("\u2593", "\u2588")  # a letter's edge and body, at rest and lit
GLOW = "\u2591"  # the air within the band


def in_shine(ahead):
    """Whether a cell `ahead` columns ahead of the band's centre line is within the band."""
    return abs((ahead + SHINE_PERIOD / 2) % SHINE_PERIOD - SHINE_PERIOD / 2) <= SHINE_HALF_WIDTH


def ink_level(share):
    """0 where a cell is too little covered to draw, 1 at a letter's edge, 2 within its body."""
    return (share >= 0.3) + (share >= 0.7)


def quaz_cell(levels, row, col, centre):
    lit = in_window(row, col) and in_shine(col + 0.5 - SHINE_LEAN * (row - QUAZ_ROWS / 2) - centre)
    ink = levels[row][col]
    if ink:
        return (LIT if lit else REST)[ink - 1]
    return GLOW if lit else " "


def quaz_frame(levels, centre):
    lines = []
    for row in range(QUAZ_ROWS):
        line = "".join(PLATE if on_plate(row, col) else quaz_cell(levels, row, col, centre)
                       for col in range(QUAZ_COLS))
        lines.append(line.rstrip())
    return "\n".join(lines)


def quaz_frames():
    count = 14
    levels = [[ink_level(share) for share in row] for row in quaz_coverage()]
    return [quaz_frame(levels, SHINE_FIRST + SHINE_PERIOD * k / count) for k in range(count)]


# ----------------------------------------------------------------------------------------
SETS = {"donut": donut_frames, "quaz": quaz_frames}


def art_of(frames):
    return artfile.join_frames(frames)


def main():
    names = [arg for arg in sys.argv[1:] if not arg.startswith("--")] or list(SETS)
    unknown = [name for name in names if name not in SETS]
    if unknown:
        sys.exit(f"no such set: {', '.join(unknown)} (the sets are {', '.join(SETS)})")
    artfile.write_or_check({ART_DIR / f"{name}.txt": art_of(SETS[name]()) for name in names})


if __name__ == "__main__":
    main()
