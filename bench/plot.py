#!/usr/bin/python3
"""Plots the benchmark's /parrot rows against the number of streams: the frames a second each
stream received (p50, and p1 below it) and the server's processor time per frame, the service
beside the floor server on the same CPUs.

    bench/plot.py [TABLE] [PNG]     defaults: docs/performance.md, docs/performance.png

TABLE is any Markdown file holding the rows bench/run.sh prints (bench/table.sh runs this on
its own output). Rows at the same number of streams are averaged. Needs Pillow and the DejaVu
font (Debian: python3-pil fonts-dejavu-core).
"""
import statistics
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

ROOT = Path(__file__).resolve().parent.parent
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SERIES = {"flipbook": ((40, 110, 200), "flipbook"),
          "flipbook-floor": ((200, 90, 40), "floor server, same CPUs")}
WIDTH, HEIGHT, MARGIN = 520, 300, 58


def rows(table):
    """(server, streams, frames/s p1, p50, µs/frame) of every /parrot row."""
    lines = [line for line in Path(table).read_text(encoding="utf-8").splitlines()
             if line.startswith("| flipbook")]
    header = next(line for line in Path(table).read_text(encoding="utf-8").splitlines()
                  if line.startswith("| server |"))
    columns = [cell.strip() for cell in header.strip("|").split("|")]
    at = {name: columns.index(name) for name in
          ("server", "path", "streams", "frames/s p1", "frames/s p50", "server µs/frame")}
    for line in lines:
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if cells[at["path"]] != "/parrot":
            continue
        yield (cells[at["server"]], int(cells[at["streams"]]), float(cells[at["frames/s p1"]]),
               float(cells[at["frames/s p50"]]), float(cells[at["server µs/frame"]]))


def series(measured):
    """For each server, its points by streams, averaged; the floor only below its ceiling run
    on CPUs of its own (the largest row), which is not on the service's CPUs."""
    by = {}
    for server, streams, p1, p50, cost in measured:
        by.setdefault(server, {}).setdefault(streams, []).append((p1, p50, cost))
    if "flipbook-floor" in by and len(by["flipbook-floor"]) > 1:
        del by["flipbook-floor"][max(by["flipbook-floor"])]
    return {server: sorted((streams, *(statistics.mean(v[i] for v in values) for i in range(3)))
                           for streams, values in points.items())
            for server, points in by.items()}


class Panel:
    """One chart: axes from 0 to the largest streams and to y_top, with ticks and a title."""

    def __init__(self, image, left, title, y_top, y_step, unit, x_top):
        self.draw = ImageDraw.Draw(image)
        self.font = ImageFont.truetype(FONT, 12)
        self.left, self.top = left + MARGIN, 50
        self.width, self.height = WIDTH - MARGIN - 34, HEIGHT - self.top - 44
        self.y_top, self.x_top = y_top, x_top
        self.draw.text((left + 10, 8), title, font=ImageFont.truetype(FONT, 14), fill="black")
        box = [self.left, self.top, self.left + self.width, self.top + self.height]
        self.draw.rectangle(box, outline=(120, 120, 120))
        y = 0.0
        while y <= y_top + 1e-9:
            py = self.y(y)
            self.draw.line([self.left, py, self.left + self.width, py], fill=(225, 225, 225))
            self.draw.text((self.left - 6, py), f"{y:g}", font=self.font, fill="black",
                           anchor="rm")
            y += y_step
        for x in range(0, x_top + 1, 5000):
            px = self.x(x)
            self.draw.line([px, self.top + self.height, px, self.top + self.height + 4],
                           fill="black")
            self.draw.text((px, self.top + self.height + 6), f"{x:,}", font=self.font,
                           fill="black", anchor="mt")
        self.draw.text((self.left + self.width / 2, HEIGHT - 12), "streams", font=self.font,
                       fill="black", anchor="mm")
        self.draw.text((self.left, self.top - 16), unit, font=self.font, fill=(80, 80, 80))

    def x(self, value):
        return self.left + self.width * value / self.x_top

    def y(self, value):
        return self.top + self.height * (1 - value / self.y_top)

    def line(self, points, colour, dashed=False):
        xy = [(self.x(x), self.y(y)) for x, y in points]
        if not dashed:
            self.draw.line(xy, fill=colour, width=2)
        for px, py in xy:
            box = [px - 3, py - 3, px + 3, py + 3]
            if dashed:
                self.draw.ellipse(box, outline=colour)
            else:
                self.draw.ellipse(box, fill=colour)

    def legend(self, entries):
        y = self.top + self.height - 16 * len(entries) - 6
        for colour, label in entries:
            self.draw.line([self.left + 10, y + 7, self.left + 28, y + 7], fill=colour, width=2)
            self.draw.text((self.left + 34, y), label, font=self.font, fill="black")
            y += 16


def main():
    table = sys.argv[1] if len(sys.argv) > 1 else ROOT / "docs" / "performance.md"
    out = sys.argv[2] if len(sys.argv) > 2 else ROOT / "docs" / "performance.png"
    points = series(rows(table))
    if "flipbook" not in points:
        sys.exit(f"{table}: no /parrot rows of flipbook")
    x_top = 5000 * -(-max(p[0] for s in points.values() for p in s) // 5000)
    image = Image.new("RGB", (2 * WIDTH, HEIGHT), "white")
    rate = Panel(image, 0, "Frames a second per stream (rings: the slowest 1%)", 16, 2,
                 "frames/s", x_top)
    cost = Panel(image, WIDTH, "Server processor time per frame", 16, 2, "µs", x_top)
    for server, values in points.items():
        colour = SERIES[server][0]
        rate.line([(s, p50) for s, _, p50, _ in values], colour)
        rate.line([(s, p1) for s, p1, _, _ in values], colour, dashed=True)
        cost.line([(s, c) for s, _, _, c in values], colour)
    cost.legend([SERIES[server] for server in SERIES if server in points])
    image.quantize(colors=32).save(out, optimize=True)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
