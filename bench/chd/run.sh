#!/usr/bin/env bash
# The CHD decoding benchmark: decodes every hunk of three CHDs of one 760 MB game-like disc in one
# thread (the default createdvd codecs, zstd, the default createcd codecs) and sets the speed
# beside chdman's extraction of the same image, measured in the same run:
#   bash bench/chd/run.sh
# The disc and its CHDs are made once under build/bench/chd (several minutes the first time).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bash scripts/setup.sh
bash bench/chd/make_disc_fixture.sh

source bench/build_targets.sh
build=build/release
build_targets release chd_bench

chdman="$root/build/npm/node_modules/.bin/chdman"
images="$root/build/bench/chd"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now() { date +%s.%N; }

printf '%-16s %12s %14s %14s %8s\n' image "decoded MB" "vorn MB/s" "chdman MB/s" ratio
for name in dvd-default dvd-zstd cd-default; do
  image="$images/$name.chd"
  cat "$image" >/dev/null # both read it from the page cache
  read -r bytes ours < <("$build/bench/chd/chd_bench" "$image")
  start=$(now)
  case $name in
    dvd-*) "$chdman" extractdvd -i "$image" -o /dev/null -f >/dev/null 2>&1 ;;
    cd-*) "$chdman" extractcd -i "$image" -o "$scratch/out.cue" -ob /dev/null -f >/dev/null 2>&1 ;;
  esac
  theirs=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
  awk -v n="$name" -v b="$bytes" -v o="$ours" -v t="$theirs" 'BEGIN {
    mb = b / 1e6; printf "%-16s %12.1f %14.1f %14.1f %8.2f\n", n, mb, mb / o, mb / t, t / o }'
done
echo "ratio: chdman's extraction time / this decoder's time (above 1: this decoder is faster)"
