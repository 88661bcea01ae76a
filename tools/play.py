#!/usr/bin/env python3
"""Plays one set's art file in this terminal the way the stream does, for looking at it while
drawing: python3 tools/play.py frames/art/parrot.txt [pause-in-ms] [--once]"""
import sys
import time

import artfile


def main() -> None:
    path = sys.argv[1]
    pause = int(sys.argv[2]) / 1000 if len(sys.argv) > 2 and sys.argv[2].isdigit() else 0.07
    once = "--once" in sys.argv
    frames = artfile.read_frames(path)
    index = 0
    while True:
        time.sleep(pause)
        sys.stdout.write(artfile.sent(frames[index]))
        sys.stdout.flush()
        index = (index + 1) % len(frames)
        if once and index == 0:
            break


if __name__ == "__main__":
    main()
