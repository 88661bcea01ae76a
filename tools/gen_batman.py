#!/usr/bin/env python3
"""Writes frames/art/batman.txt: a night skyline under a searchlight that sweeps its beam across
the sky and throws the bat emblem onto the clouds. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/batman.txt"
W, H = 113, 38
FRAMES = 34

LAMP_X, LAMP_Y = 56.5, 28.0
SWEEP = 29.6
SPOT_TOP = 1

# The emblem as the searchlight throws it: the lit oval with the bat left dark inside.
EMBLEM = """\
             ################
        ##########################
     ############# #### #############
   ## ###########        ########### ##
  ##     ######            ######     ##
 ##                                    ##
##                                      ##
##                                      ##
## ###                              ### ##
 ####### ###                  ### #######
  ############ ##        ## ############
   ################    ################
     ###############  ###############
        ##########################
             ################""".split("\n")
EMBLEM_HALF = 21
# The beam leaves the oval from under its last but one row, as wide as that row.
BEAM_TOP_ROW, BEAM_TOP_HALF = 13, 13.0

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


def put(grid, x, y, text):
    for k, c in enumerate(text):
        if 0 <= y < H and 0 <= x + k < W:
            grid[y][x + k] = c


def put_opaque(grid, left, top, lines):
    """Draws a picture that hides what is behind it between the outermost marks of each row."""
    for row, line in enumerate(lines):
        first = len(line) - len(line.lstrip())
        put(grid, left + first, top + row, line[first:].rstrip())


def draw_building(grid, left, right, roof, windows, extra):
    for y in range(roof + 1, H):
        put(grid, left, y, "|" + " " * (right - left - 1) + "|")
    put(grid, left + 1, roof, "_" * (right - left - 1))
    for y in range(roof + 2, H, 2):
        for x in range(left + 2, right - 2, 3):
            # A fixed scatter of lit windows; the rest of the block is dark.
            if (x * 7 + y * 13 + left) % 5 < 3:
                put(grid, x, y, windows)
    middle = (left + right) // 2
    if extra == "antenna":
        put(grid, middle, roof - 4, "+")
        for y in range(roof - 3, roof + 1):
            put(grid, middle, y, "|")
    elif extra == "spire":
        half = (right - left) // 2
        for k in range(half):
            put(grid, middle - k, roof - half + k, "/" + " " * (2 * k) + "\\")
        put(grid, middle, roof - half - 1, "|")
    elif extra == "tank":
        put(grid, middle - 2, roof - 3, " ____")
        put(grid, middle - 2, roof - 2, "(____)")
        put(grid, middle - 2, roof - 1, " |  |")
        put(grid, middle - 2, roof, "_|__|_")
    elif extra == "steps":
        put(grid, left + 2, roof - 2, " " + "_" * (right - left - 5))
        put(grid, left + 2, roof - 1, "|" + " " * (right - left - 5) + "|")
        put(grid, left + 2, roof, "|" + "_" * (right - left - 5) + "|")
    elif extra == "lamp":
        x = int(LAMP_X)
        put(grid, x - 1, roof - 1, "[=]")
        put(grid, x - 2, roof, "_/_\\_")


def edge_cells(x_top, x_bottom):
    """The characters of a straight edge across one row, entering below at x_bottom."""
    lean = x_top - x_bottom
    if abs(lean) <= 1.3:
        glyph = "|" if abs(lean) < 0.45 else "/" if lean > 0 else "\\"
        return [(math.floor((x_top + x_bottom) / 2), glyph)]
    # Shallow edges run along the foot of the row and climb at its end.
    if lean > 0:
        cells = [(x, "_") for x in range(math.floor(x_bottom), math.floor(x_top))]
        return cells + [(math.floor(x_top), "/")]
    cells = [(x, "_") for x in range(math.floor(x_top) + 1, math.floor(x_bottom) + 1)]
    return [(math.floor(x_top), "\\")] + cells


def draw_beam(grid, spot_x):
    top = SPOT_TOP + BEAM_TOP_ROW

    def edge(y, side):
        t = (y - top) / (LAMP_Y - top)
        return spot_x + side * BEAM_TOP_HALF + (LAMP_X + side * 0.8 - spot_x - side * BEAM_TOP_HALF) * t

    for y in range(top, int(LAMP_Y)):
        left = edge_cells(edge(y, -1), edge(y + 1, -1))
        right = edge_cells(edge(y, 1), edge(y + 1, 1))
        for x in range(max(x for x, _ in left) + 1, min(x for x, _ in right)):
            put(grid, x, y, " ")
        for x, c in left + right:
            put(grid, x, y, c)


def frame(offset):
    grid = [[" "] * W for _ in range(H)]
    for x, y, c in stars():
        grid[y][x] = c
    for left, top, shape in CLOUDS:
        put_opaque(grid, left, top, CLOUD_SHAPES[shape].split("\n"))

    left = math.floor(LAMP_X + offset - EMBLEM_HALF + 0.5)
    spot_x = left + EMBLEM_HALF
    draw_beam(grid, spot_x)
    for building in BUILDINGS:
        draw_building(grid, *building)
    put_opaque(grid, left, SPOT_TOP, EMBLEM)
    return "\n".join("".join(row).rstrip() for row in grid)


def render():
    return artfile.join_frames(frame(offset) for offset in sweep_offsets())


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
