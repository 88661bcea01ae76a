#!/bin/sh
# Stands in for systemctl where no systemd runs, for the package test: records each call in
# $FLIPBOOK_STAND_IN/calls ("start flipbook.service", options left out) and does what systemd
# would with the unit: starts its ExecStart, stops it, says whether it is enabled or running.
set -eu
state=${FLIPBOOK_STAND_IN:?}
command=
units=
for argument in "$@"; do
  case $argument in
    -*) ;;
    *) if [ -z "$command" ]; then command=$argument; else units="$units $argument"; fi ;;
  esac
done
echo "$command${units}" >> "$state/calls"

# Given a root, systemctl only edits links, which it does without systemd (deb-systemd-helper
# asks it for a preset so on first install): leave those calls to the real one.
case " $* " in
  *" --root="*) for real in /usr/bin/systemctl /bin/systemctl; do
      [ -x "$real" ] && exec "$real" "$@"
    done ;;
esac

pidfile=$state/flipbook.pid
running() { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2> /dev/null; }
unit_file() {
  for folder in /etc/systemd/system /lib/systemd/system /usr/lib/systemd/system; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return; }
  done
}
start() {
  running && return 0
  command_line=$(sed -n 's/^ExecStart=//p' "$(unit_file "$1")")
  setsid $command_line < /dev/null >> "$state/service.log" 2>&1 &
  echo $! > "$pidfile"
}
stop() {
  running || { rm -f "$pidfile"; return 0; }
  kill "$(cat "$pidfile")"
  for _ in $(seq 50); do running || break; sleep 0.1; done
  rm -f "$pidfile"
}

for unit in $units; do
  case $command in
    start) start "$unit" ;;
    stop) stop ;;
    restart) stop; start "$unit" ;;
    is-active) running || exit 3 ;;
    is-enabled)
      if [ -L "/etc/systemd/system/multi-user.target.wants/$unit" ]; then
        echo enabled
      else
        echo disabled
        exit 1
      fi ;;
  esac
done
exit 0
