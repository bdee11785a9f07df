#!/usr/bin/env bash
# The 730 MB benchmark disc and its compressed forms under Wine: extracts its five game files from
# the ISO, the two CHDs, the CSO, the ZSO and the gzip form with the Windows build of the
# extraction benchmark, the images of blocks with the read-ahead workers and without them
# (VORN_CHD_NOPREFETCH, which Wine hands on from the Unix environment; the ISO and gzip have no
# workers), compares every extraction byte for byte with the files of the ISO, and prints each
# run's seconds and peak memory as the program reports them (its peak working set, which under
# Wine holds Wine's own memory too). The ISO's extraction is what writing the files costs there. Runs write into a tmpfs
# folder (BENCH_OUT=<folder> writes there instead); the images come from the page cache.
#   bash bench/formats/under_wine.sh      (BENCH_RUNS=3 runs of each)
# It needs what scripts/setup.sh installs. The images are made once, as bench/formats/run.sh
# makes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source bench/disc/disc_forms.sh
bash bench/disc/make_disc_fixture.sh
make_maxcso_image disc.cso
make_maxcso_image disc.zso --format=zso
make_gzip_image

source bench/build_targets.sh
build=build/windows
build_targets windows disc_extract_bench
bench="$root/$build/bench/disc/disc_extract_bench.exe"

runs=${BENCH_RUNS:-3}
out=$(mktemp -d "${BENCH_OUT:-/dev/shm}/vorn-formats-wine.XXXXXX")
trap 'rm -rf "$out"' EXIT
extract_iso_reference "$out/reference"

# One extraction under Wine, compared with the ISO's files, as a row of the table.
extract_under_wine() { # image run [env assignments...]
  local image=$1 run=$2 line
  shift 2
  rm -rf "${out:?}/extract"
  line=$(env "$@" bash scripts/wine-run.sh "$bench" "Z:$image" "Z:$out/extract")
  line=${line%$'\r'} # the C run time's text mode ends the line with CR LF
  same_as_iso "$out/reference" "$out/extract" "$(basename "$image") under Wine, $run"
  printf '%-14s %-12s %10.2f %10s\n' "$(basename "$image")" "$run" "${line% *}" "$((${line#* } / 1024))"
}

printf '%-14s %-12s %10s %10s\n' image run seconds "peak MiB"
for image in "$disc_iso" "$disc_chd_default" "$disc_chd_zstd" "$cso_images/disc.cso" "$cso_images/disc.zso" \
  "$gzip_image"; do
  cat "$image" >/dev/null
  for ((i = 0; i < runs; i++)); do
    if [ "$image" = "$gzip_image" ] || [ "$image" = "$disc_iso" ]; then
      extract_under_wine "$image" extraction
    else
      extract_under_wine "$image" workers
      extract_under_wine "$image" "no workers" VORN_CHD_NOPREFETCH=
    fi
  done
done
echo "every extraction under Wine holds the ISO's five files byte for byte"
