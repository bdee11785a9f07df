#!/usr/bin/env bash
# The hostile disc images: small or sparse files whose SYSTEM.CNF, root directory, hunk count,
# hunk size, logical size or metadata chain claim what no real disc needs, gzip'd zeros that place
# SYSTEM.CNF beyond what they can expand to, and a FIFO. Each must be refused
# in under 1 s with peak memory below 128 MiB. Prints, per image, the verdict, the seconds and
# the peak resident memory of the disc check natively (/usr/bin/time -v), and the seconds and the
# peak resident memory of the Wine process under Wine (Wine's own memory included, about 20 MiB:
# an upper bound for the check's).
#   bash bench/hostile/run.sh            (BENCH_WINE=0 skips Wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

source bench/build_targets.sh
build=build/release
build_targets release disc_check_bench
native="$root/$build/bench/hostile/disc_check_bench"
windows=""
if [ "${BENCH_WINE:-1}" != 0 ] && [ -f build/windows/CMakeCache.txt ]; then
  build_targets windows disc_check_bench
  windows="$root/build/windows/bench/hostile/disc_check_bench.exe"
fi

images="$root/build/bench/hostile"
rm -rf "$images" && mkdir -p "$images/base"
printf 'BOOT2 = cdrom0:\\SLUS_201.23;1\r\nVER = 1.00\r\n' >"$images/base/SYSTEM.CNF"
printf 'game\n' >"$images/base/GAME.ELF"
xorriso -as mkisofs -quiet -V VORN_HOSTILE -o "$images/base.iso" "$images/base" 2>/dev/null
node tests/disc/make_hostile_images.js "$images/base.iso" "$images"
mkfifo "$images/fifo.iso"

# "<verdict>|<seconds> <peak KiB>" of one run; a run that does not end in 10 s is stopped.
measure() { # command...
  local stats verdict
  stats=$(mktemp)
  verdict=$(timeout 10 /usr/bin/time -f '%e %M' -o "$stats" "$@" 2>/dev/null || echo "did not end in 10 s")
  echo "$verdict|$(cat "$stats" 2>/dev/null)"
  rm -f "$stats"
}

printf '%-24s %-44s %8s %9s %8s %9s\n' image verdict seconds "peak MiB" "wine s" "wine MiB"
for image in "$images"/*.iso "$images"/*.chd "$images"/*.gz; do
  [ "$(basename "$image")" = base.iso ] && continue
  IFS='|' read -r verdict stats < <(measure "$native" "$image")
  read -r seconds peak <<<"${stats:-- 0}"
  wine_seconds=- wine_peak=-
  if [ -n "$windows" ] && [ ! -p "$image" ]; then # Windows has no FIFO
    IFS='|' read -r _ wine_stats < <(measure bash scripts/wine-run.sh "$windows" "Z:$image")
    read -r wine_seconds wine_peak <<<"${wine_stats:-- 0}"
    wine_peak=$((wine_peak / 1024))
  fi
  printf '%-24s %-44.44s %8s %9s %8s %9s\n' "$(basename "$image")" "$verdict" "$seconds" "$((peak / 1024))" \
    "$wine_seconds" "$wine_peak"
done
echo "goal: every image refused in under 1 s with peak memory below 128 MiB"
