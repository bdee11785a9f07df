#!/usr/bin/env bash
# The CSO and ZSO extraction benchmark: extracts the five game files of the 730 MB benchmark disc
# (bench/disc/make_disc_fixture.sh) from a CSO and a ZSO of it, with the read-ahead workers and
# without them (VORN_CHD_NOPREFETCH), and sets the times beside maxcso --decompress of the same
# image, measured in the same run. Every extraction is also compared byte for byte with the
# files of the ISO. Runs write into a tmpfs folder (BENCH_OUT=<folder> writes there instead);
# the images come from the page cache.
#   bash bench/cso/run.sh            (BENCH_RUNS=5 runs each, the median counts)
# The images are made once under build/bench/cso (a few minutes the first time).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source bench/disc/disc_forms.sh
bash bench/disc/make_disc_fixture.sh
make_maxcso_image disc.cso
make_maxcso_image disc.zso --format=zso

source bench/build_targets.sh
build=build/release
build_targets release disc_extract_bench
bench="$root/$build/bench/disc/disc_extract_bench"

runs=${BENCH_RUNS:-5}
out=$(mktemp -d "${BENCH_OUT:-/dev/shm}/vorn-cso-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One extraction into $out/extract: "<seconds> <peak resident KiB>".
extract_once() { # image [env assignments...]
  local image=$1
  shift
  rm -rf "${out:?}/extract"
  env "$@" "$bench" "$image" "$out/extract"
}

extract_iso_reference "$out/reference"

# Median seconds with the workers and without them, alternating, and the largest peak resident
# memory of each: "<with> <with peak> <without> <without peak>".
extraction_pair() { # image
  local i line with=() without=() with_peak=0 without_peak=0
  for ((i = 0; i < runs; i++)); do
    line=$(extract_once "$1")
    same_as_iso "$out/reference" "$out/extract" "$(basename "$1") with workers"
    with+=("${line% *}")
    [ "${line#* }" -gt "$with_peak" ] && with_peak=${line#* }
    line=$(extract_once "$1" VORN_CHD_NOPREFETCH=)
    same_as_iso "$out/reference" "$out/extract" "$(basename "$1") without workers"
    without+=("${line% *}")
    [ "${line#* }" -gt "$without_peak" ] && without_peak=${line#* }
  done
  echo "$(printf '%s\n' "${with[@]}" | median) $with_peak $(printf '%s\n' "${without[@]}" | median) $without_peak"
}

# Median seconds of maxcso decompressing the whole image (its default threads).
maxcso_decompress() { # image
  local i start
  for ((i = 0; i < runs; i++)); do
    rm -f "$out/disc.iso" && start=$(now)
    "$maxcso" --quiet --decompress "$1" -o "$out/disc.iso"
    awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
  done | median
}

for image in "$cso_images"/disc.cso "$cso_images"/disc.zso; do cat "$image" >/dev/null; done

printf '%-10s %-24s %10s %10s\n' image run seconds "peak MiB"
report() { # image run seconds [peak KiB]
  printf '%-10s %-24s %10.2f %10s\n' "$1" "$2" "$3" "${4:+$(($4 / 1024))}"
}
ratios=()
for name in disc.cso disc.zso; do
  image="$cso_images/$name"
  read -r with_time with_peak without_time without_peak < <(extraction_pair "$image")
  maxcso_time=$(maxcso_decompress "$image")
  report "$name" "extraction, workers" "$with_time" "$with_peak"
  report "$name" "extraction, no workers" "$without_time" "$without_peak"
  report "$name" "maxcso --decompress" "$maxcso_time"
  ratios+=("$name: with the workers $(awk -v a="$maxcso_time" -v b="$with_time" 'BEGIN { printf "%.2f", a / b }')x the speed of maxcso --decompress (goal: at least 2x), $(awk -v a="$without_time" -v b="$with_time" 'BEGIN { printf "%.2f", a / b }')x the speed without them")
done
printf '%s\n' "${ratios[@]}"
echo "peak resident memory goal: below 128 MiB"
