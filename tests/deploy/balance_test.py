#!/usr/bin/env python3
"""Three instances behind nginx with contrib/nginx.conf (least_conn, three server lines), each
instance in a network namespace of its own on one bridge, so each has its own port 8080.

    balance_test.py BINARY        (as root, in a mount and network namespace of its own:
                                   tests/deploy/balance_test.sh sets that up)

Checks, in order: 300 streams spread over the three within 20%; one instance killed: its
streams end, the others' streams never miss a frame (every frame in order, no stall of a
second), and new streams all reach the survivors with no error; the instance restarted takes
new streams again. Prints what it measured.
"""
import asyncio
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import artfile  # noqa: E402

STREAMS = 300
NEW_STREAMS = 30
INSTANCES = 3
SPREAD = 0.20
# A missed frame shows as a frame out of order; this bounds a stall. Generous, because the
# clock is this process's own, which a busy host can hold up for a few pauses.
LARGEST_GAP = 1.0
ENDS_WITHIN = 2.0
FRAME_START = artfile.CLEAR_AND_HOME.encode()
PARROT = {f.encode() + b"\n": n for n, f in enumerate(artfile.read_frames(
    REPO / "frames" / "art" / "parrot.txt"))}
PROXY = ("127.0.0.1", 80)
# contrib/nginx.conf's access log, replaced by one that says which instance served each port.
ACCESS_LOG = "access_log /var/log/nginx/flipbook.log flipbook;"


def address(instance):
    return f"10.77.0.{10 + instance}"


def run(*command):
    subprocess.run(command, check=True)


class Failure(Exception):
    pass


class Network:
    """A bridge in this namespace and an instance namespace on it for each of the three."""

    def __init__(self):
        run("ip", "link", "set", "lo", "up")
        # Namespaces named here stay in this test's own mount namespace.
        os.makedirs("/run/netns", exist_ok=True)
        run("mount", "-t", "tmpfs", "flipbook-balance", "/run/netns")
        run("ip", "link", "add", "fb-bridge", "type", "bridge")
        run("ip", "address", "add", "10.77.0.1/24", "dev", "fb-bridge")
        run("ip", "link", "set", "fb-bridge", "up")
        for instance in range(1, INSTANCES + 1):
            name = f"fb{instance}"
            run("ip", "netns", "add", name)
            run("ip", "link", "add", f"fb-veth{instance}", "type", "veth", "peer", "name", "eth0",
                "netns", name)
            run("ip", "link", "set", f"fb-veth{instance}", "master", "fb-bridge", "up")
            run("ip", "-n", name, "address", "add", f"{address(instance)}/24", "dev", "eth0")
            run("ip", "-n", name, "link", "set", "eth0", "up")
            run("ip", "-n", name, "link", "set", "lo", "up")

    @staticmethod
    def streams_at(instance):
        """Established connections to the instance's port 8080, as its own namespace sees them."""
        out = subprocess.run(["ip", "netns", "exec", f"fb{instance}", "ss", "-Htn", "state",
                              "established", "( sport = :8080 )"],
                             capture_output=True, text=True, check=True).stdout
        return len(out.splitlines())

    @staticmethod
    def listens(instance):
        out = subprocess.run(["ip", "netns", "exec", f"fb{instance}", "ss", "-Htln",
                              "( sport = :8080 )"], capture_output=True, text=True,
                             check=True).stdout
        return bool(out.strip())


class Services:
    """The instances and nginx, each with its log in the scratch folder."""

    def __init__(self, binary, scratch):
        self.binary, self.scratch, self.processes = binary, scratch, {}

    def start(self, instance):
        log = open(self.scratch / f"flipbook{instance}.log", "ab")
        self.processes[instance] = subprocess.Popen(
            ["ip", "netns", "exec", f"fb{instance}", self.binary], stderr=log,
            stdin=subprocess.DEVNULL, start_new_session=True)

    def kill(self, instance):
        process = self.processes.pop(instance)
        process.send_signal(signal.SIGKILL)
        process.wait()

    def start_nginx(self):
        conf = (REPO / "contrib" / "nginx.conf").read_text()
        one_line = "    server 127.0.0.1:8080;\n"
        if one_line not in conf:
            raise Failure("contrib/nginx.conf has no 'server 127.0.0.1:8080;' line to replace")
        servers = "".join(f"    server {address(i)}:8080;\n" for i in range(1, INSTANCES + 1))
        s = self.scratch
        if ACCESS_LOG not in conf:
            raise Failure(f"contrib/nginx.conf has no '{ACCESS_LOG}' line to replace")
        conf = conf.replace(one_line, servers).replace(ACCESS_LOG,
                                                        f"access_log {s}/access.log balance;")
        (s / "flipbook.conf").write_text(conf)
        (s / "temp").mkdir()
        (s / "nginx.conf").write_text(f"""daemon off;
user root;
worker_processes 2;
pid {s}/nginx.pid;
error_log {s}/nginx-error.log;
events {{ worker_connections 4096; }}
http {{
    log_format balance '$remote_port $upstream_addr $status';
    client_body_temp_path {s}/temp/body;
    proxy_temp_path {s}/temp/proxy;
    fastcgi_temp_path {s}/temp/fastcgi;
    uwsgi_temp_path {s}/temp/uwsgi;
    scgi_temp_path {s}/temp/scgi;
    include {s}/flipbook.conf;
}}
""")
        self.processes["nginx"] = subprocess.Popen(
            ["nginx", "-p", str(s), "-c", str(s / "nginx.conf"), "-e", str(s / "nginx-error.log")],
            stdin=subprocess.DEVNULL, start_new_session=True)

    def stop_all(self):
        # Each in a process group of its own: nginx's workers go with their master.
        for process in self.processes.values():
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


class Stream:
    """One curl-like stream of /parrot through nginx: when each frame began to arrive, whether
    the frames came in order, and when the stream ended."""

    def __init__(self, viewer):
        # Each from an address of its own, as viewers are: the proxy limits streams a client.
        self.address = f"127.1.{viewer // 250}.{viewer % 250 + 1}"
        self.port = self.status = None
        self.times = []
        self.out_of_order = 0
        self.garbled = False
        self.ended_at = None
        self.writer = None

    async def play(self):
        try:
            reader, self.writer = await asyncio.open_connection(
                *PROXY, local_addr=(self.address, 0))
            self.port = self.writer.get_extra_info("sockname")[1]
            self.writer.write(b"GET /parrot HTTP/1.1\r\nHost: flipbook\r\n"
                              b"User-Agent: curl/8.0\r\nAccept: */*\r\n\r\n")
            head = await reader.readuntil(b"\r\n\r\n")
            self.status = int(head.split()[1])
            if self.status != 200:
                return
            body, last = b"", None
            while True:
                size = int((await reader.readline()).split(b";")[0], 16)
                if size == 0:
                    return
                body += (await reader.readexactly(size + 2))[:-2]
                now = time.monotonic()
                if not body.startswith(FRAME_START[: len(body)]):
                    self.garbled = True
                    return
                # A frame is whole once the next one begins; it is timed when it begins.
                while (start := body.find(FRAME_START, 1)) > 0:
                    index = PARROT.get(body[len(FRAME_START) : start])
                    if index is None or (last is not None and index != (last + 1) % len(PARROT)):
                        self.out_of_order += 1
                    last, body = index, body[start:]
                    self.times.append(now)
        except (ValueError, OSError, asyncio.IncompleteReadError):
            pass
        finally:
            self.ended_at = time.monotonic()

    def largest_gap(self, since, until):
        times = [t for t in self.times if since <= t <= until]
        return max((b - a for a, b in zip(times, times[1:])), default=float("inf"))

    def close(self):
        if self.writer:
            self.writer.close()


async def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"{what} did not happen within {seconds} s")
        await asyncio.sleep(0.05)


async def open_streams(count, tasks):
    first = len(tasks)
    streams = [Stream(first + i) for i in range(count)]
    tasks += [asyncio.create_task(stream.play()) for stream in streams]
    await wait_until(lambda: all(s.times or s.ended_at for s in streams), 10,
                     f"the first frame of {count} new streams")
    failed = [s for s in streams if not s.times]
    if failed:
        raise Failure(f"{len(failed)} of {count} new streams failed (status "
                      f"{sorted({s.status for s in failed}, key=str)})")
    return streams


def spread():
    return {i: Network.streams_at(i) for i in range(1, INSTANCES + 1)}


def upstreams_in_log(path):
    """The upstream that served each finished request, by the client's port."""
    served = {}
    for line in path.read_text().splitlines():
        port, upstream, status = line.split()
        served[int(port)] = (upstream, status)
    return served


async def scenario(services, scratch):
    tasks = []
    for instance in range(1, INSTANCES + 1):
        services.start(instance)
    services.start_nginx()
    await wait_until(lambda: all(Network.listens(i) for i in range(1, INSTANCES + 1)), 10,
                     "every instance listening")

    streams = await open_streams(STREAMS, tasks)
    await asyncio.sleep(1)
    counts = spread()
    print(f"{STREAMS} streams: " + ", ".join(f"instance {i} {n}" for i, n in counts.items()))
    if sum(counts.values()) != STREAMS:
        raise Failure(f"the instances hold {sum(counts.values())} streams, not {STREAMS}")
    even = STREAMS / INSTANCES
    if any(abs(n - even) > SPREAD * even for n in counts.values()):
        raise Failure(f"the streams are not spread within {SPREAD:.0%} of {even:.0f} each")

    await asyncio.sleep(1)
    killed_at = time.monotonic()
    services.kill(1)
    await asyncio.sleep(3)
    disordered = sum(s.out_of_order for s in streams)
    garbled = sum(s.garbled for s in streams)
    if disordered or garbled:
        raise Failure(f"{disordered} frames arrived out of order, {garbled} streams garbled")
    ended = [s for s in streams if s.ended_at]
    survivors = [s for s in streams if not s.ended_at]
    print(f"instance 1 killed: {len(ended)} streams ended, {len(survivors)} play on")
    served = upstreams_in_log(scratch / "access.log")
    elsewhere = [s for s in ended if served.get(s.port, ("?",))[0] != f"{address(1)}:8080"]
    if elsewhere:
        raise Failure(f"{len(elsewhere)} streams that ended were not instance 1's (served by "
                      f"{sorted({served.get(s.port, ('none',))[0] for s in elsewhere})})")
    if len(ended) != counts[1]:
        raise Failure(f"{len(ended)} streams ended, but instance 1 held {counts[1]}")
    late = max(s.ended_at - killed_at for s in ended)
    if late > ENDS_WITHIN:
        raise Failure(f"a stream of instance 1 ended {late:.1f} s after it was killed")
    gaps = [s.largest_gap(killed_at - 1, killed_at + 3) for s in survivors]
    print(f"the others' streams: largest gap {1000 * max(gaps):.0f} ms around the kill, "
          f"none out of order; instance 1's ended within {late:.1f} s")
    if max(gaps) > LARGEST_GAP:
        raise Failure(f"{sum(g > LARGEST_GAP for g in gaps)} surviving streams went "
                      f"{1000 * max(gaps):.0f} ms without a frame")

    before = spread()
    await open_streams(NEW_STREAMS, tasks)
    after = spread()
    print(f"{NEW_STREAMS} new streams: all answered, instances 2 and 3 took "
          f"{after[2] - before[2]} and {after[3] - before[3]}")
    if after[2] + after[3] - before[2] - before[3] != NEW_STREAMS:
        raise Failure("the new streams did not all reach the survivors")

    services.start(1)
    await wait_until(lambda: Network.listens(1), 10, "instance 1 listening again")
    # nginx tries a failed server again once its fail_timeout (10 s by default) has passed, with
    # one request; it counts the server as good again only when that request has ended, and a
    # stream ends when its viewer leaves.
    restarted_at = time.monotonic()
    probes = []
    while Network.streams_at(1) == 0:
        if time.monotonic() - restarted_at > 15:
            raise Failure("no new stream reached the restarted instance within 15 s")
        probes += await open_streams(1, tasks)
        await asyncio.sleep(0.5)
    probes[-1].close()
    await wait_until(lambda: Network.streams_at(1) == 0, 5, "the probe stream ending")
    print(f"instance 1 restarted: a new stream reached it after "
          f"{time.monotonic() - restarted_at:.1f} s ({len(probes)} opened), and its viewer left")
    await open_streams(NEW_STREAMS, tasks)
    taken = Network.streams_at(1)
    print(f"{NEW_STREAMS} new streams: the restarted instance took {taken}")
    if taken != NEW_STREAMS:
        raise Failure(f"the restarted instance took {taken}, not all {NEW_STREAMS} new streams "
                      "(it has the fewest)")
    streams += probes
    for stream in streams:
        stream.close()
    for task in tasks:
        task.cancel()


def main():
    binary = os.path.realpath(sys.argv[1])
    scratch = Path(tempfile.mkdtemp(prefix="flipbook-balance."))
    Network()
    services = Services(binary, scratch)
    try:
        asyncio.run(asyncio.wait_for(scenario(services, scratch), 90))
    except (Failure, asyncio.TimeoutError) as failure:
        for log in sorted(scratch.glob("*.log")):
            print(f"--- {log.name}", file=sys.stderr)
            print("\n".join(log.read_text(errors="replace").splitlines()[-10:]), file=sys.stderr)
        # Last, so that a summary that keeps one line keeps this one.
        print(f"balance test: {failure or 'took longer than 90 s'}", file=sys.stderr)
        return 1
    finally:
        services.stop_all()
        subprocess.run(["rm", "-rf", str(scratch)], check=False)
    print("behind nginx: streams spread, a lost instance's streams end, the rest never notice")
    return 0


if __name__ == "__main__":
    sys.exit(main())
