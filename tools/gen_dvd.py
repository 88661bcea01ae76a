#!/usr/bin/env python3
"""Writes frames/art/dvd.txt: a disc logo bouncing round a dark screen, recorded as 24-bit colour
cells and cut into frames of 150 rows. With --check it compares instead of writing. Either way it
then reads the file back and checks what a viewer sees: every frame shows one whole logo of one
colour, moving at a steady speed over the whole loop and its seam, turning back only at the
edges, meeting all four, and changing colour exactly as it reaches one.

A frame may end in the middle of a picture, and the terminal then shows the top of that picture
over the bottom of the one before. So the logo holds still, in one colour, through all the
pictures of a frame, and moves from frame to frame: no frame shows two logos or two colours."""
import re
import sys
from collections import Counter
from fractions import Fraction
from pathlib import Path

import artfile

ART = Path("frames/art/dvd.txt")

WIDTH, HEIGHT = 100, 28
PICTURES = 182
ROWS_PER_FRAME = 150
FRAMES = -(-PICTURES * HEIGHT // ROWS_PER_FRAME)

BACKGROUND = (3, 3, 8)
# One colour per bounce, four bounces a loop, so the colours come round with the motion. They
# differ in hue but hardly in brightness (relative luminance 0.22 to 0.28), so a change of colour
# is no flash of the logo's whole area. None has more than six digits: every digit past three
# costs a byte in each of the logo's cells, and the frames must stay under 245 000 bytes.
PALETTE = [
    (255, 80, 0),
    (0, 160, 99),
    (255, 0, 99),
    (99, 160, 0),
]

# Letters seven rows tall over a flat disc with its hole.
LETTER_D = ["#######...", "###..####.", "###....###", "###....###", "###....###", "###..####.",
            "#######..."]
LETTER_V = ["###....###", "###....###", ".###..###.", ".###..###.", "..######..", "..######..",
            "...####..."]
DISC = ["....########################....", "#############......#############",
        "....########################...."]
LOGO = "\n".join([".".join(row) for row in zip(LETTER_D, LETTER_V, LETTER_D)]
                 + ["." * len(DISC[0])] + DISC)

# The frames at which the logo reaches each wall, near and far in turn, over the loop. The logo
# is 32 by 11 cells, so it has 68 columns and 17 rows to travel: meeting both sides in a loop of
# 34 frames takes 4 columns a frame, and the top and bottom 1 row a frame, both whole cells, so
# every step is the same. The turns up and down fall halfway between those across, so the
# bounces come every 8 or 9 frames and the logo meets each wall once a loop.
ARRIVALS = {"across": [0, 17], "up and down": [8, 25]}

CELL = "\x1b[38;2;{};{};{}m\u2588"
UP = "\x1b[A"
RESET = "\x1b[0m"


def logo_cells() -> list[tuple[int, int]]:
    lines = LOGO.split("\n")
    return [(x, y) for y, line in enumerate(lines) for x, c in enumerate(line) if c == "#"]


def spans() -> dict:
    lines = LOGO.split("\n")
    return {"across": WIDTH - len(lines[0]), "up and down": HEIGHT - len(lines)}


def along(frame: int, arrivals: list[int], span: int) -> int:
    """Where the logo is on one axis: between two arrivals it moves from one wall to the other
    at a steady speed, rounded to whole cells."""
    times = arrivals + [arrivals[0] + FRAMES]
    for index, (start, end) in enumerate(zip(times, times[1:])):
        if start <= frame < end or start <= frame + FRAMES < end:
            travelled = Fraction((frame - start) % FRAMES, end - start)
            break
    from_near = index % 2 == 0
    offset = int(span * travelled + Fraction(1, 2))
    return offset if from_near else span - offset


def colour_at(frame: int) -> int:
    """The palette index: the colour turns at every arrival at a wall."""
    arrived = sum(1 for times in ARRIVALS.values() for time in times if time <= frame)
    return (arrived - 1) % len(PALETTE)


def frame_logos() -> list[tuple[int, int, int]]:
    """The logo's top left cell and palette index in every frame."""
    span = spans()
    return [
        (
            along(frame, ARRIVALS["across"], span["across"]),
            along(frame, ARRIVALS["up and down"], span["up and down"]),
            colour_at(frame),
        )
        for frame in range(FRAMES)
    ]


def frame_of(picture: int) -> int:
    """The frame a picture is drawn in: the one its first row falls in. Its other rows stand under
    the next frame's first picture, which overdraws them."""
    return picture * HEIGHT // ROWS_PER_FRAME


def rows() -> list[str]:
    cells = logo_cells()
    background = CELL.format(*BACKGROUND)
    logos = frame_logos()
    out = []
    for picture in range(PICTURES):
        px, py, colour = logos[frame_of(picture)]
        grid = [[background] * WIDTH for _ in range(HEIGHT)]
        paint = CELL.format(*PALETTE[colour])
        for x, y in cells:
            grid[py + y][px + x] = paint
        for y, line in enumerate(grid):
            prefix = UP * HEIGHT if picture > 0 and y == 0 else ""
            out.append(prefix + "".join(line))
    return out


def art() -> str:
    recording = rows()
    frames = [
        "\n".join(recording[start : start + ROWS_PER_FRAME])
        for start in range(0, len(recording), ROWS_PER_FRAME)
    ]
    frames[-1] += "\n" + RESET
    return artfile.join_frames(frames)


CELL_PATTERN = re.compile("\x1b" + r"\[38;2;(\d+);(\d+);(\d+)m" + "\u2588")


def cells_of(row: str, number: int) -> list:
    cells = [tuple(map(int, m)) for m in CELL_PATTERN.findall(row)]
    if len(cells) != WIDTH or CELL_PATTERN.sub("", row):
        raise ValueError(f"row {number} is not {WIDTH} colour cells")
    return cells


def pictures_of(path) -> list:
    """The recording in a file as pictures of rows of (red, green, blue) cells."""
    rows = "\n".join(artfile.read_frames(path)).split("\n")
    if rows[-1] != RESET:
        raise ValueError("the recording does not end with the reset")
    rows = [row.removeprefix(UP * HEIGHT) for row in rows[:-1]]
    if len(rows) % HEIGHT:
        raise ValueError(f"{len(rows)} rows are no whole number of pictures")
    grid = [cells_of(row, number) for number, row in enumerate(rows)]
    return [grid[start : start + HEIGHT] for start in range(0, len(grid), HEIGHT)]


def screens_of(path) -> list:
    """What a terminal shows after each frame: the frame's rows drawn one under the other from
    the top, each picture's cursor-ups taking the cursor back to the top row."""
    shown = []
    for frame in artfile.read_frames(path):
        screen, y = {}, 0
        for number, row in enumerate(frame.removesuffix("\n" + RESET).split("\n")):
            if row.startswith(UP * HEIGHT):
                row, y = row.removeprefix(UP * HEIGHT), max(0, y - HEIGHT)
            screen[y] = cells_of(row, number)
            y += 1
        shown.append([screen[y] for y in range(HEIGHT)])
    return shown


class Track:
    """Where the logo is in every picture, or every frame's screen: the cells that differ from
    the background."""

    def __init__(self, pictures, problems, background=None, noun="picture"):
        self.background = background or Counter(
            cell for row in pictures[0] for cell in row
        ).most_common(1)[0][0]
        self.logos = []  # (left, top, colour) of each picture
        first_shape = None
        for index, picture in enumerate(pictures):
            cells = {
                (x, y): cell
                for y, row in enumerate(picture)
                for x, cell in enumerate(row)
                if cell != self.background
            }
            colours = set(cells.values())
            if len(colours) != 1:
                problems.append(f"{noun} {index}: the logo is drawn in {len(colours)} colours")
                if not colours:
                    return
            left, top = min(x for x, _ in cells), min(y for _, y in cells)
            shape = {(x - left, y - top) for x, y in cells}
            if first_shape is None:
                first_shape = shape
                self.width = max(x for x, _ in shape) + 1
                self.height = max(y for _, y in shape) + 1
            elif shape != first_shape:
                problems.append(f"{noun} {index}: the logo does not keep its shape")
            self.logos.append((left, top, min(colours)))


def check_axis(at, far_edge, axis, problems) -> int:
    """One axis over the whole loop of frames, the seam back to the first included. Returns how
    often the logo turned back."""
    count = len(at)
    steps = [at[(i + 1) % count] - at[i] for i in range(count)]
    if not any(steps):
        problems.append(f"{axis}: the logo never moves")
        return 0
    if 0 in steps:
        problems.append(f"{axis}: the logo stalls after frame {steps.index(0)}")
        return 0
    # A steady speed, give or take the rounding to whole cells, and within an eighth of it the
    # other way.
    speeds = []
    for way in (1, -1):
        going = [abs(step) for step in steps if step * way > 0]
        if max(going) - min(going) > 1:
            problems.append(f"{axis}: steps of {min(going)} to {max(going)} cells one way")
        speeds.append(sum(going) / len(going))
    if min(speeds) < max(speeds) * 7 / 8:
        problems.append(f"{axis}: {speeds[0]:.2f} cells a frame one way, {speeds[1]:.2f} the other")
    sizes = [abs(step) for step in steps]
    if max(sizes) > 8:
        problems.append(f"{axis}: jumps {max(sizes)} cells in a frame")
    for edge, name in ((0, "near"), (far_edge, "far")):
        if edge not in at:
            problems.append(f"{axis}: the logo never meets the {name} edge")
    turns = 0
    for i in range(count):
        if (steps[i - 1] > 0) != (steps[i] > 0):
            turns += 1
            if at[i] not in (0, far_edge):
                problems.append(f"{axis}: turns back at {at[i]}, frame {i}")
    return turns


def colour_problems(logos, rightmost, lowest, bounces) -> list:
    problems = []

    def edges(logo):
        left, top, _ = logo
        return (left == 0, left == rightmost, top == 0, top == lowest)

    changes = 0
    count = len(logos)
    for index in range(count):
        before, after = logos[index], logos[(index + 1) % count]
        arrives = any(now and not was for now, was in zip(edges(after), edges(before)))
        changes += after[2] != before[2]
        if (after[2] != before[2]) != arrives:
            problems.append(
                f"frame {(index + 1) % count}: the colour must turn exactly as the logo reaches"
                " an edge"
            )
    if changes != bounces:
        problems.append(f"{changes} colour changes for {bounces} bounces")
    return problems


def frame_problems(pictures, screens) -> list:
    """Every picture of a frame shows what the frame leaves on the screen, so no frame is torn."""
    problems = []
    for picture, drawn in enumerate(pictures):
        frame = frame_of(picture)
        if frame < len(screens) and drawn != screens[frame]:
            problems.append(f"picture {picture} differs from what frame {frame} shows")
            break
    return problems


def motion_problems(path) -> list:
    """What is wrong with the logo's motion in the recording of a file; nothing when it is right."""
    problems = []
    try:
        pictures = pictures_of(path)
        screens = screens_of(path)
    except ValueError as error:
        return [str(error)]
    if len(pictures) != PICTURES:
        problems.append(f"{len(pictures)} pictures, not {PICTURES}")
    if len(screens) != FRAMES:
        problems.append(f"{len(screens)} frames, not {FRAMES}")
    problems += frame_problems(pictures, screens)
    track = Track(screens, problems, noun="frame")
    if len(track.logos) != len(screens):
        return problems
    Track(pictures, problems, track.background)
    if max(track.background) > 9:
        problems.append(f"the background {track.background} is not dark")
    if track.width < 16 or track.height < 5:
        problems.append(f"a logo of {track.width} by {track.height} cells is too small to read")
    for index, (_, _, colour) in enumerate(track.logos):
        if max(colour) < 160:
            problems.append(f"frame {index}: the logo's colour {colour} is not bright")
    rightmost, lowest = WIDTH - track.width, HEIGHT - track.height
    lefts = [left for left, _, _ in track.logos]
    tops = [top for _, top, _ in track.logos]
    bounces = check_axis(lefts, rightmost, "across", problems)
    bounces += check_axis(tops, lowest, "up and down", problems)
    return problems + colour_problems(track.logos, rightmost, lowest, bounces)


def main():
    artfile.write_or_check({ART: art()})
    problems = motion_problems(ART)
    for problem in problems:
        print(f"{ART}: {problem}")
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
