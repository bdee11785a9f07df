#!/usr/bin/env bash
# SIGINT (Ctrl+C), SIGTERM and SIGHUP (a closed terminal) sent to the launcher while its builder
# runs with windows suppressed: the launcher cancels, prints "cancelled", exits with 1 and leaves
# no process of the builder's process group behind. SIGINT and SIGTERM while it waits for another
# launcher's build lock end the wait the same way and leave the lock and the game cache alone.
# POSIX only.
# Usage: interrupt_as_player_test.sh package-folder fake-builder.js lock-holder
set -uo pipefail
assembled=$1 fake_builder=$2 lock_holder=$3
work=$(mktemp -d)
launcher_pid=
group=
holder_pid=
cleanup() {
  [ -n "$launcher_pid" ] && kill -KILL "$launcher_pid" 2>/dev/null
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  [ -n "$holder_pid" ] && kill -KILL "$holder_pid" 2>/dev/null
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

# Waits up to 20 s for the launcher to end, then sets code to its exit code.
wait_for_launcher() { # what
  for _ in $(seq 200); do
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$launcher_pid" 2>/dev/null; then
    fail "$1: the launcher did not end"
    kill -KILL "$launcher_pid"
  fi
  wait "$launcher_pid"
  code=$?
  launcher_pid=
}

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
  wait_for_launcher "SIG$signal"
  [ "$code" -eq 1 ] || fail "SIG$signal: exit code $code, expected 1"
  [ "$(tail -n 1 "$work/$signal/out")" = cancelled ] || fail "SIG$signal: no \"cancelled\" line"
  [ ! -s "$work/$signal/err" ] || fail "SIG$signal: a message was reported: $(cat "$work/$signal/err")"
  [ -n "$group" ] && [ "$(running_in_group "$group")" -eq 0 ] ||
    fail "SIG$signal: processes of the builder's group $group still run"
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  group=
done

waiting_label="Another window of VORN-Cairn2 is preparing the game. Waiting for it to finish..."
for signal in INT TERM; do
  what="SIG$signal while waiting for the build lock"
  pkg="$work/wait-$signal/VORN-Cairn2"
  cache="$pkg/data/game-cache"
  mkdir -p "$work/wait-$signal"
  cp -r "$assembled" "$pkg"
  # What an earlier preparation left, which the cancelled wait must not touch.
  mkdir -p "$cache/work/extract"
  echo kept >"$cache/work/extract/CORE.QVB"
  printf '{"buildKey":"earlier"}\n' >"$cache/current.json"
  "$lock_holder" exclusive "$cache/build.lock" "$work/wait-$signal/stop" >"$work/wait-$signal/held" &
  holder_pid=$!
  for _ in $(seq 1200); do grep -q locked "$work/wait-$signal/held" && break; sleep 0.05; done
  # As from a terminal: a background job of this script would start with SIGINT ignored.
  LOCALAPPDATA="$work/wait-$signal/local" env --default-signal=INT \
    "$pkg/VORN-Cairn2" --prepare >"$work/wait-$signal/out" 2>"$work/wait-$signal/err" </dev/null &
  launcher_pid=$!
  for _ in $(seq 300); do grep -qxF "$waiting_label" "$work/wait-$signal/out" && break; sleep 0.1; done
  if ! grep -qxF "$waiting_label" "$work/wait-$signal/out"; then
    fail "$what: the launcher never waited"
  fi
  cache_before=$(cd "$cache" && find . -printf '%p %s %T@\n' | sort)

  kill -s "$signal" "$launcher_pid"
  wait_for_launcher "$what"
  [ "$code" -eq 1 ] || fail "$what: exit code $code, expected 1"
  [ ! -s "$work/wait-$signal/err" ] || fail "$what: a message was reported: $(cat "$work/wait-$signal/err")"
  [ "$(cd "$cache" && find . -printf '%p %s %T@\n' | sort)" = "$cache_before" ] ||
    fail "$what: the game cache changed"
  # The other launcher's lock is still held: no one else can take it.
  "$lock_holder" exclusive "$cache/build.lock" "$work/wait-$signal/stop" >/dev/null &&
    fail "$what: the build lock was not held any more"
  touch "$work/wait-$signal/stop"
  wait "$holder_pid"
  holder_pid=
done
[ "$failed" -eq 0 ]
