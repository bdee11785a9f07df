#!/usr/bin/env bash
# SIGINT (Ctrl+C), SIGTERM and SIGHUP (a closed terminal) sent to the launcher while its builder
# runs with windows suppressed: the launcher cancels, prints "cancelled", exits with 1 and leaves
# no process of the builder's process group behind. POSIX only.
# Usage: interrupt_as_player_test.sh package-folder fake-builder.js
set -uo pipefail
assembled=$1 fake_builder=$2
work=$(mktemp -d)
launcher_pid=
group=
cleanup() {
  [ -n "$launcher_pid" ] && kill -KILL "$launcher_pid" 2>/dev/null
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

fail() {
  echo "FAILED: $*" >&2
  failed=$((failed + 1))
}

# The processes of a process group that are still running (zombies are not).
running_in_group() { ps -eo pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/' | wc -l; }

for signal in INT TERM HUP; do
  pkg="$work/$signal/VORN-Cairn2"
  mkdir -p "$work/$signal"
  cp -r "$assembled" "$pkg"
  cp "$fake_builder" "$pkg/builder/tools/player-build.js"
  FAKE_BUILDER_SCENARIO=grandchildren LOCALAPPDATA="$work/$signal/local" \
    "$pkg/VORN-Cairn2" --prepare >"$work/$signal/out" 2>"$work/$signal/err" </dev/null &
  launcher_pid=$!

  pids_file=
  for _ in $(seq 300); do
    pids_file=$(find "$work/$signal" -name fake-builder-pids.txt 2>/dev/null | head -1)
    [ -n "$pids_file" ] && break
    sleep 0.1
  done
  if [ -z "$pids_file" ]; then
    fail "SIG$signal: the builder never started its children"
    continue
  fi
  group=$(ps -o pgid= -p "$(head -1 "$pids_file")" | tr -d ' ')

  kill -s "$signal" "$launcher_pid"
  for _ in $(seq 200); do
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$launcher_pid" 2>/dev/null; then
    fail "SIG$signal: the launcher did not end"
    kill -KILL "$launcher_pid"
  fi
  wait "$launcher_pid"
  code=$?
  launcher_pid=
  [ "$code" -eq 1 ] || fail "SIG$signal: exit code $code, expected 1"
  [ "$(tail -n 1 "$work/$signal/out")" = cancelled ] || fail "SIG$signal: no \"cancelled\" line"
  [ ! -s "$work/$signal/err" ] || fail "SIG$signal: a message was reported: $(cat "$work/$signal/err")"
  [ -n "$group" ] && [ "$(running_in_group "$group")" -eq 0 ] ||
    fail "SIG$signal: processes of the builder's group $group still run"
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  group=
done
[ "$failed" -eq 0 ]
