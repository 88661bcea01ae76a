#!/usr/bin/python3
"""Draws docs/gallery.md and its pictures from the art files: for every name in README.md's
size table, a few frames as a terminal shows them (tools/render.py), and a strip of three sets
for the README. Run it again whenever a set's art changes:

    tools/gallery.py

The pictures are PNGs of few colours, small enough to keep in the repository (a few hundred kB
in all); large sets are drawn a pixel or two a cell, as blocks of their characters' ink.
"""
import sys
from pathlib import Path

import artfile
import render
import sets
import sizes

ROOT = Path(__file__).resolve().parent.parent
PICTURES = ROOT / "docs" / "gallery"
GALLERY = ROOT / "docs" / "gallery.md"
STRIP = ("parrot", "bnr", "dvd")  # the README's strip: three that read at a glance
CLOCK = ["2026-12-20T16:07:09Z"]


def cell_for(width):
    """Glyphs for what fits a screen at 6 pixels a cell; blocks below that."""
    return 6 if width <= 120 else 2 if width <= 250 else 1


def chosen(frames, count=3):
    """A few frames spread over the cycle."""
    count = min(count, len(frames))
    return [round(i * len(frames) / count) for i in range(count)]


def small_png(image, path, colours):
    """Few colours, so the PNG stays small; the gray text needs no more than that."""
    image.quantize(colors=colours, method=render.Image.Quantize.MEDIANCUT).save(
        path, optimize=True)


def picture(name, frames, path, count=3):
    shots = render.screens(frames)
    numbers = chosen(frames, count)
    width = len(shots[0][0])
    image = render.sheet([shots[n] for n in numbers], [f"frame {n}" for n in numbers],
                         cell_for(width), len(numbers))
    colours = 64 if any("\x1b[38;" in frame for frame in frames) else 16
    small_png(image, path, colours)
    return numbers


def strip(path):
    """One frame of each of STRIP, side by side at one height."""
    height = 180
    tiles = []
    for name in STRIP:
        frames = artfile.read_frames(sets.art_files()[name])
        shot = render.screens(frames)[len(frames) // 3]
        tile = render.sheet([shot], [name], cell_for(len(shot[0])), 1)
        tiles.append(tile.resize((round(tile.width * height / tile.height), height),
                                 render.Image.Resampling.LANCZOS))
    image = render.Image.new("RGB", (sum(t.width for t in tiles), height))
    left = 0
    for tile in tiles:
        image.paste(tile, (left, 0))
        left += tile.width
    small_png(image, path, 64)


def main():
    PICTURES.mkdir(exist_ok=True)
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    _, _, rows = sizes.table_in(readme, sizes.TERMINAL_HEADER, ROOT / "README.md")
    known = {"clock", *sets.art_files()}
    sections = []
    for names in [row for row in rows if row and row[0] in known]:
        name = names[0]
        frames = CLOCK if name == "clock" else artfile.read_frames(sets.art_files()[name])
        numbers = picture(name, frames, PICTURES / f"{name}.png")
        columns, lines = sizes.screen_size(sizes.CLOCK_FRAMES if name == "clock" else frames)
        shown = ", ".join(f"`{n}`" for n in names)
        what = "The current time, in the host's zone" if name == "clock" else (
            f"{len(frames)} frames, {sets.pause_ms(name)} ms apart; "
            f"frames {', '.join(map(str, numbers))} shown")
        sections.append(f"## {shown}\n\n{what}; needs a terminal of {columns} x {lines}.\n\n"
                        f"![{name}](gallery/{name}.png)\n")
    strip(PICTURES / "strip.png")
    GALLERY.write_text(
        "# Gallery\n\n"
        "Every animation the service plays, a few frames of each as a terminal shows them "
        "(`curl localhost:8080/NAME`). The large sets are drawn small, each character cell a "
        "block of its ink. `tools/gallery.py` draws this page and its pictures again from the "
        "art files.\n\n" + "\n".join(sections), encoding="utf-8")
    total = sum(p.stat().st_size for p in PICTURES.glob("*.png"))
    print(f"wrote {GALLERY.relative_to(ROOT)} and {len(sections) + 1} pictures, "
          f"{total / 1000:.0f} kB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
