#!/usr/bin/env bash
# Runs the service behind nginx with contrib/nginx.conf, both in a network namespace of their
# own, and checks through the proxy that frames arrive one pause apart as they do directly,
# that a browser still gets 417, that /list passes, that closing curl ends the stream upstream,
# that a client that stops reading makes nginx spool nothing to disk, that the access log and
# the status page say what the file's comments promise, and that a stream its instance ends is
# logged as such. Prints the frame gaps measured through the proxy and directly. Everything
# nginx writes stays in a scratch folder.
#
#   tests/deploy/proxy_test.sh BINARY
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
binary=$(realpath "${1:?usage: proxy_test.sh BINARY}")
if [[ ${FLIPBOOK_ISOLATED:-} != proxy ]]; then
  FLIPBOOK_ISOLATED=proxy exec "$repo/scripts/isolated.sh" bash "$0" "$binary"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-proxy.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "proxy test: $*" >&2
  for log in "$scratch"/*.log; do
    echo "--- $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
  exit 1
}

wait_for() {
  for _ in $(seq 100); do
    curl -sf -o /dev/null "$1" && return 0
    sleep 0.05
  done
  fail "nothing answers at $1"
}

# The http block of Debian's stock nginx.conf, with every path in the scratch folder.
mkdir -p "$scratch/temp"
cat > "$scratch/nginx.conf" <<EOF
daemon off;
user root;
worker_processes 1;
pid $scratch/nginx.pid;
error_log $scratch/nginx-error.log info;
events { worker_connections 256; }
http {
    sendfile on;
    tcp_nopush on;
    gzip on;
    client_body_temp_path $scratch/temp/body;
    proxy_temp_path $scratch/temp/proxy;
    fastcgi_temp_path $scratch/temp/fastcgi;
    uwsgi_temp_path $scratch/temp/uwsgi;
    scgi_temp_path $scratch/temp/scgi;
    include $scratch/flipbook.conf;
}
EOF
# The file as it is, its access log in the scratch folder.
sed "s|/var/log/nginx/flipbook.log|$scratch/nginx-access.log|" "$repo/contrib/nginx.conf" \
  > "$scratch/flipbook.conf"

"$binary" 2> "$scratch/flipbook.log" &
service=$!
pids+=($service)
nginx -p "$scratch" -c "$scratch/nginx.conf" -e "$scratch/nginx-error.log" &
pids+=($!)
direct=http://127.0.0.1:8080
proxied=http://127.0.0.1:80
wait_for "$direct/list"
wait_for "$proxied/list"

curl -s "$proxied/list" | grep -q '"parrot"' || fail "/list through the proxy does not name parrot"

browser='Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0'
status=$(curl -s -o /dev/null -w '%{http_code}' -A "$browser" "$proxied/parrot")
[[ $status == 417 ]] || fail "a browser got $status through the proxy, not 417"

for name in parrot clock; do
  for way in direct "through nginx"; do
    url=$direct/$name
    [[ $way == direct ]] || url=$proxied/$name
    python3 "$here/frame_gaps.py" "$url" --pause-ms 70 --label "$name $way" \
      --log "$scratch/flipbook.log" || fail "frames of $url do not arrive one pause apart"
  done
done

# A client that never reads a stream of large frames: nginx must hold the stream back rather
# than spool it to a temporary file (which it unlinks at once, so only its log tells).
python3 - <<'EOF'
import socket, time
client = socket.socket()
client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
client.connect(("127.0.0.1", 80))
client.sendall(b"GET /dvd HTTP/1.1\r\nHost: flipbook\r\nUser-Agent: curl/8\r\n\r\n")
time.sleep(3)
client.close()
EOF
if grep 'buffered to a temporary file' "$scratch/nginx-error.log"; then
  fail "nginx spooled a stalled stream to disk"
fi
echo "a stalled client made nginx spool nothing to disk"

# One client may hold only so many streams at once: the next is refused, the others play on.
limit=$(sed -n 's/^ *limit_conn flipbook_streams_per_client \([0-9]*\);/\1/p' "$repo/contrib/nginx.conf")
[[ -n $limit ]] || fail "contrib/nginx.conf limits no client's streams"
python3 - "$limit" <<'EOF' || fail "one client's streams are not limited to $limit"
import socket, sys
limit = int(sys.argv[1])
request = b"GET /parrot HTTP/1.1\r\nHost: flipbook\r\nUser-Agent: curl/8\r\n\r\n"
def status(client):
    head = b""
    while b"\r\n" not in head:
        head += client.recv(4096)
    return int(head.split()[1])
streams = []
for _ in range(limit):
    streams.append(socket.create_connection(("127.0.0.1", 80), timeout=5))
    streams[-1].sendall(request)
    assert status(streams[-1]) == 200
extra = socket.create_connection(("127.0.0.1", 80), timeout=5)
extra.sendall(request)
assert status(extra) == 429, "the stream past the limit was not refused"
print(f"one client: {limit} streams play, the next gets 429")
EOF

status_page=$(curl -s http://127.0.0.1:8081/nginx_status)
[[ $status_page == "Active connections: "* ]] || fail "the status page says: $status_page"
echo "the status page on loopback: $(head -n 1 <<< "$status_page")"

logged() {  # PATTERN: a line of the access log, written when its request ends
  for _ in $(seq 50); do
    grep -qE "$1" "$scratch/nginx-access.log" && return 0
    sleep 0.1
  done
  return 1
}
stream='[0-9]+ [0-9.]+ "curl/[^"]*" upstream 127.0.0.1:8080 200 [0-9.]+'
logged "\"GET /parrot HTTP/1.1\" 200 $stream \$" ||
  fail "no stream its viewer left is in the access log unmarked"
logged '"GET /parrot HTTP/1.1" 417 .* upstream 127.0.0.1:8080 417 [0-9.]+ OK$' ||
  fail "the browser's 417 is not in the access log"
curl -s "$proxied/dvd" -o /dev/null &
broken=$!
sleep 0.5
kill -KILL "$service"
wait "$service" 2> /dev/null || true
wait "$broken" && fail "curl did not see its stream broken"
logged "\"GET /dvd HTTP/1.1\" 200 $stream OK\$" ||
  fail "the stream its instance ended is not marked OK in the access log"
grep -q 'upstream prematurely closed connection while reading upstream.*GET /dvd' \
  "$scratch/nginx-error.log" || fail "the error log does not say the instance ended the stream"
echo "the access log tells a stream its viewer left from one its instance ended"
echo "through nginx: frames one pause apart, streams end, nothing spooled, streams limited,"\
  "logged as said"
