#!/usr/bin/env bash
# A launcher killed outright (SIGKILL) while its builder builds: the builder and everything it
# started end with it, and the game cache's build lock is free for the next launcher. POSIX only.
# Usage: killed_launcher_test.sh package-folder lock-holder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=()
source "$here/../support/script_checks.sh"
assembled=$1 lock_holder=$2
work=$(mktemp -d)
launcher_pid=
group=
cleanup() {
  [ -n "$launcher_pid" ] && kill -KILL "$launcher_pid" 2>/dev/null
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pkg="$work/VORN-Cairn2"
cache="$pkg/data/game-cache"
cp -r "$assembled" "$pkg"
cp "$here/slow_builder.js" "$pkg/builder/tools/player-build.js"
node "$here/../../tools/sample-disc.js" --iso "$work/sample.iso" >/dev/null || exit 1

# The processes of a process group that are still running (zombies are not).
running_in_group() { ps -eo pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/' | wc -l; }
builder_ended() { [ -z "$(ps -o stat= -p "$builder" | grep -v '^Z')" ]; }
# Takes the build lock and lets it go at once; fails while another process holds it.
lock_is_free() { "$lock_holder" exclusive "$cache/build.lock" "$work/at-once" >/dev/null; }
touch "$work/at-once"

VORN_HIDDENWINDOW= HOME="$work/home" LOCALAPPDATA="$work/local" \
  "$pkg/VORN-Cairn2" --prepare --iso "$work/sample.iso" >"$work/out" 2>"$work/err" </dev/null &
launcher_pid=$!

# The building builder (not the package check) with its two children and their grandchildren (and
# the process that keeps the group, which this test does not count on).
builder=
for _ in $(seq 300); do
  builder=$(ps -eo pid=,ppid=,args= | awk -v launcher="$launcher_pid" \
    '$2 == launcher && /player-build\.js/ && !/--check-package/ { print $1 }')
  [ -n "$builder" ] && [ "$(running_in_group "$builder")" -ge 5 ] && break
  sleep 0.1
done
if [ -z "$builder" ] || [ "$(running_in_group "$builder")" -lt 5 ]; then
  echo "FAILED: the builder never started its four descendants: $(cat "$work/err")" >&2
  exit 1
fi
group=$builder

kill -KILL "$launcher_pid"
wait "$launcher_pid" 2>/dev/null
launcher_pid=
# They end as soon as the system has delivered the kills; the deadline only bounds a fault.
for _ in $(seq 300); do builder_ended && [ "$(running_in_group "$group")" -eq 0 ] && break; sleep 0.1; done
check "the builder ended with the launcher" builder_ended
check "what the builder started ended with it" test "$(running_in_group "$group")" -eq 0
check "the build lock is free once they have ended" lock_is_free
finish_checks
