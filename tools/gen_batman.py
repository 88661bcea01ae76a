#!/usr/bin/env python3
"""Writes frames/art/batman.txt: a night skyline under a searchlight that sweeps its beam across
the sky and throws the bat emblem onto the clouds. --check compares with the committed file."""
import math

import artfile

ART = "frames/art/batman.txt"
W, H = 113, 38
FRAMES = 34

# The searchlight's lens, in columns and rows; the beam leaves it this wide.
LAMP_X, LAMP_Y = 56.5, 30.4
LENS_HALF = 1.6
SWEEP = 17.0

# The emblem as the searchlight throws it: a lit oval with the bat left dark inside. Positions in
# the sky are in columns across and half rows down, so that a circle is round.
OVAL_HALF_WIDTH, OVAL_HALF_HEIGHT = 27.0, 16.5
OVAL_CENTRE_Y = 21.5  # half rows at the top of the sweep: two rows of sky above the oval
# The beam keeps its length as it pivots on the lamp, so the oval travels on an arc, lowest at
# the ends of the sweep; it keeps its shape, and the bat inside it stays whole.
BEAM_REACH = 2 * LAMP_Y - OVAL_CENTRE_Y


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
    right = [at(0, -8.5), at(1.1, -8.5), at(3.0, -13.0)]
    right += cubic(at(3.0, -13.0), at(3.8, -10.6), at(4.5, -9), at(5.0, -7.8), 6)
    right += cubic(at(5.0, -7.8), at(5.2, -7.0), at(5.6, -6.5), at(6.4, -6.3), 4)
    right += cubic(at(6.4, -6.3), at(11, -3.4), at(17, -2.8), at(22.2, -8.6))
    right += cubic(at(22.2, -8.6), at(23.8, -5.4), at(24.9, -2.2), at(24.7, 1.4))
    right += scallop(at(24.7, 1.4), at(17.0, 5.0), 3.0 / 16)
    right += scallop(at(17.0, 5.0), at(9.6, 8.2), 2.8 / 16)
    right += cubic(at(9.6, 8.2), at(5.0, 9.0), at(1.8, 11.2), at(0, 14.0))
    return right + [(-x, y) for x, y in reversed(right[1:-1])]


def bat_mask(size=1024):
    """The bat as a fine bitmap over the oval's square of units, looked up by inside_bat: each
    row is filled between the outline's crossings."""
    outline = bat_outline()
    rows = []
    for j in range(size):
        y = (j + 0.5) * 2 / size - 1
        xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1])
                    if (y0 <= y) != (y1 <= y))
        row = bytearray(size)
        for a, b in zip(xs[::2], xs[1::2]):
            for i in range(max(0, math.ceil((a + 1) * size / 2 - 0.5)),
                           min(size, math.ceil((b + 1) * size / 2 - 0.5))):
                row[i] = 1
        rows.append(row)
    return rows


BAT = bat_mask()


def inside_bat(u, v):
    i, j = int((u + 1) * len(BAT) / 2), int((v + 1) * len(BAT) / 2)
    return 0 <= i < len(BAT) and 0 <= j < len(BAT) and BAT[j][i] == 1


class Spot:
    """Where the beam meets the clouds in one frame: the oval's centre, half axes and turn."""

    def __init__(self, offset):
        self.x = LAMP_X + offset
        self.y = 2 * LAMP_Y - math.sqrt(BEAM_REACH ** 2 - offset ** 2)
        self.a, self.b = OVAL_HALF_WIDTH, OVAL_HALF_HEIGHT
        self.turn = 0.0

    def local(self, x, y):
        """A point of the sky in the oval's own units: its half axes are 1."""
        dx, dy = x - self.x, y - self.y
        c, s = math.cos(self.turn), math.sin(self.turn)
        return (dx * c + dy * s) / self.a, (-dx * s + dy * c) / self.b

    def point(self, u, v):
        c, s = math.cos(self.turn), math.sin(self.turn)
        return self.x + u * self.a * c - v * self.b * s, self.y + u * self.a * s + v * self.b * c

    def lit(self, x, y):
        u, v = self.local(x, y)
        return u * u + v * v <= 1 and not inside_bat(u, v)

    def near(self, x, y, margin):
        """Within margin (in oval units) outside the rim."""
        u, v = self.local(x, y)
        return u * u + v * v <= (1 + margin) ** 2

    def tangent(self, x, y, side):
        """The point where a line from (x, y) touches the oval on that side (-1 left, 1 right)."""
        u, v = self.local(x, y)
        d = math.hypot(u, v)
        angle = math.atan2(v, u) - side * math.acos(1 / d)
        return self.point(math.cos(angle), math.sin(angle))


# Each cell is sampled 8 x 16 and split into quarters; the quarters that are mostly lit choose
# the character, so an edge can run through the top or bottom half of a row.
ACROSS, DOWN = 8, 16
QUARTERS = {
    "1111": "8", "0000": " ", "1100": '"', "0011": "o", "1110": "P", "1101": "Y", "1011": "b",
    "0111": "d", "1000": "'", "0100": "'", "0010": ".", "0001": ".", "1010": "[", "0101": "]",
    "1001": "\\", "0110": "/",
}


def quarters(column, row, inside):
    """Which quarters of a cell (top left, top right, bottom left, bottom right) are mostly
    inside; positions in columns and half rows."""
    counts = [0, 0, 0, 0]
    for j in range(DOWN):
        y = 2 * row + (j + 0.5) * 2 / DOWN
        for i in range(ACROSS):
            if inside(column + (i + 0.5) / ACROSS, y):
                counts[2 * (j >= DOWN // 2) + (i >= ACROSS // 2)] += 1
    most = ACROSS * DOWN / 8
    return "".join("1" if n >= most else "0" for n in counts)


def without_specks(cells):
    """Drops small islands of light inside the bat, and bumps of one or two partly lit cells
    that rise into its dark from a lit edge: slivers between its scallops that would read as
    specks. Only the oval's rim and what joins it broadly stay lit."""
    dark = lambda cell: cells.get(cell, " ") == " "
    lit = {cell for cell, c in cells.items() if c != " "}
    kept = set()
    for start in lit:
        if start in kept:
            continue
        island, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            for step in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if step in lit and step not in island:
                    island.add(step)
                    todo.append(step)
        if len(island) > 12:
            kept |= island
    for x, y in sorted(kept):
        if not dark((x - 1, y)):
            continue
        run = [(x, y)]
        while (run[-1][0] + 1, y) in kept and cells[(run[-1][0] + 1, y)] != "8":
            run.append((run[-1][0] + 1, y))
        thin = len(run) <= 2 and cells[(x, y)] != "8" and dark((run[-1][0] + 1, y))
        if thin and (all(dark((cx, y - 1)) for cx, _ in run) or
                     all(dark((cx, y + 1)) for cx, _ in run)):
            kept -= set(run)
    return {cell: (c if cell in kept else " ") for cell, c in cells.items()}


def emblem(spot):
    """The oval's cells: the lit oval and the dark bat inside it."""
    cells = {}
    for row in range(0, 24):
        for column in range(W):
            if spot.near(column + 0.5, 2 * row + 1, 0.08):
                key = quarters(column, row, spot.lit)
                if key != "0000" or spot.near(column + 0.5, 2 * row + 1, 0.0):
                    cells[(column, row)] = QUARTERS[key]
    return without_specks(cells)


def halo(spot):
    """A blank ring round the oval, so that no star or wisp touches its rim."""
    return {(column, row): " " for row in range(0, 24) for column in range(W)
            if spot.near(column + 0.5, 2 * row + 1, 0.12)}


def beam_cells(spot):
    """The beam's light: from the lens to where its edges touch the oval. Each half of a cell
    lights when the beam covers most of it, so both edges, steep or shallow, are drawn alike."""
    left_lens, right_lens = (LAMP_X - LENS_HALF, 2 * LAMP_Y), (LAMP_X + LENS_HALF, 2 * LAMP_Y)
    left_top, right_top = spot.tangent(*left_lens, -1), spot.tangent(*right_lens, 1)
    outline = [left_lens, left_top, right_top, right_lens]

    def inside(x, y):
        if y > 2 * LAMP_Y:
            return False
        sides = [(a, b) for a, b in zip(outline, outline[1:] + outline[:1])]
        signs = [(bx - ax) * (y - ay) - (by - ay) * (x - ax) for (ax, ay), (bx, by) in sides]
        return all(s <= 0 for s in signs) or all(s >= 0 for s in signs) or spot.near(x, y, 0)

    cells = {}
    for row in range(H):
        for column in range(W):
            halves = []
            for half in (0, 1):
                hits = sum(inside(column + (i + 0.5) / 6, 2 * row + half + (j + 0.5) / 4)
                           for i in range(6) for j in range(4))
                halves.append(hits >= 12)
            mark = {(True, True): ":", (True, False): "'", (False, True): ".", (False, False): ""}
            if mark[tuple(halves)]:
                cells[(column, row)] = mark[tuple(halves)]
    return cells


def sweep_offsets():
    """Where the oval sits in each frame, relative to the lamp. It crosses the sky at an even
    pace and turns back briskly, in about a frame, so it never hangs at an end; each turn falls
    a quarter of a frame after frame 8 or 25, so no two frames round a turn are alike."""
    fine = 64
    speed = lambda k: math.tanh(5 * math.cos(2 * math.pi * (k + fine / 4) / (fine * FRAMES)))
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


# A few stars twinkle, each once a cycle at its own time: a brief flare of two cells' worth.
TWINKLE = ".+*+"
TWINKLING = {0: 2, 6: 11, 14: 20, 38: 28, 18: 6, 15: 15, 41: 24, 43: 31}


def star_at(index, char, frame):
    start = TWINKLING.get(index)
    if start is None or char != ".":
        return char
    age = (frame - start) % FRAMES
    return TWINKLE[age] if age < len(TWINKLE) else char


# Windows that are lit or put out partway through the night: (column, row, window, frames lit).
LIGHTS = [(59, 34, "[]", range(6, 23)), (53, 36, "[]", range(0, 14)),
          (84, 34, "::", range(19, 34))]


def lights(frame):
    return {(x + dx, y): (c if frame in lit else " ")
            for x, y, window, lit in LIGHTS for dx, c in enumerate(window)}


# Low wisps of haze along the horizon, behind the towers, where the oval never reaches.
HAZE = [
    (1, 21, ".-~~~~--~~-."), (16, 23, "_.-~~~~-._"), (89, 21, ".-~~--~~~-."),
    (99, 23, "_.-~~-._"),
]

# The skyline, back to front, as (left wall, right wall, roof row, windows, crown). The towers
# near the searchlight stand lower than its beam, so the light crosses open sky; the tall ones
# stand at the sides, beyond the beam's reach.
BUILDINGS = [
    (0, 9, 23, "[]", "antenna"),
    (8, 17, 27, "::", "tank"),
    (16, 24, 30, "||", None),
    (23, 31, 32, "[]", None),
    (30, 38, 33, "::", None),
    (37, 45, 34, "[]", None),
    (44, 49, 35, "||", None),
    (48, 65, 32, "[]", "lamp"),
    (64, 69, 35, "::", None),
    (68, 76, 34, "[]", None),
    (75, 83, 33, "||", None),
    (82, 90, 32, "::", None),
    (89, 97, 30, "[]", None),
    (96, 104, 27, "||", "steps"),
    (103, 112, 22, "::", "spire"),
]


def building(left, right, roof, windows, crown):
    """A block's cells: a roof line, walls, a scatter of lit windows, and its crown."""
    cells = {}

    def put(x, y, text):
        for dx, c in enumerate(text):
            cells[(x + dx, y)] = c

    inside = right - left - 1
    put(left, roof, " " + "_" * inside + " ")
    for y in range(roof + 1, H):
        put(left, y, "|" + " " * inside + "|")
    for y in range(roof + 2, H, 2):
        for x in range(left + 2, right - 2, 3):
            if (x * 7 + y * 13 + left) % 5 < 3:
                put(x, y, windows)
    middle = (left + right) // 2
    if crown == "antenna":
        for y in range(roof - 4, roof + 1):
            put(middle, y, "+" if y == roof - 4 else "|")
        put(middle - 1, roof, "_|_")
    elif crown == "spire":
        half = (right - left) // 2
        put(middle, roof - half - 1, "|")
        for k in range(half):
            put(middle - k, roof - half + k, "/" + " " * (2 * k) + "\\")
    elif crown == "tank":
        put(middle - 2, roof - 3, " ____ ")
        put(middle - 2, roof - 2, "(____)")
        put(middle - 2, roof - 1, " |  | ")
    elif crown == "steps":
        step = right - left - 5
        put(left + 2, roof - 2, " " + "_" * step + " ")
        put(left + 2, roof - 1, "|" + " " * step + "|")
    elif crown == "lamp":
        x = int(LAMP_X)
        put(x - 2, roof - 2, " ___ ")
        put(x - 2, roof - 1, "_|=|_")
    return cells


def frame(index, offset):
    grid = [[" "] * W for _ in range(H)]

    def lay(cells):
        for (x, y), c in cells.items():
            if 0 <= x < W and 0 <= y < H:
                grid[y][x] = c

    lay({(x, y): star_at(k, c, index) for k, (x, y, c) in enumerate(stars())})
    for x, y, text in HAZE:
        lay({(x + dx, y): c for dx, c in enumerate(text)})
    spot = Spot(offset)
    lay(halo(spot))
    lay(beam_cells(spot))
    lay(emblem(spot))
    for b in BUILDINGS:
        lay(building(*b))
    lay(lights(index))
    return "\n".join("".join(row).rstrip() for row in grid)


def render():
    return artfile.join_frames(frame(k, offset) for k, offset in enumerate(sweep_offsets()))


def main():
    artfile.write_or_check({ART: render()})


if __name__ == "__main__":
    main()
