"""Renders the solid-object sets: donut and quaz. The knot and the coin have generators of their
own, gen_knot.cpp and gen_coin.cpp: the knot samples finer than a character cell, and the coin
is outlined in lines over its fills.

Run from the repository root: writes frames/art/{donut,quaz}.txt, or only the sets named as
arguments. With --check, renders in memory and exits 1 if a committed file differs.

The donut is ray-traced: each character cell is split into smaller cells, a ray through each,
all parallel, is stepped along the torus's distance field to the surface, and the light that
point catches, shadowed where the torus itself stands in the way, is mapped onto a ramp of
characters; its shadow on the floor is traced the same way, straight down. The letters of quaz
are flat shapes, lit by a glint that sweeps across them instead.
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


def rotation_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


# --------------------------------------------------------------------------------------- donut

DONUT_ROWS, DONUT_COLS = 23, 56
# A plump ring, whose hole still opens a little when it is tipped halfway to edge-on.
MAJOR, MINOR = 2.0, 0.8
# The donut's centre in cells, and the columns a unit spans there. Its centre lies on a line
# between two rows, so the ring turned one way is the mirror of the ring turned the other, row
# for row, and keeps a row clear above it and a row above the floor below it.
DONUT_CENTRE_ROW, DONUT_CENTRE_COL = 10.0, 28.0
DONUT_SCALE = 6.4
VIEW_DISTANCE = 16.0  # where the rays start, before the donut; they run parallel, along +z
SPLIT = 3  # rays across and down each cell
# Dark to bright, by about the ink each character lights. The darkest is a steady texture, so
# the ring's shaded underside reads as surface rather than scattered marks.
DONUT_RAMP = ":;!*=$#@"
# Light from the upper left, mostly from the front, so the turned-away side still shows.
DONUT_LIGHT = normalized(-0.45, 0.3, -0.85)
DONUT_HALFWAY = normalized(DONUT_LIGHT[0], DONUT_LIGHT[1], DONUT_LIGHT[2] - 1)
DONUT_AMBIENT = 0.3
# A weaker light from the lower right, so the underside reads as solid when it turns up.
DONUT_FILL = normalized(0.5, -0.7, -0.5)
DONUT_FILL_SHARE = 0.22
# A cell that spans this much depth shows where the near half of the ring passes in front of
# the far half: drawn darker, it parts the two halves when the ring is seen almost edge-on.
CREASE_DEPTH, CREASE_LIGHT = 0.9, 0.45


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
    if lambert > 0:
        lifted = tuple(p + 0.01 * n for p, n in zip(point, own_normal))
        if march(lifted, turned_back(rotation, DONUT_LIGHT), 4 * (MAJOR + MINOR)) is not None:
            lambert *= 0.15
    # The inside of the ring, facing the hole, sees less of the room's light.
    facing_out = (around - MAJOR) / MINOR
    occlusion = 0.62 + 0.19 * (1 + facing_out)
    shine = max(0.0, dot(normal, DONUT_HALFWAY)) ** 30
    fill = DONUT_FILL_SHARE * max(0.0, dot(normal, DONUT_FILL))
    diffuse = DONUT_AMBIENT + (1 - DONUT_AMBIENT) * lambert + fill
    return min(1.0, diffuse * occlusion + 0.35 * shine)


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


def without_flecks(levels):
    """Where the light lies near a step of the ramp, cells flip between the two characters and
    read as scattered marks: a cell one step off both neighbours in its row, which agree, takes
    their step."""
    for line in levels:
        for col in range(1, len(line) - 1):
            left, here, right = line[col - 1], line[col], line[col + 1]
            if None not in (left, here, right) and left == right and abs(here - left) == 1:
                line[col] = left
    return levels


# The floor below, a strip of it as wide as the canvas, seen from a little above. The donut's
# shadow falls on it straight down, so it is as wide as the ring in every frame and as deep as
# the ring lies flat, with the hole's light through it when the ring is level; it is drawn
# sparser than the floor, as a shadow is darker.
FLOOR_TOP, FLOOR_ROWS = 20, 3
FLOOR_ROWS_PER_UNIT = 0.5  # of depth on the floor
FLOOR_LIT, FLOOR_SHADED = ":", "."


def shadowed(rotation, across, deep):
    """Whether the ring stands over a point of the floor, `deep` units behind its centre."""
    origin = turned_back(rotation, (across, -VIEW_DISTANCE, deep))
    return march(origin, turned_back(rotation, (0.0, 1.0, 0.0)), 2 * VIEW_DISTANCE) is not None


def floor_char(rotation, row, col):
    if not FLOOR_TOP <= row < FLOOR_TOP + FLOOR_ROWS:
        return None
    middle = FLOOR_TOP + FLOOR_ROWS / 2
    shade = 0
    for j in range(SPLIT):
        for i in range(SPLIT):
            across = (col + (i + 0.5) / SPLIT - DONUT_CENTRE_COL) / DONUT_SCALE
            deep = (middle - row - (j + 0.5) / SPLIT) / FLOOR_ROWS_PER_UNIT
            shade += shadowed(rotation, across, deep)
    return FLOOR_SHADED if 2 * shade >= SPLIT * SPLIT else FLOOR_LIT


def donut_frame(rotation):
    levels = without_flecks([[donut_level(*donut_cell(rotation, row, col))
                              for col in range(DONUT_COLS)] for row in range(DONUT_ROWS)])
    lines = []
    for row, line in enumerate(levels):
        chars = [DONUT_RAMP[level] if level is not None else floor_char(rotation, row, col) or " "
                 for col, level in enumerate(line)]
        lines.append("".join(chars).rstrip())
    return "\n".join(lines)


def donut_frames():
    # Half a turn end over end brings the torus back to itself: 12 frames of 15 degrees, from
    # face-on through edge-on, where the ring is level, to face-on from the other side.
    count = 12
    return [donut_frame(rotation_x(math.radians(15 * k))) for k in range(count)]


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
