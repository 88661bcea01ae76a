"""Renders the solid-object sets: donut and quaz. The knot and the coin have generators of their
own, gen_knot.cpp and gen_coin.cpp: the knot samples finer than a character cell, and the coin
is outlined in lines over its fills.

Run from the repository root: writes frames/art/{donut,quaz}.txt, or only the sets named as
arguments. With --check, renders in memory and exits 1 if a committed file differs.

Surfaces are sampled densely in object space once, then every frame rotates the samples,
projects them with perspective into a z-buffer of cells finer than a character's and maps the
light a character's share of them catches onto a ramp of characters. The letters of quaz are flat shapes, lit by a glint
that sweeps across them instead.
"""
import math
import sys
from pathlib import Path

import artfile

ART_DIR = Path("frames/art")
ASCII_RAMP = ".,-~:;=!*#$@"
# Terminal cells are about twice as tall as they are wide.
CELL_ASPECT = 2.0


def normalized(x, y, z):
    length = math.sqrt(x * x + y * y + z * z)
    return (x / length, y / length, z / length)


def rotation_z(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def product(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


class Camera:
    """Looks along +z from the origin; y points up on screen."""

    def __init__(self, rows, cols, centre_row, centre_col, distance, cols_per_unit):
        self.rows, self.cols = rows, cols
        self.centre_row, self.centre_col = centre_row, centre_col
        self.distance = distance
        # Scales are taken at the object's centre, so a unit there spans cols_per_unit columns.
        self.sx = cols_per_unit * distance
        self.sy = cols_per_unit / CELL_ASPECT * distance


def render(samples, rotation, camera):
    """Per cell, the nearest surface as (nearness 1/z, its normal turned, material), or None."""
    (a, b, c), (d, e, f), (g, h, i) = rotation
    rows, cols = camera.rows, camera.cols
    dist, sx, sy = camera.distance, camera.sx, camera.sy
    cr, cc = camera.centre_row + 0.5, camera.centre_col + 0.5
    nearest = [None] * (rows * cols)
    floor = math.floor
    for x, y, z, nx, ny, nz, material in samples:
        wz = g * x + h * y + i * z + dist
        tz = g * nx + h * ny + i * nz
        ooz = 1.0 / wz
        wx = a * x + b * y + c * z
        wy = d * x + e * y + f * z
        tx = a * nx + b * ny + c * nz
        ty = d * nx + e * ny + f * nz
        # Facing away from the eye: hidden by the front of a closed surface anyway.
        if wx * tx + wy * ty + wz * tz > 0:
            continue
        col = floor(cc + sx * wx * ooz)
        row = floor(cr - sy * wy * ooz)
        if 0 <= row < rows and 0 <= col < cols:
            at = row * cols + col
            cell = nearest[at]
            if cell is None or ooz > cell[0]:
                nearest[at] = (ooz, (tx, ty, tz), material)
    return [nearest[r * cols:(r + 1) * cols] for r in range(rows)]


# --------------------------------------------------------------------------------------- donut

DONUT_ROWS, DONUT_COLS = 23, 60
# Where the donut's centre stays, in cells: its outline keeps a row or more clear of each edge
# as it turns, and its right side reaches the same few columns in every frame.
DONUT_CENTRE_ROW, DONUT_CENTRE_COL = 12.0, 34.0
DONUT_SCALE = 6.9  # columns a unit spans at its centre
SPLIT = 2  # each cell is rendered as SPLIT x SPLIT smaller ones, so the outline is smooth
# Light from the upper left, in front; the eye looks along +z.
DONUT_LIGHT = normalized(-0.4, 0.5, -0.77)
DONUT_HALFWAY = normalized(DONUT_LIGHT[0], DONUT_LIGHT[1], DONUT_LIGHT[2] - 1)
# Enough light on the side turned away that it still shows as solid, not as a trail of dots.
DONUT_AMBIENT = 0.2


def torus_samples(major, minor, around, across):
    samples = []
    for i in range(around):
        theta = 2 * math.pi * i / around
        ct, st = math.cos(theta), math.sin(theta)
        for j in range(across):
            phi = 2 * math.pi * j / across
            cp, sp = math.cos(phi), math.sin(phi)
            # Axis of the torus along y.
            nx, ny, nz = cp * ct, sp, cp * st
            ring = major + minor * cp
            samples.append((ring * ct, minor * sp, ring * st, nx, ny, nz, None))
    return samples


def rotation_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def donut_brightness(normal):
    """0 to 1: diffuse light, plus a shine where it glances off toward the eye."""
    lambert = max(0.0, sum(n * l for n, l in zip(normal, DONUT_LIGHT)))
    shine = max(0.0, sum(n * h for n, h in zip(normal, DONUT_HALFWAY))) ** 40
    return min(1.0, DONUT_AMBIENT + (1 - DONUT_AMBIENT) * lambert + 0.4 * shine)


def donut_frame(samples, rotation):
    """A cell shows the donut where it covers half its smaller cells, lit as they are."""
    camera = Camera(rows=DONUT_ROWS * SPLIT, cols=DONUT_COLS * SPLIT,
                    centre_row=DONUT_CENTRE_ROW * SPLIT, centre_col=DONUT_CENTRE_COL * SPLIT,
                    distance=8.0, cols_per_unit=DONUT_SCALE * SPLIT)
    fine = render(samples, rotation, camera)
    lines = []
    for row in range(DONUT_ROWS):
        line = []
        for col in range(DONUT_COLS):
            lit = [donut_brightness(cell[1])
                   for cell in (fine[row * SPLIT + j][col * SPLIT + i]
                                for j in range(SPLIT) for i in range(SPLIT))
                   if cell is not None]
            if 2 * len(lit) < SPLIT * SPLIT:
                line.append(" ")
                continue
            level = sum(lit) / len(lit)
            line.append(ASCII_RAMP[min(len(ASCII_RAMP) - 1, int(level * len(ASCII_RAMP)))])
        lines.append("".join(line).rstrip())
    return "\n".join(lines)


def donut_frames():
    count = 12
    samples = torus_samples(2.0, 0.75, 480, 200)
    # Seen from 28 degrees off its axis, so the hole stays open, the axis wobbles round a
    # cone of 18: a turn about two axes that closes after one round, about 9 degrees a frame.
    tilt = rotation_x(math.radians(90 - 28))
    wobble = math.radians(18)
    frames = []
    for k in range(count):
        phase = 2 * math.pi * k / count
        rotation = product(tilt, product(rotation_z(wobble * math.cos(phase)),
                                         rotation_x(wobble * math.sin(phase))))
        frames.append(donut_frame(samples, rotation))
    return frames


# ---------------------------------------------------------------------------------------- quaz

QUAZ_ROWS, QUAZ_COLS = 33, 99
LETTER_TOP, LETTER_HEIGHT = 4, 24
# Each letter's left column and width; A is widest, so the counter above its bar stays open.
LETTERS = (("Q", 5, 19), ("U", 27, 19), ("A", 49, 22), ("Z", 74, 19))
STEM, BAR = 5.0, 3.0  # a stroke's thickness: columns across an upright, rows across a bar
# The letters rest in a medium shade, not the light one, whose sparse dots read as grain; the
# glint brightens them to full blocks. The plate round them is the light shade.
LETTER_REST, LETTER_GLOW, LETTER_GLINT = "\u2592", "\u2593", "\u2588"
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


def q_covers(x, y, left, width):
    top, height = LETTER_TOP, LETTER_HEIGHT
    # The tail crosses the closed bowl's lower right and ends below the baseline.
    down = y - (top + 17.5)
    if 0 <= down <= 8.5 and abs(x - (left + 9.5 + 1.5 * down)) <= 2.4:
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
    diagonal = 6.0  # its width along a row
    t = (y - (top + BAR)) / (height - 2 * BAR)
    right = left + width - (width - diagonal) * t
    return right - diagonal <= x <= right


COVERS = {"Q": q_covers, "U": u_covers, "A": a_covers, "Z": z_covers}


def quaz_mask():
    """Ink per cell: the cells a letter covers at least half of, from 4x4 samples in each."""
    mask = [[False] * QUAZ_COLS for _ in range(QUAZ_ROWS)]
    for letter, left, width in LETTERS:
        covers = COVERS[letter]
        # A few columns past the box on the right: room for the tail of the Q.
        for row in range(QUAZ_ROWS):
            for col in range(left - 1, left + width + 4):
                hits = sum(covers(col + (i + 0.5) / 4, row + (j + 0.5) / 4, left, width)
                           for j in range(4) for i in range(4))
                mask[row][col] |= hits >= 8
    return mask


def on_plate(row, col):
    """The plate's frame: a light border the whole width, which keeps the word off the edges."""
    width = QUAZ_COLS - 1
    if col >= width:
        return False
    return row in (0, QUAZ_ROWS - 1) or col < PLATE_SIDE or col >= width - PLATE_SIDE


# The glint: a slim slanted stripe, a bright core between softer edges, that crosses the word
# once a cycle without stopping; as it leaves the Z the next one enters at the foot of the Q.
GLINT_CORE, GLINT_EDGE = 4.0, 2.0  # columns along a row
# Columns it leans right for every row down: slanted across the Z's diagonal, not along it.
GLINT_LEAN = 1.0
GLINT_PERIOD = 119.0  # columns between one glint and the next


def glint_char(ahead):
    """The shade of a letter's cell `ahead` columns ahead of the glint's centre line."""
    distance = abs((ahead + GLINT_PERIOD / 2) % GLINT_PERIOD - GLINT_PERIOD / 2)
    if distance <= GLINT_CORE / 2:
        return LETTER_GLINT
    return LETTER_GLOW if distance <= GLINT_CORE / 2 + GLINT_EDGE else LETTER_REST


def without_specks(cells, smallest=5):
    """Unlit again, the bits of glint that touch a corner alone: they read as stray blocks."""
    rows, cols = len(cells), len(cells[0])
    seen = set()
    for row in range(rows):
        for col in range(cols):
            if cells[row][col] not in (LETTER_GLOW, LETTER_GLINT) or (row, col) in seen:
                continue
            piece, todo = [], [(row, col)]
            seen.add((row, col))
            while todo:
                r, c = todo.pop()
                piece.append((r, c))
                for nr, nc in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
                    if (0 <= nr < rows and 0 <= nc < cols and (nr, nc) not in seen
                            and cells[nr][nc] in (LETTER_GLOW, LETTER_GLINT)):
                        seen.add((nr, nc))
                        todo.append((nr, nc))
            if len(piece) < smallest:
                for r, c in piece:
                    cells[r][c] = LETTER_REST
    return cells


def quaz_frame(mask, centre):
    cells = []
    for row in range(QUAZ_ROWS):
        line = []
        for col in range(QUAZ_COLS):
            if on_plate(row, col):
                line.append(PLATE)
            elif not mask[row][col]:
                line.append(" ")
            else:
                lean = GLINT_LEAN * (row - QUAZ_ROWS / 2)
                line.append(glint_char(col + 0.5 - lean - centre))
        cells.append(line)
    return "\n".join("".join(line).rstrip() for line in without_specks(cells))


def quaz_frames():
    count = 14
    mask = quaz_mask()
    # The first frame falls between two sweeps; the glint enters at the foot of the Q next.
    return [quaz_frame(mask, -8 + GLINT_PERIOD * k / count) for k in range(count)]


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
