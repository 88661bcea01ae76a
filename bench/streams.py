#!/usr/bin/env python3
"""Holds many streams open against a running service and reports the frames received per
second, and the service's resident memory when given its process id:

    python3 bench/streams.py 10000 clock --pid $(pgrep -x flipbook)
"""
import argparse
import asyncio
import resource
import time

PREFIX = b"\x1b[2J"


async def stream(name, counts):
    reader, writer = await asyncio.open_connection("127.0.0.1", 8080)
    writer.write(f"GET /{name} HTTP/1.1\r\nHost: bench\r\nUser-Agent: curl/8\r\n\r\n".encode())
    while data := await reader.read(65536):
        counts[0] += data.count(PREFIX)


def resident_kilobytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("streams", type=int)
    parser.add_argument("name", nargs="?", default="clock")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--pid", type=int)
    args = parser.parse_args()
    limit = args.streams + 100
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, max(limit, hard)))

    before = resident_kilobytes(args.pid) if args.pid else None
    counts = [0]
    tasks = []
    for i in range(args.streams):
        tasks.append(asyncio.create_task(stream(args.name, counts)))
        if i % 500 == 499:
            await asyncio.sleep(0.05)  # keep within the listen backlog
    await asyncio.sleep(2)
    start, started = counts[0], time.monotonic()
    await asyncio.sleep(args.seconds)
    rate = (counts[0] - start) / (time.monotonic() - started)
    print(f"{args.streams} streams of {args.name}: {rate:.0f} frames/s received")
    if args.pid:
        after = resident_kilobytes(args.pid)
        print(f"service resident memory: {before} kB idle, {after} kB with the streams, "
              f"{(after - before) / args.streams:.1f} kB a stream")
    for task in tasks:
        task.cancel()


if __name__ == "__main__":
    asyncio.run(main())
