#!/usr/bin/env python3
"""Draws frames/art/parrot.txt: a crested parrot dancing on a perch on a stand. Its feet grip
the perch and never move; it sways from them, the head two columns each way and the body less
the nearer its feet, and bobs its head at each side, the crest flicking up as it drops, while
its long tail swings against the sway. The head, the body's rows and the tail are drawn by
hand; the body's outline on each row is chosen from where the rows above and below it sit, so
the back and the chest stay one unbroken line however far it leans. --check compares with the
committed file."""

import artfile

ART = "frames/art/parrot.txt"
FRAMES = 10
HEIGHT, WIDTH = 18, 46

# The head's sway in columns, easing at each side, and its bob in rows, two beats a cycle: it
# drops at the end of each swing and comes up again as it passes the middle.
SWAY = [0, 1, 2, 2, 1, 0, -1, -2, -2, -1]
BOB = [0, 0, 0, 1, 1, 0, 0, 0, 1, 1]

HEAD_TOP = 2
HEAD = [
    "                        .-'\\ \\ \\--.",
    "                      .'      .-.  `.__",
    "                     /       ( @ ) .-. `.",
    "                    |         `-' (   \\ \\",
    "                    |              `.  \\|",
]
# The head's last row, the nape and the beak's tip; it overlays the body's first row when the
# head drops, so it hides nothing between them.
CHIN = "                    |                `-'V"
CHIN_BACK, CHIN_FRONT = 20, 39  # where the back and the chest continue below it
# The crest's feathers above the head's own row of them: they lag the bob, standing tall as the
# head drops and pressed flat as it rises.
CRESTS = {
    "up": ["                          \\ \\ \\"],
    "raised": ["                         \\ \\ \\", "                          \\ \\ \\"],
    "flat": [],
}

# Upright, from the shoulders to the rump on the feet: the back and the chest are each row's
# first and last mark, the folded wing between them.
BODY_TOP = HEAD_TOP + len(HEAD) + 1
BODY = [
    "                    |   _.----.        |",
    "                    | .'\\ \\ \\ \\ `.     |",
    "                    |/ \\ \\ \\ \\ \\ \\ \\   /",
    "                    / \\ \\ \\ \\ \\ \\ \\ \\ /",
    "                   / \\_\\_\\_\\_\\_\\_\\_\\.'",
]
RUMP_BACK = 18  # where the back goes on behind the perch, into the tail
# For each sway of the head, how far each row of the body leans with it, the back and wing apart
# from the chest, and the rump on the feet never: it bends most under the head. Leaning back,
# the back cannot bend further than a column without folding over the rump.
LEANS = {
    0: ([0, 0, 0, 0, 0], [0, 0, 0, 0, 0]),
    1: ([1, 1, 1, 0, 0], [1, 1, 0, 0, 0]),
    2: ([2, 2, 1, 0, 0], [2, 1, 0, 0, 0]),
    -1: ([-1, -1, -1, -1, 0], [-1, -1, -1, 0, 0]),
    -2: ([-1, -1, -1, -1, 0], [-1, -1, -1, 0, 0]),
}

PERCH = (13, ["     (_______________________(_)(_)_____)"])
STAND = (14, [
    "                                 | |",
    "                                 | |",
    "                               __| |__",
    "______________________________/_______\\_______",
])
# Below the perch, swinging from where the back goes behind it.
TAIL_TOP = 14
TAILS = {
    "back": [
        "                 / / /",
        "                / / /",
        "               `-`-'",
    ],
    "middle": [
        "                 / / /",
        "                | | |",
        "                `-'-'",
    ],
    "under": [
        "                 | | |",
        "                 | | |",
        "                 `-'-'",
    ],
}


def outline(above, below):
    """The line character through a row whose neighbours' marks sit at these columns."""
    return "|" if above == below else "/" if below < above else "\\"


def lean_of(sway):
    return (sway > 0) - (sway < 0)


def leaning_rows(sway):
    """Each body row with the columns of its back and chest marks as the body leans."""
    rows = []
    for line, back_shift, front_shift in zip(BODY, *LEANS[sway]):
        back, front = len(line) - len(line.lstrip()), len(line.rstrip()) - 1
        rows.append((line, back, front, back + back_shift, front + front_shift))
    return rows


def draw_body(canvas, sway, bob):
    """The body leaning under a head `sway` columns over and `bob` rows down: a row the head
    covers as it drops takes the chin's marks, and each side's mark follows the marks above
    and below it, from the chin down to the tail."""
    rows = leaning_rows(sway)
    backs = [CHIN_BACK + sway] * (1 + bob) + [r[3] for r in rows[bob:]] + [RUMP_BACK]
    fronts = [CHIN_FRONT + sway] * (1 + bob) + [r[4] for r in rows[bob:]]
    for i, (line, back, front, back_at, front_at) in enumerate(rows):
        y = BODY_TOP + i
        inside = line[back + 1:front][:front_at - back_at - 1]
        back_mark = outline(backs[i], backs[i + 2])
        if i >= bob and back_mark == inside[0]:
            # the wing's edge would double the back's line
            inside = " " + inside[1:]
        canvas.put(back_at, y, ["%" + inside + "%"], opaque=True)
        if i < bob:
            continue
        canvas.put(back_at, y, [back_mark])
        if i == len(rows) - 1:
            canvas.put(front - 1, y, [line[front - 1:front + 1]])
        else:
            canvas.put(front_at, y, [outline(fronts[i], fronts[i + 2])])


def tail(n):
    """It swings against the body a frame late: back as the chest leans forward."""
    lean = lean_of(SWAY[n - 1])
    return "back" if lean > 0 else "under" if lean < 0 else "middle"


def crest(n):
    return "raised" if BOB[n] > BOB[n - 1] else "flat" if BOB[n] < BOB[n - 1] else "up"


def frame(n):
    sway, bob = SWAY[n], BOB[n]
    canvas = artfile.Canvas(WIDTH, HEIGHT)
    canvas.put(0, TAIL_TOP, TAILS[tail(n)])
    canvas.put(0, PERCH[0], PERCH[1])
    canvas.put(0, STAND[0], STAND[1])
    draw_body(canvas, sway, bob)
    top = HEAD_TOP + bob
    canvas.put(sway, top, HEAD, opaque=True)
    canvas.put(sway, top + len(HEAD), [CHIN])
    lines = CRESTS[crest(n)]
    canvas.put(sway, top - len(lines), lines)
    return canvas.text()


def main():
    artfile.write_or_check({ART: artfile.join_frames(frame(n) for n in range(FRAMES))})


if __name__ == "__main__":
    main()
