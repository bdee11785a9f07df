#!/usr/bin/env bash
# The disc formats benchmark: extracts the five game files of the 730 MB benchmark disc from each
# form of it that the reader knows (its ISO, two CHDs, a CSO, a ZSO and a gzip'd ISO), sets each
# time beside the form's own tool decompressing the same file whole, and beside the form's
# limit, all measured in the same run (extractions and peers alternate, so that the machine's
# drift over the runs falls on both alike).
#
# The limit of an extraction is the larger of (a) writing the five files, which is what the ISO's
# extraction costs, and (b) the decoding the image needs, spread over the reader's three threads
# (the reading thread and its two read-ahead workers): decoding every block or hunk on one thread,
# divided by three, or for a gzip'd ISO, whose one stream only one thread can inflate, the whole
# inflate. Each form ends in one line "<image>: <ratio>x its limit".
#
# Every run writes into a tmpfs folder (BENCH_OUT=<folder> writes there instead); the images come
# from the page cache. Every extraction is also compared byte for byte with the files of the ISO.
#   bash bench/formats/run.sh         (BENCH_RUNS=5 runs each, the median counts;
#                                      BENCH_KINDS="gzip cso" only those kinds, the ISO always)
# It needs what scripts/setup.sh installs. The disc and its CHDs are made once by
# bench/disc/make_disc_fixture.sh, each other form of it once (disc_forms.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source bench/disc/disc_forms.sh
bash bench/disc/make_disc_fixture.sh

source bench/build_targets.sh
build=build/release
build_targets release disc_extract_bench image_decode_bench
bench="$root/$build/bench/disc/disc_extract_bench"
decode_bench="$root/$build/bench/disc/image_decode_bench"
chdman="$root/build/npm/node_modules/.bin/chdman"

runs=${BENCH_RUNS:-5}
out=$(mktemp -d "${BENCH_OUT:-/dev/shm}/vorn-formats-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# --- One set of functions per kind: image_<kind> names its image, make_<kind> makes it from the
# disc once, peer_<kind> names the peer and peer_run_<kind> runs it, decompressing the image whole
# into $out; extraction_env_<kind> prints one line per extraction row, its label, a tab and the
# environment assignments it runs with (none for the reader's defaults; the first row is the
# image read as the launcher reads it, the one its limit is for); goal_<kind> is the least ratio to
# the peer wanted; decoders_<kind> is how many threads share the image's decoding.
image_chd_default() { echo "$disc_chd_default"; }
image_chd_zstd() { echo "$disc_chd_zstd"; }
image_cso() { echo "$cso_images/disc.cso"; }
image_zso() { echo "$cso_images/disc.zso"; }
image_gzip() { echo "$gzip_image"; }
make_chd_default() { :; }
make_chd_zstd() { :; }
make_cso() { make_maxcso_image disc.cso; }
make_zso() { make_maxcso_image disc.zso --format=zso; }
make_gzip() { make_gzip_image; }
peer_chd_default() { echo "chdman extractdvd"; }
peer_chd_zstd() { peer_chd_default; }
peer_cso() { echo "maxcso --decompress"; }
peer_zso() { peer_cso; }
peer_gzip() { echo "gzip -dc"; }
peer_run_chd_default() { "$chdman" extractdvd -i "$(image_chd_default)" -o "$out/disc.iso" -f; }
peer_run_chd_zstd() { "$chdman" extractdvd -i "$(image_chd_zstd)" -o "$out/disc.iso" -f; }
peer_run_cso() { "$maxcso" --quiet --decompress "$(image_cso)" -o "$out/disc.iso"; }
peer_run_zso() { "$maxcso" --quiet --decompress "$(image_zso)" -o "$out/disc.iso"; }
peer_run_gzip() { gzip -dc "$(image_gzip)" >"$out/disc.iso"; }
with_and_without_workers() { printf '%s\t%s\n' "extraction, workers" "" "extraction, no workers" VORN_CHD_NOPREFETCH=; }
extraction_env_chd_default() { with_and_without_workers; }
extraction_env_chd_zstd() { with_and_without_workers; }
extraction_env_cso() { with_and_without_workers; }
extraction_env_zso() { with_and_without_workers; }
# The check and the extraction, as the preparation makes them one after the other (the check
# reads SYSTEM.CNF, the last file on the disc, so it inflates the whole disc first), then the
# extraction alone.
extraction_env_gzip() { printf '%s\t%s\n' "check+extraction" BENCH_CHECK_FIRST=1 "extraction" ""; }
goal_chd_default() { echo 1.5; }
goal_chd_zstd() { echo 1.5; }
goal_cso() { echo 2; }
goal_zso() { echo 2; }
goal_gzip() { echo 0.9; }
decoders_chd_default() { echo 3; }
decoders_chd_zstd() { echo 3; }
decoders_cso() { echo 3; }
decoders_zso() { echo 3; }
decoders_gzip() { echo 1; }

read -r -a kinds <<<"${BENCH_KINDS:-chd_default chd_zstd cso zso gzip}"
for kind in "${kinds[@]}"; do
  declare -F "image_$kind" >/dev/null || { echo "bench: no kind $kind" >&2; exit 2; }
done

# Seconds of one run of a command, the last extraction and the peer's last output removed first.
seconds_of() { # command...
  local start
  rm -rf "${out:?}/extract" "$out/disc.iso" && start=$(now)
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

extract_iso_reference "$out/reference"

# The medians of one extraction row and of a peer command, run in turn, and the row's largest
# peak resident memory: "<extraction seconds> <peak KiB> <peer seconds>". Each extraction is
# compared with the ISO's files before the peer's run removes it.
extraction_beside() { # image peer-command [env assignments...]
  local image=$1 peer=$2 i line extraction=() peer_times=() peak=0
  shift 2
  for ((i = 0; i < runs; i++)); do
    rm -rf "${out:?}/extract"
    line=$(env "$@" "$bench" "$image" "$out/extract")
    same_as_iso "$out/reference" "$out/extract" "$(basename "$image") extraction${*:+ with $*}"
    extraction+=("${line% *}")
    [ "${line#* }" -gt "$peak" ] && peak=${line#* }
    peer_times+=("$(seconds_of "$peer")")
  done
  echo "$(printf '%s\n' "${extraction[@]}" | median) $peak $(printf '%s\n' "${peer_times[@]}" | median)"
}

# Median seconds of decoding the whole image on one thread.
decoding_alone() { # image
  local i
  for ((i = 0; i < runs; i++)); do "$decode_bench" "$1"; done | median
}

cat_iso() { cat "$disc_iso" >"$out/disc.iso"; }

for kind in "${kinds[@]}"; do "make_$kind"; done
printf '%-16s %-32s %10s %10s\n' image run seconds "peak MiB"
report() { # image run seconds [peak KiB]
  printf '%-16s %-32s %10.2f %10s\n' "$1" "$2" "$3" "${4:+$(($4 / 1024))}"
}

cat "$disc_iso" >/dev/null
read -r write_limit iso_peak cat_seconds < <(extraction_beside "$disc_iso" cat_iso)
report disc.iso extraction "$write_limit" "$iso_peak"
report disc.iso "cat (beside it)" "$cat_seconds"
ratios=("disc.iso: extraction is $(ratio "$cat_seconds" "$write_limit")x the speed of cat (goal: at least 0.8x)")
limits=()

for kind in "${kinds[@]}"; do
  image=$(image_"$kind")
  name=$(basename "$image")
  cat "$image" >/dev/null
  decode_seconds=$(decoding_alone "$image")
  limit=$(awk -v w="$write_limit" -v d="$decode_seconds" -v n="$(decoders_"$kind")" \
    'BEGIN { d /= n; print (d > w ? d : w) }')
  report "$name" "decode only, 1 thread" "$decode_seconds"
  report "$name" "limit" "$limit"
  first_row=yes
  while IFS=$'\t' read -r label assignments; do
    # shellcheck disable=SC2086 # the assignments are words on purpose
    read -r seconds peak peer_seconds < <(extraction_beside "$image" "peer_run_$kind" $assignments </dev/null)
    report "$name" "$label" "$seconds" "$peak"
    report "$name" "$(peer_"$kind") (beside it)" "$peer_seconds"
    ratios+=("$name: $label is $(ratio "$peer_seconds" "$seconds")x the speed of $(peer_"$kind") (goal: at least $(goal_"$kind")x)")
    if [ -n "$first_row" ]; then
      limits+=("$name: $(ratio "$seconds" "$limit")x its limit (goal: at most 1.25x)")
      first_row=
    fi
  done < <("extraction_env_$kind")
done
printf '%s\n' "${ratios[@]}" "${limits[@]}"
echo "peak resident memory goal: below 128 MiB"
