#!/usr/bin/env python3
"""Prints, for every name in the catalogue, the terminal a stream needs and what it costs on the
wire, as Markdown tables for README.md and docs/deploying.md. Rerun it when a set's art or pause
changes, and paste the tables in:

    python3 scripts/sizes.py

The names come from the catalogue in frames/frames.cpp, each set's art and pause from its
source file (the default pause from frames/frames.cpp). The terminal size is measured as a
terminal draws the stream: each frame after clear-and-home, followed by a line break, so a
frame of N lines needs N + 1 lines to keep its top line on screen. On the wire a frame is one
HTTP chunk: its size in hex, CRLF, clear-and-home (7 bytes), the frame, a line break, CRLF; to
a client that accepts gzip, the same bytes deflated as the build deflates them.
"""
import re
import statistics
import sys
import unicodedata
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
import artfile  # noqa: E402

CLEAR_AND_HOME = 7
ESCAPE = re.compile(r"\x1b\[([0-9;]*)([A-Za-z])")
CLOCK_FRAMES = ["2026-01-01T00:00:00Z", "2026-01-01T00:00:00+05:30"]  # UTC, and any other zone


def source_files():
    return {path: path.read_text(encoding="utf-8") for path in (ROOT / "frames").glob("*.cpp")}


def pause_in(text):
    found = re.search(r"milliseconds\((\d+)\)", text)
    return int(found.group(1)) if found else None


def catalogue(sources):
    """(names, frames, pause in ms) for every source in the catalogue, in its order; names that
    play the same source share a row."""
    frames_cpp = sources[ROOT / "frames" / "frames.cpp"]
    default_pause = pause_in(frames_cpp)
    entries = re.findall(r'\{"([^"]+)",\s*(\w+)\(\)\}', frames_cpp)
    if not entries or default_pause is None:
        sys.exit("found no catalogue or default pause in frames/frames.cpp")
    names_of = {}
    for name, function in entries:
        names_of.setdefault(function, []).append(name)
    for function, names in names_of.items():
        name = names[0]
        defining = [text for text in sources.values()
                    if re.search(rf"\bFrameType {function}\(\)\s*\{{", text)]
        if len(defining) != 1:
            sys.exit(f"found {len(defining)} definitions of {function}() for {name}")
        art = re.search(r"FLIPBOOK_EMBEDDED_ART\((\w+)\)", defining[0])
        if art:
            frames = artfile.read_frames(ROOT / "frames" / "art" / f"{art.group(1)}.txt")
        elif function == "Clock":
            frames = CLOCK_FRAMES
        else:
            sys.exit(f"{name}: {function}() embeds no art and is not the clock")
        yield names, frames, pause_in(defining[0]) or default_pause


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
    return chunk_bytes(CLEAR_AND_HOME + len(frame.encode("utf-8")) + 1)


def gzip_wire_bytes(frame):
    """Each frame deflated alone from an empty window and ended by a sync flush, as the build
    prepares it; the clock's frames go out in stored blocks (5 bytes each)."""
    sent = b"\x1b[2J\x1b[H" + frame.encode("utf-8") + b"\n"
    if frame in CLOCK_FRAMES:
        return chunk_bytes(5 + len(sent))
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return chunk_bytes(len(deflater.compress(sent) + deflater.flush(zlib.Z_SYNC_FLUSH)))


def colour(frames):
    return any("\x1b[38;" in frame or "\x1b[48;" in frame for frame in frames)


def main():
    rows = []
    for names, frames, pause in catalogue(source_files()):
        columns, lines = screen_size(frames)
        per_frame = statistics.mean(wire_bytes(frame) for frame in frames)
        gzip_per_frame = statistics.mean(gzip_wire_bytes(frame) for frame in frames)
        shown = ", ".join(f"`{name}`" for name in names)
        count = "the time" if names == ["clock"] else len(frames)
        rows.append((shown, columns, lines, colour(frames), count, per_frame, gzip_per_frame,
                     pause))

    print("| name | terminal (columns x lines) | colour |")
    print("|---|---|---|")
    for shown, columns, lines, in_colour, *_ in rows:
        print(f"| {shown} | {columns} x {lines} | {'yes' if in_colour else ''} |")
    print()
    print("| name | frames | pause | bytes per frame | per stream | 1000 streams "
          "| with gzip: bytes per frame | per stream |")
    print("|---|---|---|---|---|---|---|---|")
    for shown, _, _, _, count, per_frame, gzip_per_frame, pause in rows:
        rate = per_frame * 1000 / pause
        gzip_rate = gzip_per_frame * 1000 / pause
        print(f"| {shown} | {count} | {pause} ms | {per_frame:,.0f} | {kilobytes(rate)}/s "
              f"| {rate * 8 * 1000 / 1e6:,.0f} Mbit/s | {gzip_per_frame:,.0f} "
              f"| {kilobytes(gzip_rate)}/s |")


def kilobytes(rate):
    return f"{rate / 1e6:.2f} MB" if rate >= 1e6 else f"{rate / 1e3:.1f} kB"


if __name__ == "__main__":
    main()
