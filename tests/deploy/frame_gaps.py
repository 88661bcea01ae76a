#!/usr/bin/env python3
"""Plays a stream with curl and times when each frame begins to arrive; prints the median and
the largest gap between frames, and fails when frames come in bursts instead of one pause apart.

    frame_gaps.py URL --pause-ms 70 [--frames 40] [--label TEXT] [--log SERVICE_LOG]

With --log, curl is then stopped and the service's log must say "Client stopped listening"
within about a second: the stream ends upstream when its viewer leaves.
"""
import argparse
import os
import selectors
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import artfile  # noqa: E402

FRAME_START = artfile.CLEAR_AND_HOME.encode()
STOPPED = "Client stopped listening"


def frame_times(curl, frames, deadline):
    """When each of the first frames began to arrive, until the deadline."""
    times, tail = [], b""
    selector = selectors.DefaultSelector()
    selector.register(curl.stdout, selectors.EVENT_READ)
    while len(times) < frames and time.monotonic() < deadline:
        if not selector.select(timeout=max(0, deadline - time.monotonic())):
            continue
        data = os.read(curl.stdout.fileno(), 1 << 20)
        if not data:
            break
        now = time.monotonic()
        times += [now] * (tail + data).count(FRAME_START)
        tail = (tail + data)[-(len(FRAME_START) - 1):]
    return times[:frames]


def stops_logged(log):
    with open(log, encoding="utf-8", errors="replace") as text:
        return text.read().count(STOPPED)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--pause-ms", type=float, required=True)
    parser.add_argument("--frames", type=int, default=40)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--log")
    parser.add_argument("--label", help="names the stream in the output (default: the URL)")
    args = parser.parse_args()
    label = args.label or args.url

    stops_before = stops_logged(args.log) if args.log else 0
    curl = subprocess.Popen(["curl", "-sN", args.url], stdout=subprocess.PIPE)
    times = frame_times(curl, args.frames, time.monotonic() + args.seconds)
    curl.kill()
    curl.wait()
    stopped_at = time.monotonic()

    faults = []
    if len(times) < args.frames:
        faults.append(f"{len(times)} of {args.frames} frames in {args.seconds:.0f} s")
    gaps = [1000 * (later - earlier) for earlier, later in zip(times, times[1:])]
    if gaps:
        median, largest = statistics.median(gaps), max(gaps)
        print(f"{label}: {len(gaps)} gaps, median {median:.1f} ms, largest {largest:.1f} ms")
        # Bursts show as most gaps near zero and a few of many pauses.
        if not 0.6 * args.pause_ms <= median <= 1.6 * args.pause_ms:
            faults.append(f"median gap {median:.1f} ms, not about {args.pause_ms:.0f} ms")
        if largest > 5 * args.pause_ms:
            faults.append(f"largest gap {largest:.1f} ms")

    if args.log:
        deadline = stopped_at + 1.5
        while stops_logged(args.log) == stops_before and time.monotonic() < deadline:
            time.sleep(0.01)
        if stops_logged(args.log) == stops_before:
            faults.append(f'no "{STOPPED}" in the log within 1.5 s of closing curl')
        else:
            print(f'{label}: "{STOPPED}" logged {1000 * (time.monotonic() - stopped_at):.0f} ms '
                  "after curl was closed")

    for fault in faults:
        print(f"{label}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
