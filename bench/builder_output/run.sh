#!/usr/bin/env bash
# The builder output benchmark: the builder runner taking 100 MiB of non-protocol lines from a
# fake builder (the runner test's flood, through the window's 50 ms pumps), beside the same
# builder's output piped through cat, measured in the same run:
#   bash bench/builder_output/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source bench/build_targets.sh
build_targets native prepare_tests
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now() { date +%s.%N; }
start=$(now)
FAKE_BUILDER_SCENARIO=manyLines FAKE_BUILD_KEY=x node tests/prepare/fake_builder.js --cache "$scratch" | cat >/dev/null
cat_time=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
ours=$(build/native/tests/prepare/prepare_tests --gtest_filter='RunBuilder.TakesAFloodOfLinesAtTheBuildersPace' |
  sed -n 's/^100 MiB of builder output taken in \([0-9.]*\) s$/\1/p')
[ -n "$ours" ] || { echo "the runner's flood test did not run"; exit 1; }
printf 'runner %.2f s, cat %.2f s, ratio %.2f (goal: the runner under 2 s)\n' "$ours" "$cat_time" \
  "$(awk -v a="$ours" -v b="$cat_time" 'BEGIN { print a / b }')"
