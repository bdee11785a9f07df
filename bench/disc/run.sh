#!/usr/bin/env bash
# The extraction benchmark: extracts the five game files of a 730 MB disc from its ISO and from
# two CHDs of it (the default createdvd codecs, and zstd), with the read-ahead workers and
# without them (VORN_CHD_NOPREFETCH), and sets the times beside chdman's extraction of each CHD
# and cat of the ISO, measured in the same run, and beside decoding every hunk of each CHD and
# nothing else, on one thread and on two. Every run writes into a tmpfs folder, so that the
# disk's speed takes no part (BENCH_OUT=<folder> writes there instead; the extraction
# flushes each file to the disk, cat and chdman do not); the images come from the page cache.
#   bash bench/disc/run.sh            (BENCH_RUNS=5 runs each, the median counts)
# The disc and its CHDs are made once under build/bench/disc (several minutes the first time).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bash scripts/setup.sh
bash bench/disc/make_disc_fixture.sh

source bench/build_targets.sh
build=build/release
build_targets release disc_extract_bench hunk_decode_bench
bench="$root/$build/bench/disc/disc_extract_bench"
decode_bench="$root/$build/bench/disc/hunk_decode_bench"

chdman="$root/build/npm/node_modules/.bin/chdman"
images="$root/build/bench/disc"
runs=${BENCH_RUNS:-5}
out=$(mktemp -d "${BENCH_OUT:-/dev/shm}/vorn-disc-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Median seconds of a command over the runs; the output folder is emptied before each.
time_of() { # command...
  local i start
  for ((i = 0; i < runs; i++)); do
    rm -rf "${out:?}"/* && start=$(now)
    "$@" >/dev/null 2>&1
    awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
  done | median
}

# One extraction: "<seconds> <peak resident KiB>".
extract_once() { # image [env assignments...]
  local image=$1
  shift
  rm -rf "${out:?}"/*
  env "$@" "$bench" "$image" "$out/extract"
}

# Median seconds of our extraction with the read-ahead workers and without them, and the largest
# peak resident memory of each: "<with> <with peak> <without> <without peak>". The two alternate,
# so that the machine's drift over the runs falls on both alike.
extraction_pair() { # image
  local i line with=() without=() with_peak=0 without_peak=0
  for ((i = 0; i < runs; i++)); do
    line=$(extract_once "$1")
    with+=("${line% *}")
    [ "${line#* }" -gt "$with_peak" ] && with_peak=${line#* }
    line=$(extract_once "$1" VORN_CHD_NOPREFETCH=)
    without+=("${line% *}")
    [ "${line#* }" -gt "$without_peak" ] && without_peak=${line#* }
  done
  echo "$(printf '%s\n' "${with[@]}" | median) $with_peak $(printf '%s\n' "${without[@]}" | median) $without_peak"
}

# Median seconds of the extraction of the ISO, and its largest peak resident memory in KiB.
iso_extraction() {
  local i line seconds=() peak=0
  for ((i = 0; i < runs; i++)); do
    line=$(extract_once "$images/disc.iso")
    seconds+=("${line% *}")
    [ "${line#* }" -gt "$peak" ] && peak=${line#* }
  done
  echo "$(printf '%s\n' "${seconds[@]}" | median) $peak"
}

# Median seconds of decoding every hunk and nothing else, on one thread and on two: "<one> <two>".
decoding_alone() { # image
  local i line one=() two=()
  for ((i = 0; i < runs; i++)); do
    line=$("$decode_bench" "$1")
    one+=("${line% *}")
    two+=("${line#* }")
  done
  echo "$(printf '%s\n' "${one[@]}" | median) $(printf '%s\n' "${two[@]}" | median)"
}

cat_iso() { cat "$images/disc.iso" >"$out/disc.iso"; }
chdman_extract() { "$chdman" extractdvd -i "$1" -o "$out/disc.iso" -f; }

for image in "$images"/*.iso "$images"/*.chd; do cat "$image" >/dev/null; done

printf '%-16s %-22s %10s %10s\n' image run seconds "peak MiB"
report() { # image run seconds [peak KiB]
  printf '%-16s %-22s %10.2f %10s\n' "$1" "$2" "$3" "${4:+$(($4 / 1024))}"
}

read -r iso_time iso_peak < <(iso_extraction)
cat_time=$(time_of cat_iso)
report disc.iso "extraction" "$iso_time" "$iso_peak"
report disc.iso "cat" "$cat_time"
ratios=("disc.iso: extraction is $(awk -v a="$cat_time" -v b="$iso_time" 'BEGIN { printf "%.2f", a / b }')x the speed of cat (goal: at least 0.8x)")

for name in dvd-default dvd-zstd; do
  image="$images/$name.chd"
  read -r with_time with_peak without_time without_peak < <(extraction_pair "$image")
  chdman_time=$(time_of chdman_extract "$image")
  read -r one_thread two_threads < <(decoding_alone "$image")
  report "$name.chd" "extraction, workers" "$with_time" "$with_peak"
  report "$name.chd" "extraction, no workers" "$without_time" "$without_peak"
  report "$name.chd" "chdman extractdvd" "$chdman_time"
  report "$name.chd" "decode only, 1 thread" "$one_thread"
  report "$name.chd" "decode only, 2 threads" "$two_threads"
  ratios+=("$name.chd: with the workers $(awk -v a="$without_time" -v b="$with_time" 'BEGIN { printf "%.2f", a / b }')x the speed without them (goal: at least 2x), $(awk -v a="$chdman_time" -v b="$with_time" 'BEGIN { printf "%.2f", a / b }')x chdman's (goal: at least 1.5x)")
  # The two workers do nearly all the decoding of a sequential read, so two threads that only
  # decode show roughly the most they can reach (measured at another moment, so not exactly).
  ratios+=("$name.chd: for scale, two threads that only decode are $(awk -v a="$without_time" -v b="$two_threads" 'BEGIN { printf "%.2f", a / b }')x the speed of the extraction without workers")
  # The reading thread writes what it reads, so where hunks decode faster than it writes (stored
  # ones, for instance), writing sets the pace; cat shows what writing the disc alone costs.
  ratios+=("$name.chd: for scale, the extraction with workers is $(awk -v a="$cat_time" -v b="$with_time" 'BEGIN { printf "%.2f", a / b }')x the speed of cat of the ISO")
done
printf '%s\n' "${ratios[@]}"
echo "peak resident memory goal: below 128 MiB"
