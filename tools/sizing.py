#!/usr/bin/env python3
"""The sizing figures of docs/deploying.md, worked out from the benchmark's table in
docs/performance.md and the wire table in docs/deploying.md (which tools/sizes.py keeps to the
art), so that measuring the table again moves every figure with it.

    tools/sizing.py            prints every figure and the rows it comes from
    tools/sizing.py --check    exits 1, naming each figure that drifted from the tables
    tools/sizing.py --write    rewrites the figures' passages in docs/deploying.md

The passages stand between the lines `<!-- sizing: NAME -->` and `<!-- sizing end -->`; edit
their words here, not there. The last of them lists every figure, its value and the table rows
it comes from: --check compares that list first, so that a drifted figure is named.
"""
import math
import re
import statistics
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PERFORMANCE = ROOT / "docs" / "performance.md"
DEPLOYING = ROOT / "docs" / "deploying.md"
BENCHMARK_HEADER = "| server | path | streams | held |"
WIRE_HEADER = "| name | frames | pause | bytes per frame |"
PASSAGE = re.compile(r"<!-- sizing: ([a-z-]+) -->\n(.*?)<!-- sizing end -->\n", re.S)

# Choices, not measurements.
HEADROOM = 0.30  # of each core left free when planning
BOX_CORES = 16
VIEWERS = 1_000_000
DESCRIPTORS = 65_536  # the unit's LimitNOFILE
LINK_BITS = 1e9
LARGE_SETS = ("dvd", "bnr", "spidyswing")
WIDTH = 96
UNIT_AFTER_FIGURE = re.compile(r"(\d) (?=µs|ms|kB|MB|GB|Mbit|Gbit|Tbit|frames|boxes|cores)")


def table(path, header):
    """The rows of the Markdown table that starts with `header`, as dicts by column."""
    lines = path.read_text(encoding="utf-8").splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith(header)), None)
    if start is None:
        sys.exit(f"{path.relative_to(ROOT)} has no table beginning {header}")
    names = cells(lines[start])
    rows = []
    for line in lines[start + 2 :]:
        if not line.startswith("|"):
            break
        rows.append(dict(zip(names, cells(line))))
    return rows


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def number(text):
    return float(text.replace(",", ""))


def grouped(value):
    return f"{value:,.0f}"


def rounded(value, step):
    return step * math.floor(value / step)


def significant(value, digits=2):
    return grouped(float(f"{value:.{digits}g}"))


def rate(bytes_per_second):
    if bytes_per_second >= 1e6:
        return f"{bytes_per_second / 1e6:.2f} MB/s"
    return f"{bytes_per_second / 1e3:.1f} kB/s"


def bits(bits_per_second):
    if bits_per_second >= 1e12:
        return f"{bits_per_second / 1e12:.1f} Tbit/s"
    return f"{bits_per_second / 1e9:,.0f} Gbit/s"


def megabits(bytes_per_second):
    return f"{bytes_per_second * 8 / 1e6:,.0f} Mbit/s"


def row_name(row):
    return f"`{row['server']} {row['path']} {row['streams']}`"


class Figures:
    """Every derived figure: its value as the document writes it, and where it comes from."""

    def __init__(self, benchmark, wire):
        self.values, self.sources = {}, {}
        service = [row for row in benchmark if row["server"] == "flipbook"]
        parrot = [row for row in service if row["path"] == "/parrot"]
        self.processor(parrot, service)
        self.memory(parrot)
        self.bandwidth(wire, service)
        self.many_boxes()

    def put(self, name, value, source):
        self.values[name], self.sources[name] = value, source

    def processor(self, parrot, service):
        ten = [row for row in parrot if row["streams"] == "10000"]
        if not ten:
            sys.exit("docs/performance.md's table has no flipbook /parrot 10000 row")
        rows = f"the {len(ten)} {row_name(ten[0])} rows"
        costs = [number(row["server µs/frame"]) for row in ten]
        self.cost = statistics.mean(costs)
        self.rate = statistics.mean(number(row["frames/s p50"]) for row in ten)
        self.put("processor a frame", f"{self.cost:.1f} µs", f"{rows}: server µs/frame, mean")
        self.put("its spread", f"{min(costs):.1f} to {max(costs):.1f} µs",
                 f"{rows}: server µs/frame, least and most")
        self.put("frames a second a stream", f"{self.rate:.2f}",
                 f"{rows}: frames/s p50, mean")
        self.put("busy at 10,000", f"{statistics.mean(number(r['server CPU %']) for r in ten):.0f}%",
                 f"{rows}: server CPU %, mean")
        top = max(parrot, key=lambda row: number(row["streams"]))
        self.put("most streams measured", grouped(number(top["streams"])), f"{row_name(top)}")
        self.put("their slowest 1%", f"{number(top['frames/s p1']):.2f} frames a second",
                 f"{row_name(top)}: frames/s p1")
        self.put("busy at the most", f"{number(top['server CPU %']):.0f}%",
                 f"{row_name(top)}: server CPU %")
        for gzip, path in ((False, "/dvd"), (True, "/dvd (gzip)")):
            dvd = next((row for row in service if row["path"] == path), None)
            if dvd is None:
                sys.exit(f"docs/performance.md's table has no flipbook {path} row")
            label = "dvd compressed" if gzip else "dvd"
            self.put(f"{label}: streams", dvd["streams"], row_name(dvd))
            self.put(f"{label}: share of a core", f"{number(dvd['server CPU %']):.0f}%",
                     f"{row_name(dvd)}: server CPU %")
            self.put(f"{label}: processor a frame", f"{number(dvd['server µs/frame']):.1f} µs",
                     f"{row_name(dvd)}: server µs/frame")
            if not gzip:
                self.dvd_measured = number(dvd["wire B/frame"]) * number(dvd["frames/s p50"])
                self.put("dvd: bytes a second measured", rate(self.dvd_measured),
                         f"{row_name(dvd)}: wire B/frame x frames/s p50")
        self.full_core = 1e6 / (self.cost * self.rate)
        self.plan = rounded(self.full_core * (1 - HEADROOM), 500)
        self.put("streams a full core", significant(self.full_core),
                 "1,000,000 µs / (processor a frame x frames a second a stream)")
        self.put("streams a core to plan on", grouped(self.plan),
                 f"streams a full core less {HEADROOM:.0%}, rounded down to 500")

    def memory(self, parrot):
        held = [row for row in parrot if number(row["streams"]) >= 5000]
        self.kilobytes = max(number(row["server kB/stream"]) for row in held)
        self.put("memory a stream", f"{self.kilobytes:.1f} kB",
                 "the `flipbook /parrot` rows of 5,000 streams and more: server kB/stream, most")

    def bandwidth(self, wire, service):
        sets = [row for row in wire if row["frames"] != "the time"] + \
               [row for row in wire if row["frames"] == "the time"]

        def per_second(row, column):
            return number(row[column]) * 1000 / number(row["pause"].split()[0])

        def named(name):
            return next(row for row in wire if f"`{name}`" in row["name"])

        parrot, dvd = named("parrot"), named("dvd")
        self.parrot_rate = per_second(parrot, "bytes per frame")
        self.parrot_gzip = per_second(parrot, "with gzip: bytes per frame")
        plain = {row["name"]: per_second(row, "bytes per frame") for row in sets}
        gzip = {row["name"]: per_second(row, "with gzip: bytes per frame") for row in sets}
        dvd_rate = per_second(dvd, "bytes per frame")
        wire_rows = "docs/deploying.md's wire table"
        self.put("dvd: bytes a second at one frame a pause", rate(dvd_rate),
                 f"{wire_rows}, `dvd` row: bytes per frame / pause")
        self.put("parrot streams a 1 Gbit/s link", significant(LINK_BITS / 8 / self.parrot_rate),
                 f"{wire_rows}, `parrot` row: bytes per frame / pause")
        self.put("dvd streams a 1 Gbit/s link", significant(LINK_BITS / 8 / dvd_rate, 1),
                 f"{wire_rows}, `dvd` row")
        self.put("dvd against parrot", significant(dvd_rate / self.parrot_rate, 1),
                 f"{wire_rows}: the two rows' bytes a second")
        self.mix = statistics.mean(plain.values())
        self.mix_gzip = statistics.mean(gzip.values())
        large = sum(rate for name, rate in plain.items()
                    if any(f"`{s}`" in name for s in LARGE_SETS))
        self.put("a viewer of the mix", rate(self.mix), f"{wire_rows}: every row, mean")
        self.put("a viewer of the mix, gzip", rate(self.mix_gzip),
                 f"{wire_rows}: every row's gzip rate, mean")
        self.put("share of the large sets", f"{large / sum(plain.values()):.0%}",
                 f"{wire_rows}: the rows of {', '.join(LARGE_SETS)}")

    def many_boxes(self):
        self.cores = math.ceil(VIEWERS / self.plan)
        self.boxes = math.ceil(self.cores / BOX_CORES)
        spare = self.boxes * BOX_CORES / self.cores - 1
        per_viewer_us = self.cost * self.rate
        self.put("processor a viewer", f"{per_viewer_us / 1000:.2f} ms a second",
                 "processor a frame x frames a second a stream")
        self.put("cores for a million", grouped(self.cores), "1,000,000 / streams a core to plan on")
        self.put("boxes", grouped(self.boxes), f"cores for a million / {BOX_CORES}, rounded up")
        self.put("cores in the boxes", grouped(self.boxes * BOX_CORES), f"boxes x {BOX_CORES}")
        self.put("cores to spare", f"{spare:.1%}", "cores in the boxes over cores for a million")
        self.put("viewers a box", grouped(VIEWERS / self.boxes), "1,000,000 / boxes")
        self.put("a million parrot viewers", bits(VIEWERS * self.parrot_rate * 8),
                 "parrot's bytes a second x 1,000,000")
        self.put("the same with gzip", bits(VIEWERS * self.parrot_gzip * 8),
                 "parrot's gzip bytes a second x 1,000,000")
        self.put("bandwidth a box", bits(VIEWERS * self.parrot_rate * 8 / self.boxes),
                 "a million parrot viewers / boxes")
        self.put("a million of the mix", bits(VIEWERS * self.mix * 8),
                 "a viewer of the mix x 1,000,000")
        self.put("a million of the mix, gzip", bits(VIEWERS * self.mix_gzip * 8),
                 "a viewer of the mix, gzip x 1,000,000")
        self.put("memory for a million", f"{VIEWERS * self.kilobytes / 1e6:.1f} GB",
                 "memory a stream x 1,000,000")


def passages(f):
    """Every passage's text, from the figures."""
    v = f.values
    crowded = VIEWERS / f.boxes > DESCRIPTORS
    return {
        "links": (
            f"In the benchmark (docs/performance.md) a dvd stream received "
            f"{v['dvd: bytes a second measured']}, against {v['dvd: bytes a second at one frame a pause']} "
            f"at one frame a pause. A 1 Gbit/s link carries about "
            f"{v['parrot streams a 1 Gbit/s link']} parrot streams but only about "
            f"{v['dvd streams a 1 Gbit/s link']} of dvd: for the large sets the network runs out "
            "long before the processor.\n"),
        "processor": (
            "**Processor.** The cost is per frame, almost all of it the one `send` that writes "
            "it. In the benchmark (two cores of the machine docs/performance.md describes, over "
            f"loopback), 10,000 parrot streams got {v['frames a second a stream']} frames a "
            f"second each at {v['processor a frame']} of processor a frame "
            f"({v['its spread']} from one run to the next), the cores "
            f"{v['busy at 10,000']} busy of 200; at {v['most streams measured']} the slowest 1% of "
            f"streams still got {v['their slowest 1%']}, the cores {v['busy at the most']} busy. "
            f"{v['dvd: streams']} dvd streams take {v['dvd: share of a core']} of one core "
            f"({v['dvd: processor a frame']} a frame), {v['dvd compressed: share of a core']} "
            f"compressed. So one core keeps about {v['streams a full core']} small-frame streams "
            f"at full rate: plan on {v['streams a core to plan on']} a core, which leaves "
            f"{HEADROOM:.0%} of it free. The service runs one event loop per core it may use (its "
            "CPU affinity) and spreads connections across them. `bench/run.sh` measures a box "
            "of your own.\n"),
        "memory": (
            f"**Memory.** A playing stream costs about {v['memory a stream']} in the service, "
            "whatever the set. In the kernel, each stream's send buffer is sized to its set (two "
            "of its largest chunks, or 200 ms of frames for a distant client): a few kilobytes "
            "for the small sets, about 490 kB for dvd, and a viewer who stops reading holds no "
            "more than that. See docs/security.md for the bounds under hostile clients.\n"),
        "many-boxes": (
            "From the figures above, for a viewer of parrot (the small sets are alike; the large "
            "ones are the bandwidth rows of the table):\n\n"
            "| per viewer | plain | with gzip |\n|---|---|---|\n"
            f"| frames | {v['frames a second a stream']} a second | the same |\n"
            f"| service processor | {v['processor a frame']} x {v['frames a second a stream']} = "
            f"{v['processor a viewer']} | the same (a smaller send costs less) |\n"
            f"| bandwidth | {rate(f.parrot_rate)}, {megabits(1000 * f.parrot_rate)} per 1000 "
            f"| {rate(f.parrot_gzip)}, {megabits(1000 * f.parrot_gzip)} per 1000 |\n"
            "| descriptors | one in the service, two in the proxy (viewer and upstream) "
            "| the same |\n"
            f"| memory | {v['memory a stream']} in the service, plus the socket buffers, a few "
            "kB | the same |\n\n"
            f"- **Processor.** At {v['streams a core to plan on']} streams a core, a million "
            f"viewers take {v['cores for a million']} cores of service: say {v['boxes']} boxes of "
            f"{BOX_CORES} cores, {v['cores in the boxes']} cores, {v['cores to spare']} more than "
            f"needed, besides the {HEADROOM:.0%} each core keeps free. The proxy tier reads and writes every frame too; it was not benchmarked "
            "here, so plan on as many cores again until it is measured.\n"
            f"- **Bandwidth** decides more than the processor: a million parrot viewers take "
            f"{v['a million parrot viewers']} plain ({v['the same with gzip']} with gzip), "
            f"{v['bandwidth a box']} on each of {f.boxes} boxes. The large sets change everything: "
            "a million viewers spread evenly over the sets of the table average "
            f"{v['a viewer of the mix']} each plain, {v['a million of the mix']} in all, "
            f"{v['share of the large sets']} of it {', '.join(LARGE_SETS[:-1])} and "
            f"{LARGE_SETS[-1]}; with gzip, {v['a viewer of the mix, gzip']} and "
            f"{v['a million of the mix, gzip']}. Viewers choose whether curl asks for gzip, so "
            "size for the plain figure of the mix you expect, and watch dvd: one viewer of it "
            f"costs what {v['dvd against parrot']} of parrot do.\n"
            f"- **Descriptors.** Each instance holds one a viewer and the unit allows "
            f"{DESCRIPTORS:,}: at {v['viewers a box']} viewers a box, "
            + ("raise `LimitNOFILE` (a drop-in, as above) or run two instances a box. "
               if crowded else "that is enough. ") +
            "nginx holds two a viewer: set `worker_rlimit_nofile` and `worker_connections` to "
            "twice the viewers a worker serves.\n"
            "- **Ports.** A proxy's connections to one instance all come from its own address to "
            "one address and port, so they share its ephemeral ports: about 28,000 on Linux by "
            "default (`net.ipv4.ip_local_port_range`). Either widen that range, give the proxy "
            "several source addresses, or keep each instance under about 25,000 viewers a proxy "
            "address.\n"
            f"- **Memory** is small beside these: a million viewers are "
            f"{v['memory for a million']} in the services, plus socket buffers in every kernel on "
            "the way, a few kB a viewer for the small sets and up to 490 kB for dvd.\n"
            "- **Restarts.** Every restart ends its instance's streams (see the rolling restart "
            f"above), so with {f.boxes} boxes an upgrade ends each viewer's stream once, "
            f"1/{f.boxes} of them at a time.\n"),
        "sources": (
            "The figures of \"Sizing a box\" and of this section are worked out by "
            "`tools/sizing.py` from the rows of docs/performance.md's table and of the wire "
            "table above: `tools/sizing.py --write` works them out again after either table is "
            "measured again, and a test fails, naming the figure, when they disagree.\n\n| figure | value | from |\n|---|---|---|\n"
            + "".join(f"| {name} | {value} | {f.sources[name]} |\n"
                      for name, value in f.values.items())),
    }


def wrapped(text):
    """Paragraphs and list items wrapped as the documents are, a figure never parted from its
    unit; tables left as they are."""
    text = UNIT_AFTER_FIGURE.sub("\\1\u00a0", text)
    out = []
    for block in text.split("\n\n"):
        if block.startswith("|"):
            out.append(block)
            continue
        items = re.split(r"\n(?=- )", block)
        out.append("\n".join(
            textwrap.fill(item, WIDTH, subsequent_indent="  " if item.startswith("- ") else "",
                          break_on_hyphens=False, break_long_words=False)
            for item in items))
    return "\n\n".join(out).rstrip("\n").replace("\u00a0", " ") + "\n"


def figures():
    return Figures(table(PERFORMANCE, BENCHMARK_HEADER), table(DEPLOYING, WIRE_HEADER))


def drifted(text, f):
    """Each figure whose value in the document's list differs from the tables'."""
    written = {}
    match = re.search(r"<!-- sizing: sources -->\n(.*?)<!-- sizing end -->", text, re.S)
    for line in (match.group(1) if match else "").splitlines():
        parts = cells(line) if line.startswith("| ") else []
        if len(parts) == 3:
            written[parts[0]] = parts[1]
    return [f"docs/deploying.md gives {name} as {written.get(name, 'nothing')}; "
            f"the tables give {value} ({f.sources[name]})"
            for name, value in f.values.items() if written.get(name) != value]


def rewritten(text, texts):
    return PASSAGE.sub(lambda m: f"<!-- sizing: {m.group(1)} -->\n{texts.get(m.group(1), m.group(2))}"
                       "<!-- sizing end -->\n", text)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in ("", "--check", "--write"):
        sys.exit(__doc__)
    f = figures()
    texts = {name: wrapped(text) for name, text in passages(f).items()}
    text = DEPLOYING.read_text(encoding="utf-8")
    missing = [name for name in texts if f"<!-- sizing: {name} -->" not in text]
    if mode == "":
        for name, value in f.values.items():
            print(f"{name}: {value}  ({f.sources[name]})")
        return 0
    if missing:
        print(f"docs/deploying.md lacks the passages {', '.join(missing)}")
        return 1
    new = rewritten(text, texts)
    if mode == "--write":
        if new != text:
            DEPLOYING.write_text(new, encoding="utf-8")
            print("rewrote the sizing figures in docs/deploying.md")
        return 0
    problems = drifted(text, f)
    problems += [f"docs/deploying.md's passage {name} differs from what tools/sizing.py writes"
                 for name in texts
                 if f"<!-- sizing: {name} -->\n{texts[name]}<!-- sizing end -->" not in text]
    for problem in problems:
        print(problem)
    if problems:
        print("tools/sizing.py --write works the figures out again from the tables")
        return 1
    print("the sizing figures of docs/deploying.md agree with the tables")
    return 0


if __name__ == "__main__":
    sys.exit(main())
