#!/usr/bin/env python3
"""The size tables of README.md (the terminal a stream needs) and docs/deploying.md (what it
costs on the wire), measured from the art files.

    tools/sizes.py            prints both tables
    tools/sizes.py --check    exits 1, naming each row, when a document's table disagrees
    tools/sizes.py --write    rewrites the tables in both documents

A row is named by the set's names as the documents give them, the first being its art file's
(frames/art/NAME.txt) or "clock"; rows keep their order, and a set without a row is added at the
end. The terminal size is measured as a terminal draws the stream: each frame after
clear-and-home, followed by a line break, so a frame of N lines needs N + 1 lines to keep its
top line on screen. On the wire a frame is one HTTP chunk: its size in hex, CRLF, clear-and-home
(7 bytes), the frame, a line break, CRLF; to a client that accepts gzip, the same bytes deflated
as the build deflates them.
"""
import re
import statistics
import sys
import unicodedata
import zlib
from pathlib import Path

import artfile
import sets

ROOT = Path(__file__).resolve().parent.parent
ESCAPE = re.compile(r"\x1b\[([0-9;]*)([A-Za-z])")
CLOCK_FRAMES = ["2026-01-01T00:00:00Z", "2026-01-01T00:00:00+05:30"]  # UTC, and any other zone

TERMINAL_HEADER = "| name | terminal (columns x lines) | colour |\n|---|---|---|\n"
WIRE_HEADER = (
    "| name | frames | pause | bytes per frame | per stream | 1000 streams "
    "| with gzip: bytes per frame | per stream |\n|---|---|---|---|---|---|---|---|\n"
)
DOCUMENTS = {ROOT / "README.md": (TERMINAL_HEADER, "terminal_row"),
             ROOT / "docs" / "deploying.md": (WIRE_HEADER, "wire_row")}


def screen_size(frames):
    """Columns and lines a terminal needs to show every frame without wrapping or scrolling."""
    columns = lines = 0
    for frame in frames:
        row = column = 0
        for piece in re.split(r"(\x1b\[[0-9;]*[A-Za-z])", frame + "\n"):
            escape = ESCAPE.fullmatch(piece)
            if escape:
                if escape.group(2) == "A":
                    row = max(0, row - int(escape.group(1) or 1))
                elif escape.group(2) == "H":
                    row = column = 0
                continue
            for char in piece:
                if char == "\n":
                    row, column = row + 1, 0
                elif char == "\t":
                    column = (column // 8 + 1) * 8
                elif unicodedata.combining(char) == 0:
                    column += 2 if unicodedata.east_asian_width(char) in "WF" else 1
                columns = max(columns, column)
                lines = max(lines, row + 1)
    return columns, lines


def chunk_bytes(body):
    return len(f"{body:x}\r\n") + body + len("\r\n")


def wire_bytes(frame):
    return chunk_bytes(len(artfile.sent(frame).encode("utf-8")))


def gzip_wire_bytes(frame):
    """Each frame deflated alone from an empty window and ended by a sync flush, as the build
    prepares it; the clock's frames go out in stored blocks (5 bytes each)."""
    sent = artfile.sent(frame).encode("utf-8")
    if frame in CLOCK_FRAMES:
        return chunk_bytes(5 + len(sent))
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return chunk_bytes(len(deflater.compress(sent) + deflater.flush(zlib.Z_SYNC_FLUSH)))


def kilobytes(rate):
    return f"{rate / 1e6:.2f} MB" if rate >= 1e6 else f"{rate / 1e3:.1f} kB"


class Set:
    def __init__(self, names):
        self.names = names
        art = sets.art_files()
        self.frames = CLOCK_FRAMES if names[0] == "clock" else artfile.read_frames(art[names[0]])
        self.pause = sets.pause_ms(names[0])

    def shown(self):
        return ", ".join(f"`{name}`" for name in self.names)

    def terminal_row(self):
        columns, lines = screen_size(self.frames)
        colour = any("\x1b[38;" in frame or "\x1b[48;" in frame for frame in self.frames)
        return f"| {self.shown()} | {columns} x {lines} | {'yes' if colour else ''} |"

    def wire_row(self):
        per_frame = statistics.mean(wire_bytes(frame) for frame in self.frames)
        gzip_per_frame = statistics.mean(gzip_wire_bytes(frame) for frame in self.frames)
        rate, gzip_rate = per_frame * 1000 / self.pause, gzip_per_frame * 1000 / self.pause
        count = "the time" if self.names == ["clock"] else len(self.frames)
        return (f"| {self.shown()} | {count} | {self.pause} ms | {per_frame:,.0f} "
                f"| {kilobytes(rate)}/s | {rate * 8 * 1000 / 1e6:,.0f} Mbit/s "
                f"| {gzip_per_frame:,.0f} | {kilobytes(gzip_rate)}/s |")


def table_in(text, header, path):
    """Where the table under `header` is in `text`, and the names of its rows."""
    start = text.find(header)
    if start < 0:
        sys.exit(f"{path.relative_to(ROOT)} has no table beginning {header.splitlines()[0]}")
    end = start + len(header)
    names = []
    while text.startswith("|", end):
        line_end = text.index("\n", end)
        names.append(re.findall(r"`([^`]+)`", text[end:line_end].split("|")[1]))
        end = line_end + 1
    return start, end, names


def sets_in(names):
    """A set for every row, unknown rows left out, then the sets that have no row."""
    known = {"clock", *sets.art_files()}
    rows = [Set(row) for row in names if row and row[0] in known]
    listed = {s.names[0] for s in rows}
    return rows + [Set([name]) for name in ["clock", *sets.art_files()] if name not in listed]


def tables():
    """Each document's text, and its text with the table measured again."""
    for path, (header, row) in DOCUMENTS.items():
        text = path.read_text(encoding="utf-8")
        start, end, names = table_in(text, header, path)
        measured = header + "".join(getattr(s, row)() + "\n" for s in sets_in(names))
        yield path, text, text[:start] + measured + text[end:], text[start:end], measured


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in ("", "--check", "--write"):
        sys.exit(__doc__)
    differs = False
    for path, text, rewritten, table, measured in tables():
        name = path.relative_to(ROOT)
        if mode == "":
            print(measured)
        elif mode == "--write" and rewritten != text:
            path.write_text(rewritten, encoding="utf-8")
            print(f"rewrote the table in {name}")
        elif mode == "--check" and rewritten != text:
            differs = True
            old, new = table.splitlines(), measured.splitlines()
            for line in [line for line in old if line not in new]:
                print(f"{name} says:   {line}")
            for line in [line for line in new if line not in old]:
                print(f"the art says: {line}")
    if differs:
        print("tools/sizes.py --write rewrites the tables from the art")
        return 1
    if mode == "--check":
        print("the size tables of README.md and docs/deploying.md agree with the art")
    return 0


if __name__ == "__main__":
    sys.exit(main())
