#!/usr/bin/python3
"""Draws docs/gallery.md and its moving pictures from the art files: for every set, one cycle of
its frames as a terminal shows them, each for its pause, looping; and a strip of three sets for
the README, with the README's line that shows it. Run it again whenever a set's art changes:

    tools/gallery.py            draws the page and every picture (needs Pillow, see below)
    tools/gallery.py --check    exits 1, naming the set, when the page or a picture is missing
                                or was drawn from other art, or the README's strip line differs
                                (needs no Pillow)

The pictures are animated PNGs of few colours, small enough to keep in the repository (about a
megabyte in all); large sets are drawn a pixel or two a cell, as blocks of their characters'
ink. Each picture carries a fingerprint of the art it was drawn from, which --check compares.
A frame that ends part-way through redrawing the screen (a recording cut into frames of a fixed
number of rows) is shown by the last whole picture it drew: the screen as it stood when the
cursor last went back to the top after drawing every row of a picture.

Drawing needs Pillow and the DejaVu font (Debian: python3-pil fonts-dejavu-core, for
/usr/bin/python3, which scripts/setup.sh --tests installs); run by another interpreter that has
no Pillow, the tool runs itself again with /usr/bin/python3, or says what to install.
"""
import hashlib
import math
import os
import re
import struct
import subprocess
import sys
from pathlib import Path

import artfile
import sets
import sizes

ROOT = Path(__file__).resolve().parent.parent
PICTURES = ROOT / "docs" / "gallery"
GALLERY = ROOT / "docs" / "gallery.md"
README = ROOT / "README.md"
# The README's strip: three that read at a glance, whose cycles (700, 2,800 and 700 ms) fit
# one loop of 2.8 s, at the height of parrot's terminal in glyphs (19 lines of 12 pixels), so
# that the strip is seen at its own size on a page about 830 pixels wide.
STRIP = ("parrot", "knot", "bnr")
STRIP_HEIGHT = 228
# The clock ticks for ten seconds, then the loop starts again.
CLOCK = [f"2026-12-20T16:07:{second:02}Z" for second in range(9, 19)]
CLOCK_TICK_MS = 1000
FINGERPRINT_KEY = "flipbook-art"
# Glyphs read from 6 pixels a column (12 a line); a smaller cell is drawn as a block of its ink.
GLYPH_CELL = 6
# A block set's inkiest character is drawn this bright, and fainter ones raised by this power.
BRIGHTEST = 250
INK_LIFT = 0.8
GAP = 8
LABEL_SIZE = 13
LABEL_HEIGHT = 20
LABEL = (160, 200, 255)
MARGIN = (40, 40, 48)
# A frame that moves the cursor up draws its screen more than once: a recording.
REDRAWS = re.compile("\x1b\\[[0-9]*A")
STRIP_LINE = re.compile(r"^.*\(docs/gallery/strip\.png\).*$", re.MULTILINE)


class Set:
    """A set as the gallery shows it: its names, frames and pause."""

    def __init__(self, names):
        self.names = names
        self.name = names[0]
        clock = self.name == "clock"
        self.frames = CLOCK if clock else artfile.read_frames(sets.art_files()[self.name])
        self.pause = CLOCK_TICK_MS if clock else sets.pause_ms(self.name)
        self.picture = PICTURES / f"{self.name}.png"

    def fingerprint(self):
        return fingerprint_of([self])

    def terminal(self):
        """The columns and lines of the terminal the set needs, which its picture shows."""
        return sizes.screen_size(sizes.CLOCK_FRAMES if self.name == "clock" else self.frames)

    def section(self):
        columns, lines = self.terminal()
        shown = ", ".join(f"`{n}`" for n in self.names)
        what = ("The current time in the host's zone, a new frame every 70 ms; ten seconds of "
                "it shown, as a host in UTC writes it (another zone ends it with its offset, as "
                "+05:30)" if self.name == "clock" else
                f"{len(self.frames)} frames, {self.pause} ms apart, one cycle of "
                f"{len(self.frames) * self.pause / 1000:.2f} s shown looping")
        if any(REDRAWS.search(frame) for frame in self.frames):
            what += ("; each frame redraws the screen from the top several times, and is shown "
                     "by the last whole picture it draws")
        return (f"## {shown}\n\n{what}; needs a terminal of {columns} x {lines}.\n\n"
                f"![{self.name}](gallery/{self.picture.name})\n")


def fingerprint_of(chosen):
    digest = hashlib.sha256()
    for each in chosen:
        digest.update(f"{each.name}\0{each.pause}\0".encode())
        digest.update("\f".join(each.frames).encode("utf-8"))
    return digest.hexdigest()[:16]


def catalogue():
    """Every set, in the order of README.md's size table; a set with no row there comes last."""
    readme = README.read_text(encoding="utf-8")
    _, _, rows = sizes.table_in(readme, sizes.TERMINAL_HEADER, README)
    known = ["clock", *sets.art_files()]
    listed = [row for row in rows if row and row[0] in known]
    named = {row[0] for row in listed}
    return [Set(row) for row in listed] + [Set([n]) for n in known if n not in named]


def page(chosen):
    return ("# Gallery\n\n"
            "Every animation the service plays, as a terminal shows it (`curl "
            "localhost:8080/NAME`): each picture plays one cycle of the set's frames, each "
            "frame for its pause, and starts again. The large sets are drawn small, each "
            "character cell a block of its ink. `tools/gallery.py` draws this page and its "
            "pictures again from the art files.\n\n" + "\n".join(s.section() for s in chosen))


def strip_sets(chosen):
    return [each for name in STRIP for each in chosen if each.name == name]


def strip_cell(each):
    """The largest cell, at most glyph size, that fits the set's terminal in the strip's height;
    0 when even a pixel a column is too tall."""
    _, lines = each.terminal()
    return min(GLYPH_CELL, STRIP_HEIGHT // (2 * lines))


def spoken(names):
    return " and ".join([", ".join(names[:-1]), names[-1]] if len(names) > 1 else names)


def strip_line(chosen):
    """The README's line showing the strip, its alt text saying how each set is drawn."""
    shown = strip_sets(chosen)
    glyphs = [each.name for each in shown if strip_cell(each) >= GLYPH_CELL]
    blocks = [each.name for each in shown if strip_cell(each) < GLYPH_CELL]
    alt = f"{spoken([each.name for each in shown])} playing as a terminal shows them"
    if blocks:
        drawn = [f"{spoken(glyphs)} in characters"] if glyphs else []
        alt += ": " + "; ".join(drawn + [f"{spoken(blocks)} drawn small, as blocks of each "
                                         "character's ink"])
    return f"[![{alt}](docs/gallery/strip.png)](docs/gallery.md)"


def readme_with_strip(readme, chosen):
    return STRIP_LINE.sub(lambda _: strip_line(chosen), readme, count=1)


# --- Checking, without Pillow -----------------------------------------------------------------


def fingerprint_in(path):
    """The art fingerprint a picture was drawn with, from its PNG text chunk; None if absent."""
    data = path.read_bytes()
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"tEXt" and body.startswith(FINGERPRINT_KEY.encode() + b"\0"):
            return body.split(b"\0", 1)[1].decode()
        if kind == b"IDAT":
            return None
        at += 12 + length
    return None


def problems():
    chosen = catalogue()
    found = []
    text = GALLERY.read_text(encoding="utf-8") if GALLERY.exists() else ""
    for each in chosen:
        if each.section() not in text:
            found.append(f"{GALLERY.relative_to(ROOT)} has no section for {each.name}, or an "
                         "old one")
    pictures = [(each.picture, each.fingerprint(), each.name) for each in chosen]
    pictures.append((PICTURES / "strip.png", fingerprint_of(strip_sets(chosen)),
                     "the README's strip"))
    for path, expected, what in pictures:
        where = path.relative_to(ROOT)
        if not path.exists():
            found.append(f"{where} is missing: {what} has no picture")
        elif fingerprint_in(path) != expected:
            found.append(f"{where} was drawn from other art than {what}'s")
    readme = README.read_text(encoding="utf-8")
    if strip_line(chosen) not in readme.splitlines():
        found.append(f"{README.relative_to(ROOT)} does not show the strip as tools/gallery.py "
                     "writes it")
    if text and text != page(chosen):
        found.append(f"{GALLERY.relative_to(ROOT)} differs from what tools/gallery.py writes")
    return found


def check():
    found = problems()
    for problem in found:
        print(problem)
    if found:
        print("tools/gallery.py draws the page and the pictures again (with /usr/bin/python3 "
              "and Pillow)")
        return 1
    print("docs/gallery.md and its pictures show every set, drawn from its art as it is")
    return 0


# --- Drawing ----------------------------------------------------------------------------------


def cell_for(width):
    """Glyphs for what fits a screen at 6 pixels a cell; blocks below that."""
    return GLYPH_CELL if width <= 120 else 2 if width <= 250 else 1


def shown_screens(render, frames):
    """What a viewer is shown of each frame: the screen at the frame's end or, for a frame that
    redraws the screen from the top several times, the last whole picture it drew."""

    class PictureScreen(render.Screen):
        def clear(self):
            super().clear()
            self.begin_frame()

        def begin_frame(self):
            self.pictures, self.rows = [], set()

        def end_picture(self):
            if self.rows:
                self.pictures.append((len(self.rows), self.snapshot()))
            self.rows = set()

        def escape(self, parameters, command):
            moves_up = command == "A" and self.y - int(parameters or 1) <= 0
            if command == "H" or moves_up:
                self.end_picture()
            super().escape(parameters, command)

        def put(self, char):
            if char not in " \n\t":
                self.rows.add(self.y)
            super().put(char)

    ends = render.screens(frames)
    screen = PictureScreen(len(ends[0][0]), max(f.count("\n") + 1 for f in frames))
    shots = []
    for frame, end in zip(frames, ends):
        screen.begin_frame()
        screen.play(artfile.sent(frame))
        screen.end_picture()
        tallest = max(rows for rows, _ in screen.pictures)
        whole = [shot for rows, shot in screen.pictures if rows == tallest]
        shots.append(end if len(screen.pictures) == 1 else whole[-1][: len(end)])
    return shots


def terminal_screens(render, each):
    """What a viewer is shown of each frame, on a screen of the terminal the set needs."""
    columns, lines = each.terminal()
    blank = (" ", render.FOREGROUND)
    return [[row + [blank] * (columns - len(row)) for row in shot] +
            [[blank] * columns for _ in range(lines - len(shot))]
            for shot in shown_screens(render, each.frames)]


def ink_levels(render, shots):
    """Each character's block brightness: the set's inkiest near white, fainter ones lifted a
    little, so that a city drawn in dots still shows behind a figure drawn in @."""
    probe = render.Painter(1)
    chars = {char for shot in shots for row in shot for char, _ in row} - {" "}
    ink = {char: probe.coverage(char) for char in chars}
    inkiest = max(ink.values(), default=1.0)
    return {char: (value / inkiest) ** INK_LIFT for char, value in ink.items()}


def paint_blocks(render, image, shot, cell, levels):
    draw = render.ImageDraw.Draw(image)
    gain = BRIGHTEST / max(render.FOREGROUND)
    for y, row in enumerate(shot):
        for x, (char, colour) in enumerate(row):
            if char != " ":
                shade = tuple(min(255, round(c * gain * levels[char])) for c in colour)
                left, top = x * cell, y * 2 * cell
                draw.rectangle([left, top, left + cell - 1, top + 2 * cell - 1], fill=shade)


def screen_images(render, shots, cell):
    """Each screen drawn at cell pixels a column: glyphs where they read, else blocks of ink."""
    painter = render.Painter(cell)
    levels = None if cell >= GLYPH_CELL else ink_levels(render, shots)
    images = []
    for shot in shots:
        size = (len(shot[0]) * cell, len(shot) * 2 * cell)
        image = render.Image.new("RGB", size, render.BACKGROUND)
        if levels is None:
            painter.paint(image, shot, 0, 0)
        else:
            paint_blocks(render, image, shot, cell, levels)
        images.append(image)
    return images


def label_font(render):
    return render.ImageFont.truetype(render.FONT, LABEL_SIZE)


def framed(render, screen, label):
    """A screen under its label, on the page's margin colour."""
    size = (screen.width + 2 * GAP, LABEL_HEIGHT + screen.height + 2 * GAP)
    image = render.Image.new("RGB", size, MARGIN)
    render.ImageDraw.Draw(image).text((GAP, GAP), label, font=label_font(render), fill=LABEL)
    image.paste(screen, (GAP, GAP + LABEL_HEIGHT))
    return image


def tiles(render, each):
    """One image a frame of the set, as the gallery shows it."""
    shots = terminal_screens(render, each)
    screens = screen_images(render, shots, cell_for(len(shots[0][0])))
    count = len(screens)
    labels = [f"{each.name}   frame {n} of {count}" if count > 1 and each.name != "clock"
              else each.name for n in range(1, count + 1)]
    return [framed(render, screen, label) for screen, label in zip(screens, labels)]


def save_animation(render, images, durations, path, fingerprint, colours):
    """An animated PNG looping forever, every frame on one palette of few colours."""
    Image = render.Image
    stack = Image.new("RGB", (images[0].width, images[0].height * len(images)))
    for index, image in enumerate(images):
        stack.paste(image, (0, index * image.height))
    palette = stack.quantize(colors=colours, method=Image.Quantize.MEDIANCUT)
    frames = [image.quantize(palette=palette, dither=Image.Dither.NONE) for image in images]
    from PIL import PngImagePlugin

    info = PngImagePlugin.PngInfo()
    info.add_text(FINGERPRINT_KEY, fingerprint)
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=durations, loop=0,
                   pnginfo=info, bits=8)


def colours_for(chosen):
    """The gray text needs few colours; a set drawn in colour more."""
    coloured = any("\x1b[38;" in frame for each in chosen for frame in each.frames)
    return 64 if coloured else 16


def draw_set(render, each):
    images = tiles(render, each)
    save_animation(render, images, [each.pause] * len(images), each.picture, each.fingerprint(),
                   colours_for([each]))


def strip_panel(render, each):
    """The set's screens for the strip; one too tall at a pixel a column is reduced to fit, by
    keeping the nearest pixel: as legible as averaging, and a quarter smaller to store, since
    averaging a scrolling background changes nearly every pixel of every frame."""
    cell = strip_cell(each)
    screens = screen_images(render, terminal_screens(render, each), max(1, cell))
    if cell:
        return screens
    width = round(screens[0].width * STRIP_HEIGHT / screens[0].height)
    return [screen.resize((width, STRIP_HEIGHT), render.Image.Resampling.NEAREST)
            for screen in screens]


def strip_image(render, labels, screens):
    """Screens side by side, tops in line, each under its label, with equal gaps all round."""
    width = GAP + sum(screen.width + GAP for screen in screens)
    image = render.Image.new("RGB", (width, 2 * GAP + LABEL_HEIGHT + STRIP_HEIGHT), MARGIN)
    draw = render.ImageDraw.Draw(image)
    left, top = GAP, GAP + LABEL_HEIGHT
    for label, screen in zip(labels, screens):
        draw.text((left, GAP), label, font=label_font(render), fill=LABEL)
        draw.rectangle([left, top, left + screen.width - 1, top + STRIP_HEIGHT - 1],
                       fill=render.BACKGROUND)
        image.paste(screen, (left, top))
        left += screen.width + GAP
    return image


def draw_strip(render, chosen):
    """The strip's sets side by side, over one loop that ends every set's cycle."""
    shown = strip_sets(chosen)
    loop = math.lcm(*(len(each.frames) * each.pause for each in shown))
    panels = [strip_panel(render, each) for each in shown]
    changes = sorted({t for each in shown for t in range(0, loop, each.pause)})
    images = [strip_image(render, [each.name for each in shown],
                          [frames[(time // each.pause) % len(frames)]
                           for each, frames in zip(shown, panels)])
              for time in changes]
    durations = [after - before for before, after in zip(changes, changes[1:] + [loop])]
    save_animation(render, images, durations, PICTURES / "strip.png", fingerprint_of(shown),
                   colours_for(shown))


def with_pillow():
    """Runs the tool again under Debian's Python when this interpreter has no Pillow and that
    one has; otherwise render says what to install, and for which interpreter."""
    try:
        import PIL  # noqa: F401
        return
    except ImportError:
        pass
    debian = "/usr/bin/python3"
    if sys.executable == debian or not Path(debian).exists():
        return
    if subprocess.run([debian, "-c", "import PIL"], capture_output=True).returncode == 0:
        print(f"{sys.executable} has no Pillow: drawing with {debian}", file=sys.stderr)
        os.execv(debian, [debian, *sys.argv])


def draw():
    with_pillow()
    import render  # needs Pillow: it says so and exits when the interpreter has none

    PICTURES.mkdir(exist_ok=True)
    chosen = catalogue()
    for each in chosen:
        draw_set(render, each)
    draw_strip(render, chosen)
    GALLERY.write_text(page(chosen), encoding="utf-8")
    README.write_text(readme_with_strip(README.read_text(encoding="utf-8"), chosen),
                      encoding="utf-8")
    total = sum(p.stat().st_size for p in PICTURES.glob("*.png"))
    print(f"wrote {GALLERY.relative_to(ROOT)} and {len(chosen) + 1} pictures, "
          f"{total / 1000:.0f} kB")
    return 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in ("", "--check"):
        sys.exit(__doc__)
    return check() if mode == "--check" else draw()


if __name__ == "__main__":
    sys.exit(main())
