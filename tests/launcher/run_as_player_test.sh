#!/usr/bin/env bash
# Runs the built launcher as a player or a script would and checks its exit codes and its
# output byte for byte. Usage: run_as_player_test.sh [emulator] launcher-executable
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
launcher=("$@")
emulator=()
source "$here/../support/script_checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # out err env... -- args...
  local out=$1 err=$2
  shift 2
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env "${envs[@]}" "${launcher[@]}" "$@" >"$out" 2>"$err" </dev/null
}

# The help text reaches a redirected standard output exactly.
run "$work/help.out" "$work/help.err" VORN_HIDDENWINDOW= -- --help
check "help text byte for byte" cmp "$work/help.out" "$here/expected/help.txt"

# A forced processor failure: the one standard-error line, nothing on standard output, code 3.
run "$work/cpu.out" "$work/cpu.err" VORN_HIDDENWINDOW= VORN_CPUCHECK_FAIL=1 -- --help
code=$?
check "processor check exit code 3" [ "$code" -eq 3 ]
check "processor check message" cmp "$work/cpu.err" "$here/expected/processor.txt"
check "processor check prints no help" [ ! -s "$work/cpu.out" ]

# VORN_CPUCHECK_FAIL of 0 or without leading digits leaves the check in force, which passes here.
for value in 0 abc; do
  run "$work/pass.out" "$work/pass.err" VORN_HIDDENWINDOW= VORN_CPUCHECK_FAIL=$value -- --help
  check "VORN_CPUCHECK_FAIL=$value has no effect" cmp "$work/pass.out" "$here/expected/help.txt"
done

finish_checks
