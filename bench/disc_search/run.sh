#!/usr/bin/env bash
# The disc search benchmark: the launcher's whole search (its whole folder list, walk, size
# checks, ranking, opening the candidates) over a tree of 20,000 entries, beside `find` listing
# the same tree, both run as processes the same number of times in the same run:
#   bash bench/disc_search/run.sh [rounds]   (default 5 rounds of 20 runs each)
# The tree is made once under build/bench/disc-search. The search reaches it as a player's
# EmuDeck ROM folder, from a home that has every other folder of the list too (Downloads and
# the like, RetroDECK's ROM folder, an SD card, PCSX2 settings naming the tree again and an
# empty folder), all of them empty but the tree. Then the search of a folder of cue sheets alone,
# beside the same find.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
rounds=${1:-5}
runs=20

source bench/build_targets.sh
build=build/release
build_targets release disc_search_bench
bash bench/disc_search/make_search_tree.sh build/bench/disc-search
tree="$root/build/bench/disc-search/tree"
bench="$root/$build/bench/disc_search/disc_search_bench"

place=$root/build/bench/disc-search/player
rm -rf "$place"
home=$place/home
mkdir -p "$home"/{Downloads,Documents,Desktop,retrodeck/roms/ps2,Emulation/roms} "$place/install" "$place/cwd" \
  "$place/media/deck/SD Card/Emulation/roms/ps2" "$place/pcsx2 games"
ln -s "$tree" "$home/Emulation/roms/ps2"
mkdir -p "$home/.config/PCSX2/inis" "$home/.var/app/net.pcsx2.PCSX2/config/PCSX2/inis"
printf '[GameList]\nRecursivePaths = %s\n' "$tree" >"$home/.config/PCSX2/inis/PCSX2.ini"
printf '[GameList]\nPaths = %s\n' "$place/pcsx2 games" >"$home/.var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini"
search() {
  (cd "$place/cwd" && env -u VORN_DISCSEARCH_ONLY -u XDG_CONFIG_HOME HOME="$home" VORN_INSTALL_DIR="$place/install" \
    VORN_MEDIA_ROOT="$place/media" "$@" "$bench")
}

entries=$(find "$tree" -mindepth 1 | wc -l)
found=$(search VORN_LAUNCHER_LOG=1 2>&1 | tr '\n' ' ')
echo "tree: $entries entries; search: $found"

now() { date +%s.%N; }
# Seconds per run of a command run $runs times in a row.
per_run() {
  local start
  start=$(now)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  awk -v a="$start" -v b="$(now)" -v n="$runs" 'BEGIN { print (b - a) / n }'
}

per_run find "$tree" >/dev/null && per_run search >/dev/null # warm the caches
printf '%-6s %12s %12s %8s\n' round "find ms" "search ms" ratio
best_find=1e9
best_search=1e9
for round in $(seq "$rounds"); do
  f=$(per_run find "$tree")
  s=$(per_run search)
  printf '%-6s %12.2f %12.2f %8.2f\n' "$round" "$(awk -v x="$f" 'BEGIN { print x * 1000 }')" \
    "$(awk -v x="$s" 'BEGIN { print x * 1000 }')" "$(awk -v a="$s" -v b="$f" 'BEGIN { print a / b }')"
  best_find=$(awk -v a="$best_find" -v b="$f" 'BEGIN { print (b < a) ? b : a }')
  best_search=$(awk -v a="$best_search" -v b="$s" 'BEGIN { print (b < a) ? b : a }')
done
awk -v s="$best_search" -v f="$best_find" 'BEGIN {
  printf "best: find %.2f ms, search %.2f ms, ratio %.2f (search time / find time; goal: at most 1.5)\n",
    f * 1000, s * 1000, s / f }'

# A folder of 2,000 cue sheets of 99 tracks each must cost no more than the 20,000 plain entries:
# its search beside find over the tree, and its peak memory (goal: below 64 MiB).
cue_folder="$root/build/bench/disc-search/cue-folder"
cue_search() { env VORN_DISCSEARCH_ONLY="$cue_folder" "$bench"; }
per_run cue_search >/dev/null # warm the caches
best_cue=1e9
for _ in $(seq "$rounds"); do
  c=$(per_run cue_search)
  best_cue=$(awk -v a="$best_cue" -v b="$c" 'BEGIN { print (b < a) ? b : a }')
done
peak_kib=$( { /usr/bin/time -f %M env VORN_DISCSEARCH_ONLY="$cue_folder" "$bench" >/dev/null; } 2>&1)
awk -v c="$best_cue" -v f="$best_find" -v k="$peak_kib" 'BEGIN {
  printf "cue folder: search %.2f ms, ratio %.2f to find over the tree (goal: at most 1.5), peak %.1f MiB (goal: below 64)\n",
    c * 1000, c / f, k / 1024 }'
