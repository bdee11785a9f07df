#!/usr/bin/env bash
# The disc formats benchmark: extracts the five game files of the 730 MB benchmark disc from each
# compressed form of it that the reader knows, and sets the time beside the format's own tool
# decompressing the same file whole, measured in the same run (the two alternate, so that the
# machine's drift over the runs falls on both alike). Every run writes into a tmpfs folder, as
# bench/disc/run.sh does (BENCH_OUT=<folder> writes there instead); the images come from the page
# cache. Every extraction is also compared byte for byte with the files of the ISO.
#   bash bench/formats/run.sh         (BENCH_RUNS=5 runs each, the median counts)
# It needs what scripts/setup.sh installs. The disc is made once by bench/disc/make_disc_fixture.sh,
# each form of it once under build/bench/formats.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source bench/disc/disc_forms.sh
bash bench/disc/make_disc_fixture.sh

source bench/build_targets.sh
build=build/release
build_targets release disc_extract_bench
bench="$root/$build/bench/disc/disc_extract_bench"

runs=${BENCH_RUNS:-5}
out=$(mktemp -d "${BENCH_OUT:-/dev/shm}/vorn-formats-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# --- One set of functions per kind: image_<kind> names its image, make_<kind> makes it from the
# disc once, peer_<kind> names the peer and peer_run_<kind> runs it, decompressing the image whole
# into $out; extraction_env_<kind> prints one line per extraction row, its label and the
# environment assignments it runs with (none for the reader's defaults); goal_<kind> is the
# least ratio to the peer wanted.
image_gzip() { echo "$gzip_image"; }
make_gzip() { make_gzip_image; }
peer_gzip() { echo "gzip -dc"; }
peer_run_gzip() { gzip -dc "$(image_gzip)" >"$out/disc.iso"; }
# The check and the extraction, as the preparation makes them one after the other: the check
# reads SYSTEM.CNF, the last file on the disc, so it inflates the whole disc first.
extraction_env_gzip() { echo "extraction"; echo "check+extraction BENCH_CHECK_FIRST=1"; }
goal_gzip() { echo 0.9; }

kinds=(gzip)

# Seconds of one run of a command, the last extraction and the peer's last output removed first.
seconds_of() { # command...
  local start
  rm -rf "${out:?}/extract" "$out/disc.iso" && start=$(now)
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

extract_iso_reference "$out/reference"

# The medians of one extraction row and of the peer, run in turn, and the row's largest peak
# resident memory: "<extraction seconds> <peak KiB> <peer seconds>". Each extraction is compared
# with the ISO's files before the peer's run removes it.
extraction_beside_peer() { # kind [env assignments...]
  local kind=$1 i line extraction=() peer=() peak=0
  shift
  for ((i = 0; i < runs; i++)); do
    rm -rf "${out:?}/extract"
    line=$(env "$@" "$bench" "$(image_"$kind")" "$out/extract")
    same_as_iso "$out/reference" "$out/extract" "$kind extraction${*:+ with $*}"
    extraction+=("${line% *}")
    [ "${line#* }" -gt "$peak" ] && peak=${line#* }
    peer+=("$(seconds_of "peer_run_$kind")")
  done
  echo "$(printf '%s\n' "${extraction[@]}" | median) $peak $(printf '%s\n' "${peer[@]}" | median)"
}

for kind in "${kinds[@]}"; do "make_$kind"; done
printf '%-16s %-26s %10s %10s\n' image run seconds "peak MiB"
report() { # image run seconds [peak KiB]
  printf '%-16s %-26s %10.2f %10s\n' "$1" "$2" "$3" "${4:+$(($4 / 1024))}"
}

ratios=()
for kind in "${kinds[@]}"; do
  image=$(image_"$kind")
  name=$(basename "$image")
  cat "$image" >/dev/null
  while read -r label assignments; do
    # shellcheck disable=SC2086 # the assignments are words on purpose
    read -r seconds peak peer_seconds < <(extraction_beside_peer "$kind" $assignments)
    report "$name" "$label" "$seconds" "$peak"
    report "$name" "$(peer_"$kind") (beside it)" "$peer_seconds"
    ratios+=("$name: $label is $(awk -v a="$peer_seconds" -v b="$seconds" 'BEGIN { printf "%.2f", a / b }')x the speed of $(peer_"$kind") (goal: at least $(goal_"$kind")x)")
  done < <("extraction_env_$kind")
done
printf '%s\n' "${ratios[@]}"
echo "peak resident memory goal: below 128 MiB"
