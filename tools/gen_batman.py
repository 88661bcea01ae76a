#!/usr/bin/env python3
"""Writes frames/art/batman.txt: a night skyline under a searchlight that sweeps its beam across
the sky and throws the bat emblem onto the clouds. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/batman.txt"
W, H = 113, 38
FRAMES = 34

LAMP_X, LAMP_Y = 56.5, 30.0
SWEEP = 22.0
SPOT_TOP = 0  # the emblem's halo row; the oval starts under it

# The emblem as the searchlight throws it: a lit oval with the bat left dark inside, the bat
# drawn as a curved outline and sampled finely, so its ears, wing tips and scallops keep their
# shape at the scale of character cells.
OVAL_COLUMNS, OVAL_ROWS = 63, 19
HALF_WIDTH, HALF_HEIGHT = OVAL_COLUMNS / 2, float(OVAL_ROWS)  # in cells across, half rows down


def cubic(a, b, c, d, steps=24):
    """Points along a cubic curve from a to d, a itself left out."""
    points = []
    for k in range(1, steps + 1):
        t = k / steps
        s = 1 - t
        points.append(tuple(s**3 * p + 3 * s * s * t * q + 3 * s * t * t * r + t**3 * w
                            for p, q, r, w in zip(a, b, c, d)))
    return points


def scallop(a, b, depth):
    """An arc from a to b that bows up into the wing by depth."""
    across = (b[1] - a[1], a[0] - b[0])
    size = math.hypot(*across)
    lift = [depth * 4 / 3 * v / size for v in across]
    if lift[1] > 0:
        lift = [-v for v in lift]
    bend = lambda t: tuple(p + (q - p) * t + l for p, q, l in zip(a, b, lift))
    return cubic(a, bend(0.25), bend(0.75), b, 16)


def bat_outline():
    """The bat, in units of the oval's half width and half height, y down: the right half from
    the crown to the tail, mirrored. Pointed ears, a wing whose upper edge sags between the
    shoulder and a raised tip, and two scallops under each wing before the tail."""
    def at(x, y):
        return (x / 27.5, y / 16)
    right = [at(0, -8.5), at(1.1, -8.5), at(3.0, -13.8)]
    right += cubic(at(3.0, -13.8), at(3.8, -11), at(4.5, -9), at(5.0, -7.8), 6)
    right += cubic(at(5.0, -7.8), at(5.2, -7.0), at(5.6, -6.5), at(6.4, -6.3), 4)
    right += cubic(at(6.4, -6.3), at(11, -3.4), at(17, -2.8), at(22.2, -8.6))
    right += cubic(at(22.2, -8.6), at(23.8, -5.4), at(24.9, -2.2), at(24.7, 1.4))
    right += scallop(at(24.7, 1.4), at(17.0, 5.0), 3.0 / 16)
    right += scallop(at(17.0, 5.0), at(9.6, 8.2), 2.8 / 16)
    right += cubic(at(9.6, 8.2), at(5.0, 9.0), at(1.8, 11.2), at(0, 14.0))
    return right + [(-x, y) for x, y in reversed(right[1:-1])]


def crossings(outline, y):
    xs = []
    for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]):
        if (y0 <= y) != (y1 <= y):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    return sorted(xs)


# Each cell is sampled 8 x 16 and split into quarters; the quarters that are mostly lit choose
# the character, so an edge can run through the top or bottom half of a row.
SAMPLES_ACROSS, SAMPLES_DOWN = 8, 16
QUARTERS = {
    "1111": "8", "0000": " ", "1100": '"', "0011": "o", "1110": "P", "1101": "Y", "1011": "b",
    "0111": "d", "1000": "'", "0100": "'", "0010": ".", "0001": ".", "1010": "[", "0101": "]",
    "1001": "\\", "0110": "/",
}


def lit_quarters(column, row, outline):
    """How many samples of each quarter of a cell (top left, top right, bottom left, bottom
    right) fall in the oval and outside the bat; the oval's cells count from column 0, row 0."""
    counts = [0, 0, 0, 0]
    for j in range(SAMPLES_DOWN):
        y = (2 * row + (j + 0.5) * 2 / SAMPLES_DOWN) / HALF_HEIGHT - 1
        xs = crossings(outline, y)
        for i in range(SAMPLES_ACROSS):
            x = (column + (i + 0.5) / SAMPLES_ACROSS) / HALF_WIDTH - 1
            if x * x + y * y <= 1 and sum(1 for c in xs if c < x) % 2 == 0:
                counts[2 * (j >= SAMPLES_DOWN // 2) + (i >= SAMPLES_ACROSS // 2)] += 1
    return counts


def emblem():
    """The oval's rows, with a blank halo a cell wide above and beside it (the beam meets it
    below) so that clouds and stars never touch its rim."""
    outline = bat_outline()
    most = SAMPLES_ACROSS * SAMPLES_DOWN / 8  # half the samples of a quarter

    def in_oval(x, y, grow=0.0):
        across = (x + 0.5 - HALF_WIDTH) / (HALF_WIDTH + grow)
        down = (2 * y + 1 - HALF_HEIGHT) / (HALF_HEIGHT + grow)
        return across**2 + down**2 <= 1

    rows = []
    for y in range(-1, OVAL_ROWS):
        cells = []
        for x in range(-1, OVAL_COLUMNS + 1):
            key = "".join("1" if n >= most else "0" for n in lit_quarters(x, y, outline))
            halo = key == "0000" and in_oval(x, y, 1.5) and not in_oval(x, y)
            cells.append("%" if halo else QUARTERS[key])
        rows.append("".join(cells).rstrip())
    return rows


EMBLEM = emblem()
EMBLEM_HALF = HALF_WIDTH + 1
# The beam leaves the oval from under its last row, a little wider than that row's lit middle.
BEAM_TOP_ROW = len(EMBLEM) - 1
BEAM_TOP_HALF = EMBLEM[BEAM_TOP_ROW].count("8") / 2 + 1

# Clouds as (left column, top row, drawing); each is opaque between its outermost marks.
CLOUD_SHAPES = {
    "wide": """\
          .-~~~-.
   .-~~-.'       '.-~~-.
  (                     )
   '-.__.-~~~~~~~-.__.-'""",
    "small": """\
     .--.
  .-(    )-.
 (          )
  '-.____.-'""",
    "long": """\
        .-~~-.        .-~-.
   .-~~'      '~~-.-~'     '-.
  (                           )
   '~-.___.-~~~-.____.-~~-.__.'""",
}
CLOUDS = [(3, 3, "wide"), (38, 9, "small"), (70, 2, "long"), (92, 9, "small")]

# Buildings as (left wall, right wall, roof row, windows, extra); drawn back to front.
BUILDINGS = [
    (0, 8, 29, "[]", None),
    (7, 16, 25, "::", "antenna"),
    (15, 23, 30, "[]", None),
    (22, 31, 25, "||", "spire"),
    (30, 37, 28, "[]", None),
    (36, 45, 27, "::", "tank"),
    (44, 50, 31, "[]", None),
    (49, 64, 31, "[]", "lamp"),
    (63, 70, 30, "::", None),
    (69, 78, 26, "||", "steps"),
    (77, 85, 24, "[]", "antenna"),
    (84, 93, 28, "::", None),
    (92, 99, 31, "[]", None),
    (98, 106, 25, "||", "spire"),
    (105, 112, 29, "::", None),
]


def sweep_offsets():
    """Where the oval sits in each frame, relative to the lamp. It crosses the sky at an even
    pace and slows into each turn; frame 8 and frame 25 fall on the turns, so none repeats."""
    fine = 64
    speed = lambda k: math.tanh(1.5 * math.cos(2 * math.pi * (k + fine / 2) / (fine * FRAMES)))
    position, path = 0.0, []
    for k in range(fine * FRAMES):
        path.append(position)
        position += (speed(k) + speed(k + 1)) / 2
    path = [p - (max(path) + min(path)) / 2 for p in path]
    return [SWEEP * path[k * fine] / max(path) for k in range(FRAMES)]


def stars():
    seed = 20231
    points = []
    while len(points) < 44:
        seed = (seed * 1103515245 + 12345) % 2**31
        x = seed >> 8
        seed = (seed * 1103515245 + 12345) % 2**31
        points.append((x % W, (seed >> 8) % 24, "*" if seed % 9 == 0 else "."))
    return points


def draw_building(canvas, left, right, roof, windows, extra):
    inside = right - left - 1
    canvas.put(left, roof, [" " + "_" * inside] + ["|" + " " * inside + "|"] * (H - roof), opaque=True)
    for y in range(roof + 2, H, 2):
        for x in range(left + 2, right - 2, 3):
            # A fixed scatter of lit windows; the rest of the block is dark.
            if (x * 7 + y * 13 + left) % 5 < 3:
                canvas.put(x, y, [windows])
    middle = (left + right) // 2
    if extra == "antenna":
        canvas.put(middle, roof - 4, ["+", "|", "|", "|", "|"])
    elif extra == "spire":
        half = (right - left) // 2
        canvas.put(middle, roof - half - 1, ["|"])
        for k in range(half):
            canvas.put(middle - k, roof - half + k, ["/" + " " * (2 * k) + "\\"], opaque=True)
    elif extra == "tank":
        canvas.put(middle - 2, roof - 3, [" ____", "(____)", " |  |", "_|__|_"], opaque=True)
    elif extra == "steps":
        step = right - left - 5
        canvas.put(left + 2, roof - 2, [" " + "_" * step, "|" + " " * step + "|", "|" + "_" * step + "|"],
                   opaque=True)
    elif extra == "lamp":
        x = int(LAMP_X)
        canvas.put(x - 2, roof - 1, [" [=]", "_/_\\_"])


def edge_cells(x_top, x_bottom):
    """The characters of a straight edge across one row, entering below at x_bottom."""
    lean = x_top - x_bottom
    if abs(lean) <= 1.3:
        glyph = "|" if abs(lean) < 0.45 else "/" if lean > 0 else "\\"
        return [(math.floor((x_top + x_bottom) / 2), glyph)]
    # A shallow edge runs along the foot of the row and climbs at its upper end, "__/", so each
    # row's stroke meets the next one's and the edge reads as one line.
    low, high = math.floor(min(x_top, x_bottom)), math.floor(max(x_top, x_bottom))
    climb = high if lean > 0 else low
    return [(x, ("/" if lean > 0 else "\\") if x == climb else "_") for x in range(low, high + 1)]


# The beam's light, faint enough that its sweep over a cell is no flash.
BEAM_FILL = ":"


def draw_beam(canvas, spot_x):
    top = SPOT_TOP + BEAM_TOP_ROW

    def edge(y, side):
        t = (y - top) / (LAMP_Y - top)
        return spot_x + side * BEAM_TOP_HALF + (LAMP_X + side * 0.8 - spot_x - side * BEAM_TOP_HALF) * t

    for y in range(top, int(LAMP_Y)):
        left = edge_cells(edge(y, -1), edge(y + 1, -1))
        right = edge_cells(edge(y, 1), edge(y + 1, 1))
        fill = range(max(x for x, _ in left) + 1, min(x for x, _ in right))
        canvas.put(fill.start, y, [BEAM_FILL * len(fill)])
        for x, c in left + right:
            canvas.put(x, y, [c])


def frame(offset):
    canvas = artfile.Canvas(W, H)
    for x, y, c in stars():
        canvas.put(x, y, [c])
    for left, top, shape in CLOUDS:
        canvas.put(left, top, CLOUD_SHAPES[shape].split("\n"), opaque=True)

    left = math.floor(LAMP_X + offset - EMBLEM_HALF + 0.5)
    draw_beam(canvas, left + EMBLEM_HALF)
    canvas.put(left, SPOT_TOP, EMBLEM, opaque=True)
    for building in BUILDINGS:
        draw_building(canvas, *building)
    return canvas.text()


def render():
    return artfile.join_frames(frame(offset) for offset in sweep_offsets())


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
