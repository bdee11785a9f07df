#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for a bounded time (FUZZ_SECONDS each, default 30) under
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from its seed corpus in fuzz/corpus/.
# Every input must finish within libFuzzer's limits of 5 s and 512 MB, which no input, however
# hostile, may exceed. Fails when a target finds a crash, a leak, undefined behaviour, a timeout
# or an input that runs out of memory. The targets run side by side, one per processor: each
# runs for its wall-clock time whatever the others do, so the whole run takes that time once per
# processor's share of the targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc)
shopt -s nullglob

# Runs one target; its verdict goes to build/fuzz/<name>.verdict.
fuzz_target() { # target
  local name corpus seeds
  name=$(basename "$1")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=("$root/fuzz/corpus/$name")
  [ -d "${seeds[0]}" ] || seeds=()
  if "$1" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=512 -print_final_stats=0 \
    -artifact_prefix="$root/build/fuzz/$name-" "$corpus" "${seeds[@]}" >"$root/build/fuzz/$name.log" 2>&1; then
    echo passed >"$root/build/fuzz/$name.verdict"
  else
    echo failed >"$root/build/fuzz/$name.verdict"
  fi
}

targets=()
for target in "$root"/build/fuzz/fuzzers/*; do
  [ -x "$target" ] && targets+=("$target")
done
running=0
for target in "${targets[@]}"; do
  rm -f "$root/build/fuzz/$(basename "$target").verdict"
  fuzz_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ "$(cat "$root/build/fuzz/$name.verdict" 2>/dev/null)" = passed ]; then
    passed=$((passed + 1))
    echo "fuzz $name: nothing found in ${seconds}s"
  else
    failed=$((failed + 1))
    echo "fuzz $name: FAILED, see build/fuzz/$name.log"
    tail -30 "$root/build/fuzz/$name.log"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
