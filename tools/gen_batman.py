#!/usr/bin/env python3
"""Writes frames/art/batman.txt: a night skyline under a searchlight that sweeps its beam across
the sky and throws the bat emblem onto the clouds. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/batman.txt"
W, H = 113, 38
FRAMES = 34

LAMP_X, LAMP_Y = 56.5, 28.0
SWEEP = 27.0
SPOT_TOP = 0  # the emblem's halo row; the oval starts under it

# The emblem as the searchlight throws it: a lit oval with the bat left dark inside, its wing
# tips and ears well clear of the rim so it reads as the emblem and not as a notched ring.
OVAL_HALF_WIDTH, OVAL_HALF_HEIGHT = 27.5, 8.0
# The bat's silhouette as its top and bottom row in each column of its left half, from the wing
# tip to the middle: the wing's upper edge dips to the shoulder under a pointed ear, and its
# lower edge runs in two scallops down to the tail.
BAT_TOP = 3
BAT_TOP_EDGE = [0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3, 3, 0, 1, 1]
BAT_BOTTOM_EDGE = [1, 3, 4, 5, 6, 6, 5, 4, 5, 6, 7, 7, 6, 6, 7, 8, 9, 10, 10]


def emblem():
    """The oval's rows, with a blank halo a cell wide above and beside it (the beam meets it
    below) so that clouds and stars never touch its rim."""
    width, height = round(2 * OVAL_HALF_WIDTH), round(2 * OVAL_HALF_HEIGHT)
    top, bottom = BAT_TOP_EDGE + BAT_TOP_EDGE[-2::-1], BAT_BOTTOM_EDGE + BAT_BOTTOM_EDGE[-2::-1]
    bat_left = (width - len(top)) // 2

    def lit(x, y, grow=0.0):
        across = (x + 0.5 - width / 2) / (OVAL_HALF_WIDTH + grow)
        down = (y + 0.5 - height / 2) / (OVAL_HALF_HEIGHT + grow / 2)
        return across**2 + down**2 <= 1

    def in_bat(x, y):
        column = x - bat_left
        return 0 <= column < len(top) and top[column] <= y - BAT_TOP <= bottom[column]

    rows = []
    for y in range(-1, height):
        cells = (" " if in_bat(x, y) else "#" if lit(x, y) else "%" if lit(x, y, 1.5) else " "
                 for x in range(-1, width + 1))
        rows.append("".join(cells).rstrip())
    return rows


EMBLEM = emblem()
EMBLEM_HALF = OVAL_HALF_WIDTH + 1
# The beam leaves the oval from under its last row, a little wider than that row.
BEAM_TOP_ROW = len(EMBLEM) - 1
BEAM_TOP_HALF = EMBLEM[BEAM_TOP_ROW].count("#") / 2 + 1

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
    (7, 16, 24, "::", "antenna"),
    (15, 23, 30, "[]", None),
    (22, 31, 22, "||", "spire"),
    (30, 37, 28, "[]", None),
    (36, 45, 27, "::", "tank"),
    (44, 50, 31, "[]", None),
    (49, 64, 29, "[]", "lamp"),
    (63, 70, 30, "::", None),
    (69, 78, 26, "||", "steps"),
    (77, 85, 21, "[]", "antenna"),
    (84, 93, 28, "::", None),
    (92, 99, 31, "[]", None),
    (98, 106, 24, "||", "spire"),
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
    # A shallow edge climbs through the row in four steps, "_.-'", so it rises smoothly instead
    # of in a stair of underscores and slashes.
    low, high = sorted((x_bottom, x_top))
    cells = []
    for x in range(math.floor(low), math.floor(high) + 1):
        climbed = min(max((x + 0.5 - x_bottom) / (x_top - x_bottom), 0.0), 1.0)
        cells.append((x, "_.-'"[min(3, int(climbed * 4))]))
    return cells


def draw_beam(canvas, spot_x):
    top = SPOT_TOP + BEAM_TOP_ROW

    def edge(y, side):
        t = (y - top) / (LAMP_Y - top)
        return spot_x + side * BEAM_TOP_HALF + (LAMP_X + side * 0.8 - spot_x - side * BEAM_TOP_HALF) * t

    for y in range(top, int(LAMP_Y)):
        left = edge_cells(edge(y, -1), edge(y + 1, -1))
        right = edge_cells(edge(y, 1), edge(y + 1, 1))
        for x in range(max(x for x, _ in left) + 1, min(x for x, _ in right)):
            canvas.put(x, y, ["%"])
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
    for building in BUILDINGS:
        draw_building(canvas, *building)
    canvas.put(left, SPOT_TOP, EMBLEM, opaque=True)
    return canvas.text()


def render():
    return artfile.join_frames(frame(offset) for offset in sweep_offsets())


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
