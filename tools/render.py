#!/usr/bin/python3
"""Renders a set's frames to a PNG the way a terminal shows the stream, for judging a set by eye.

    tools/render.py frames/art/parrot.txt                      a contact sheet of the whole cycle
    tools/render.py frames/art/parrot.txt --seam               the last frame beside the first
    tools/render.py frames/art/bnr.txt --cell 2                a large set small enough to see whole
    tools/render.py frames/art/bnr.txt --frames 3,4 --crop 150,60,120,60   part of two frames, full size

--cell N draws each character cell N pixels wide (twice as tall); below 6 a cell becomes a block
of its character's ink, since no glyph reads at that size. Frames play on one screen in order,
each after the stream's clear-and-home, so escapes that move the cursor or set colours act as
they do in a terminal. Writes --out (default NAME.png or NAME-seam.png in the current folder)
and prints its path. Needs Pillow and the DejaVu font (Debian: python3-pil fonts-dejavu-core,
which scripts/setup.sh --tests installs) for Debian's /usr/bin/python3.
"""
import argparse
import re
import sys
from pathlib import Path

import artfile

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    sys.exit(f"{sys.argv[0]}: needs Pillow for {sys.executable} (Debian: apt-get install "
             "python3-pil, then run it with /usr/bin/python3)")

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
if not Path(FONT).exists():
    sys.exit(f"{sys.argv[0]}: needs {FONT} (Debian: apt-get install fonts-dejavu-core)")
FOREGROUND = (220, 220, 220)
BACKGROUND = (0, 0, 0)
ESCAPE = re.compile(r"\x1b\[([0-9;]*)([A-Za-z])")


class Screen:
    """A grid of cells with a cursor; each cell holds a character and its colour."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.clear()

    def clear(self):
        self.cells = [[(" ", FOREGROUND)] * self.width for _ in range(self.height)]
        self.x = self.y = 0
        self.colour = FOREGROUND

    def play(self, text):
        at = 0
        while at < len(text):
            match = ESCAPE.match(text, at)
            if match:
                self.escape(match.group(1), match.group(2))
                at = match.end()
                continue
            self.put(text[at])
            at += 1

    def escape(self, parameters, command):
        numbers = [int(p) for p in parameters.split(";") if p]
        if command == "J" and numbers == [2]:
            self.cells = [[(" ", FOREGROUND)] * self.width for _ in range(self.height)]
        elif command == "H":
            self.x = self.y = 0
        elif command == "A":
            self.y = max(0, self.y - (numbers[0] if numbers else 1))
        elif command == "m":
            if numbers[:2] == [38, 2] and len(numbers) == 5:
                self.colour = tuple(numbers[2:])
            elif not numbers or numbers == [0]:
                self.colour = FOREGROUND

    def put(self, char):
        if char == "\n":
            self.x, self.y = 0, min(self.y + 1, self.height - 1)
        elif char == "\t":
            self.x = min(self.width - 1, (self.x // 8 + 1) * 8)
        else:
            if self.x < self.width:
                self.cells[self.y][self.x] = (char, self.colour)
            self.x = min(self.x + 1, self.width)

    def snapshot(self):
        return [row[:] for row in self.cells]


def screens(frames):
    """What the terminal shows after each frame of the stream."""
    width = max(visible_width(line) for frame in frames for line in frame.split("\n"))
    height = max(frame.count("\n") + 1 for frame in frames)
    screen = Screen(width, height)
    shots = []
    for frame in frames:
        screen.play(artfile.sent(frame))
        shots.append(screen.snapshot())
    # Rows that no frame ever draws on (a picture that overdraws itself) are left out.
    used = 1 + max(y for shot in shots for y, row in enumerate(shot)
                   if any(char != " " for char, _ in row))
    return [shot[:used] for shot in shots]


def visible_width(line):
    return len(ESCAPE.sub("", line).expandtabs(8).rstrip())


class Painter:
    """Draws a screen's cells as glyphs, or as blocks of each glyph's ink when cells are tiny."""

    def __init__(self, cell):
        self.cell_w, self.cell_h = cell, 2 * cell
        self.glyphs = cell >= 6
        self.font = ImageFont.truetype(FONT, max(6, int(self.cell_h * 0.82)))
        self.ink = {}

    def coverage(self, char):
        if char not in self.ink:
            probe = ImageFont.truetype(FONT, 40)
            image = Image.new("L", (24, 48), 0)
            ImageDraw.Draw(image).text((0, 0), char, font=probe, fill=255)
            pixels = image.getdata()
            self.ink[char] = min(1.0, 2.2 * sum(pixels) / (255 * len(pixels)))
        return self.ink[char]

    def paint(self, image, shot, left, top):
        draw = ImageDraw.Draw(image)
        for y, row in enumerate(shot):
            for x, (char, colour) in enumerate(row):
                if char == " ":
                    continue
                px, py = left + x * self.cell_w, top + y * self.cell_h
                if self.glyphs:
                    draw.text((px, py), char, font=self.font, fill=colour)
                else:
                    level = self.coverage(char)
                    shade = tuple(int(c * level) for c in colour)
                    draw.rectangle([px, py, px + self.cell_w - 1, py + self.cell_h - 1], fill=shade)


def crop(shot, box):
    x, y, w, h = box
    return [row[x : x + w] for row in shot[y : y + h]]


def sheet(shots, labels, cell, columns):
    painter = Painter(cell)
    width = len(shots[0][0]) * painter.cell_w
    height = len(shots[0]) * painter.cell_h
    gap, label_h = 8, 16
    rows = (len(shots) + columns - 1) // columns
    image = Image.new(
        "RGB",
        (columns * (width + gap) + gap, rows * (height + label_h + gap) + gap),
        (40, 40, 48),
    )
    draw = ImageDraw.Draw(image)
    label_font = ImageFont.truetype(FONT, 12)
    for index, (shot, label) in enumerate(zip(shots, labels)):
        left = gap + (index % columns) * (width + gap)
        top = gap + (index // columns) * (height + label_h + gap)
        draw.text((left, top), label, font=label_font, fill=(160, 200, 255))
        draw.rectangle([left, top + label_h, left + width - 1, top + label_h + height - 1],
                       fill=BACKGROUND)
        painter.paint(image, shot, left, top + label_h)
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("art", help="an art file, frames/art/NAME.txt")
    parser.add_argument("--seam", action="store_true", help="only the last frame and the first")
    parser.add_argument("--frames", help="comma-separated frame numbers to show")
    parser.add_argument("--crop", help="x,y,width,height in cells")
    parser.add_argument("--cell", type=int, default=8, help="cell width in pixels (default 8)")
    parser.add_argument("--columns", type=int, default=0, help="frames per row of the sheet")
    parser.add_argument("--out", help="the PNG to write")
    args = parser.parse_args()

    frames = artfile.read_frames(args.art)
    shots = screens(frames)
    numbers = list(range(len(frames)))
    if args.seam:
        numbers = [len(frames) - 1, 0]
    elif args.frames:
        numbers = [int(n) for n in args.frames.split(",")]
    chosen = [shots[n] for n in numbers]
    if args.crop:
        box = [int(n) for n in args.crop.split(",")]
        chosen = [crop(shot, box) for shot in chosen]
    columns = args.columns or min(len(chosen), 4)
    image = sheet(chosen, [f"frame {n}" for n in numbers], args.cell, columns)
    name = Path(args.art).stem + ("-seam" if args.seam else "")
    out = args.out or f"{name}.png"
    image.save(out)
    print(out)


if __name__ == "__main__":
    sys.exit(main())
