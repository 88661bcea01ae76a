"""Renders the solid-object sets: donut and quaz. The knot and the coin have generators of their
own, gen_knot.cpp and gen_coin.cpp: the knot samples finer than a character cell, and the coin
is outlined in lines over its fills.

Run from the repository root: writes frames/art/{donut,quaz}.txt, or only the sets named as
arguments. With --check, renders in memory and exits 1 if a committed file differs.

Surfaces are sampled densely in object space once, then every frame rotates the samples,
projects them with perspective into a z-buffer of character cells and maps the light of the
nearest sample onto a ramp of characters. The letters of quaz are flat shapes, lit by a moving
band instead.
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


def render(samples, rotation, camera, light):
    """Per cell, the nearest surface as (nearness 1/z, cosine to the light, material), or None."""
    (a, b, c), (d, e, f), (g, h, i) = rotation
    lx, ly, lz = light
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
                nearest[at] = (ooz, tx * lx + ty * ly + tz * lz, material)
    return [nearest[r * cols:(r + 1) * cols] for r in range(rows)]


# --------------------------------------------------------------------------------------- donut

# Where the light glances straight off toward the eye: a few cells, solid enough to shine.
GLINT = "\u2593"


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


def rotation_about(axis, angle):
    x, y, z = normalized(*axis)
    c, s = math.cos(angle), math.sin(angle)
    t = 1 - c
    return ((c + x * x * t, x * y * t - z * s, x * z * t + y * s),
            (y * x * t + z * s, c + y * y * t, y * z * t - x * s),
            (z * x * t - y * s, z * y * t + x * s, c + z * z * t))


def donut_cell(lit, shine, ambient=0.06):
    """A cell of the donut from its cosines to the light and to the half-way vector."""
    if lit is None:
        return " "
    if max(0.0, shine[1]) ** 30 > 0.85:
        return GLINT
    level = ambient + (1 - ambient) * max(0.0, lit[1])
    return ASCII_RAMP[min(len(ASCII_RAMP) - 1, int(level * len(ASCII_RAMP)))]


def donut_floor(cols):
    """The ground it spins above: as wide as the canvas, so every frame keeps its width."""
    return "_" * cols


def donut_frames():
    count = 12
    rows, cols, distance, cols_per_unit = 23, 56, 8.0, 6.0
    light = normalized(-0.45, 0.55, -0.7)
    # Between the light and the eye, which looks along +z.
    halfway = normalized(light[0], light[1], light[2] - 1)
    samples = torus_samples(2.0, 0.85, 360, 160)
    # It tumbles end over end about a diameter, which brings it back to itself after half a
    # turn: 15 degrees a frame. The diameter leans on the screen so the turn reads in depth.
    lean = rotation_z(math.radians(-20))
    camera = Camera(rows=rows, cols=cols, centre_row=11.0, centre_col=27.5,
                    distance=distance, cols_per_unit=cols_per_unit)
    frames = []
    for k in range(count):
        rotation = product(lean, rotation_about((1, 0, 0), math.radians(20 + 180 * k / count)))
        lit = render(samples, rotation, camera, light)
        shine = render(samples, rotation, camera, halfway)
        lines = ["".join(donut_cell(a, b) for a, b in zip(*row)).rstrip()
                 for row in zip(lit, shine)]
        lines[rows - 1] = donut_floor(cols)
        frames.append("\n".join(lines))
    return frames


# ---------------------------------------------------------------------------------------- quaz

QUAZ_ROWS, QUAZ_COLS = 33, 99
LETTER_TOP, LETTER_HEIGHT = 4, 24
LETTER_WIDTH, LETTER_GAP, LETTER_LEFT = 19, 4, 5
STROKE_X, STROKE_Y = 4.5, 2.6  # one stroke's thickness, in columns and in rows
# The letters rest in a medium shade, not the light one, whose sparse dots read as grain;
# the band of light brightens them to full blocks. The plate round them is the light shade.
BLOCK_RAMP = "\u2592\u2593\u2588"
PLATE = "\u2591"
PLATE_SIDE = 2  # columns of each side of the plate; its top and bottom are a row each

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    u = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + u * dx), py - (ay + u * dy))


def letter_covers(letter, x, y):
    """Whether point (x, y) of a letter box is inked; x and y run 0..1 inside it, y downwards.
    Only the tail of the Q reaches outside the box."""
    w = LETTER_WIDTH
    # Rows are stretched to column units, so every stroke is STROKE_X columns thick.
    h = LETTER_HEIGHT * STROKE_X / STROKE_Y
    px, py = x * w, y * h
    half = STROKE_X / 2

    def near(ax, ay, bx, by, reach=half):
        return segment_distance(px, py, ax * w, ay * h, bx * w, by * h) <= reach

    if letter == "Q":
        # A stadium standing on end, broken where its tail runs out through it and below the
        # baseline: a tail that stayed inside the ring would read as an O.
        tail = (0.56, 0.74, 0.92, 1.02)
        if near(*tail):
            return True
        radius = w / 2 - half
        reach = max(0.0, abs(py - 0.46 * h) - (0.46 * h - half - radius))
        ring = abs(math.hypot(px - w / 2, reach) - radius) <= half
        return ring and not near(*tail, reach=half + 1.5)
    if not (0 <= x < 1 and 0 <= y < 1):
        return False
    if letter == "U":
        radius = w / 2 - half
        bottom = h - half - radius
        if py <= bottom:
            return abs(abs(px - w / 2) - radius) <= half
        return abs(math.hypot(px - w / 2, py - bottom) - radius) <= half
    if letter == "A":
        return (near(0.5, 0.06, 0.1, 0.95) or near(0.5, 0.06, 0.9, 0.95)
                or near(0.26, 0.64, 0.74, 0.64) or near(0.45, 0.06, 0.55, 0.06))
    if letter == "Z":
        return (near(0.12, 0.05, 0.88, 0.05) or near(0.12, 0.95, 0.88, 0.95)
                or near(0.86, 0.07, 0.14, 0.93))
    raise ValueError(letter)


def quaz_mask():
    """Ink per cell, from 4x4 samples in each cell."""
    mask = [[False] * QUAZ_COLS for _ in range(QUAZ_ROWS)]
    for index, letter in enumerate("QUAZ"):
        left = LETTER_LEFT + index * (LETTER_WIDTH + LETTER_GAP)
        # The whole height of the canvas and a column either side: room for the tail of the Q.
        for row in range(QUAZ_ROWS):
            for col in range(max(0, left - 1), min(QUAZ_COLS, left + LETTER_WIDTH + 1)):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        x = (col - left + (sx + 0.5) / 4) / LETTER_WIDTH
                        y = (row - LETTER_TOP + (sy + 0.5) / 4) / LETTER_HEIGHT
                        hits += letter_covers(letter, x, y)
                if hits >= 8:
                    mask[row][col] = True
    return without_spikes(mask)


def without_spikes(mask):
    """The mask less the cells that stick out alone, which read as stray marks at this size."""
    rows, cols = len(mask), len(mask[0])

    def inked(r, c):
        return 0 <= r < rows and 0 <= c < cols and mask[r][c]

    def spike(r, c):
        return sum(inked(r + dr, c + dc) for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))) <= 1

    return [[mask[r][c] and not spike(r, c) for c in range(cols)] for r in range(rows)]


def on_plate(row, col):
    """The plate's frame: a light border the whole width, which keeps the word off the edges."""
    width = QUAZ_COLS - 1
    if col >= width:
        return False
    return row in (0, QUAZ_ROWS - 1) or col < PLATE_SIDE or col >= width - PLATE_SIDE


def band_level(ahead):
    """Light (0..2) at a distance ahead of the band's centre; it fades slowly behind."""
    if ahead > 0:
        return 2 if ahead <= 5 else 1 if ahead <= 9 else 0
    return 2 if ahead >= -9 else 1 if ahead >= -19 else 0


def quaz_frames():
    count = 14
    mask = quaz_mask()
    # The band crosses the word in eleven frames, from clear of the Q to clear of the Z, and
    # the word rests unlit for the other three before the next sweep.
    first, step = -14, 12.5
    slant = 0.35
    frames = []
    for k in range(count):
        centre = first + step * k
        lines = []
        for row in range(QUAZ_ROWS):
            line = []
            for col in range(QUAZ_COLS):
                if on_plate(row, col):
                    line.append(PLATE)
                elif not mask[row][col]:
                    line.append(" ")
                else:
                    ahead = col + slant * (row - QUAZ_ROWS / 2) - centre
                    line.append(BLOCK_RAMP[band_level(ahead)])
            lines.append("".join(line).rstrip())
        frames.append("\n".join(lines))
    return frames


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
