"""What every art generator shares: the art file layout, and writing or checking the files."""
import sys
from pathlib import Path


FRAME_SEPARATOR = "\n\f\n"
# What the stream sends before each frame: erase the screen, then the cursor to the top left.
CLEAR_AND_HOME = "\x1b[2J\x1b[H"


def sent(frame) -> str:
    """What the stream sends for a frame: clear-and-home, the frame and an LF."""
    return CLEAR_AND_HOME + frame + "\n"


def join_frames(frames) -> str:
    """Each frame followed by an LF, frames separated by a line holding only a form feed."""
    return FRAME_SEPARATOR.join(frames) + "\n"


def read_frames(path) -> list:
    """The frames of an art file, as the service splits them."""
    art = Path(path).read_text(encoding="utf-8")
    if art.endswith("\n"):
        art = art[:-1]
    return art.split(FRAME_SEPARATOR)


def write_or_check(files: dict) -> None:
    """Writes each path's text; with --check compares instead and exits 1 where one differs."""
    check = "--check" in sys.argv[1:]
    differs = False
    for path, text in files.items():
        path = Path(path)
        data = text.encode("utf-8")
        if not check:
            path.write_bytes(data)
        elif not path.exists() or path.read_bytes() != data:
            print(f"{path} differs from what {Path(sys.argv[0]).name} makes")
            differs = True
    if differs:
        sys.exit(1)


class Canvas:
    """A fixed grid of characters that pictures are drawn onto, back to front."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[" "] * width for _ in range(height)]

    def put(self, x, y, lines, opaque=False):
        """Draws lines with their top left at (x, y); blanks inside a line's outline hide what is
        behind when opaque, and blanks outside it never do. "%" is a blank that always hides."""
        for dy, line in enumerate(lines):
            first = len(line) - len(line.lstrip(" "))
            last = len(line.rstrip(" "))
            for dx, char in enumerate(line):
                if char == " " and not (opaque and first <= dx < last):
                    continue
                char = " " if char == "%" else char
                cx, cy = x + dx, y + dy
                if 0 <= cx < self.width and 0 <= cy < self.height:
                    self.rows[cy][cx] = char

    def text(self):
        """The picture, trailing blanks of each line left out."""
        return "\n".join("".join(row).rstrip() for row in self.rows)
