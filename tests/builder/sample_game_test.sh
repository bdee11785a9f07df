#!/usr/bin/env bash
# Runs the sample game as the launcher starts it and checks its output and exit codes.
# Usage: sample_game_test.sh [emulator] sample-game-executable
set -uo pipefail
game=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

check() { # name expected-code expected-output-line env... -- args...
  local name=$1 expected_code=$2 expected_line=$3
  shift 3
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env -u VORN_LAUNCHER_RESTARTS "${envs[@]}" "${game[@]}" "$@" >"$work/out" 2>"$work/err" </dev/null
  local code=$?
  tr -d '\r' <"$work/out" >"$work/out.lf"
  if [ "$code" -ne "$expected_code" ] || ! grep -qxF -- "$expected_line" "$work/out.lf"; then
    echo "FAILED: $name (exit code $code)" >&2
    cat "$work/out.lf" "$work/err" >&2
    failed=$((failed + 1))
  fi
}

stand_in="VORN-Cairn2 sample game: a stand-in for the real game, installed by the package's reference builder."
check "says what it is" 0 "$stand_in" -- --data-dir "$work/data"
check "shows the data folder" 0 "data folder: $work/data" -- --data-dir "$work/data" --fullscreen
check "shows the other options" 0 "argument: --fullscreen" -- --data-dir "$work/data" --fullscreen
check "refuses another first argument" 64 "$stand_in" -- --fullscreen --data-dir "$work/data"
check "exits with the code asked for" 3 "exit code: 3" -- --data-dir "$work/data" --sample-exit 3
check "asks for a restart below the count" 75 "exit code: 75" VORN_LAUNCHER_RESTARTS=1 -- \
  --data-dir "$work/data" --sample-restarts 2
check "stops asking at the count" 0 "VORN_LAUNCHER_RESTARTS: 2" VORN_LAUNCHER_RESTARTS=2 -- \
  --data-dir "$work/data" --sample-restarts 2
[ "$failed" -eq 0 ]
