#!/usr/bin/env bash
# Sets everything up, assembles the package, puts the sample disc into its disc/ folder and runs
# the launcher as a player would: the first start finds the disc, prepares the game with progress
# and starts the sample game; the second start goes straight to the game.
# Usage: scripts/demo.sh          the Linux package
#        scripts/demo.sh --wine   the Windows package under Wine, in a virtual screen, with
#                                 screenshots of the progress window in build/artifacts/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

preset=native
[ "${1:-}" = --wine ] && preset=windows
cmake --preset "$preset" >"build/configure-$preset.log" 2>&1 || { cat "build/configure-$preset.log"; exit 1; }
cmake --build --preset "$preset" -j "$(nproc)" --target assemble_package >"build/demo-build.log" 2>&1 ||
  { tail -30 build/demo-build.log; exit 1; }

# A fresh copy of the package, as a player would extract it.
demo="$root/build/demo/$preset"
rm -rf "$demo"
mkdir -p "$demo"
cp -r "build/$preset/package/VORN-Cairn2" "$demo/"
package="$demo/VORN-Cairn2"
mkdir -p "$package/disc"
node tools/sample-disc.js --iso "$package/disc/ornath-warden.iso"
# A real disc image is gigabytes; the search passes over smaller ones, so the sample is padded
# (sparse) to the smallest size it considers.
truncate -s 500000768 "$package/disc/ornath-warden.iso"

if [ "$preset" = native ]; then
  run() { "$package/VORN-Cairn2" "$@"; }
else
  export WINEPREFIX="$root/build/wine" WINEDEBUG=-all
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=$display
  mkdir -p build/artifacts
  # A Wine desktop of its own draws the window frames (the virtual screen has no window manager).
  run() { scripts/wine-run.sh explorer /desktop=vorn-demo,1280x800 "$package/VORN-Cairn2.exe" "$@"; }
fi

echo "== first start: the launcher looks for the disc, prepares the game and starts it"
if [ "$preset" = windows ]; then
  # Screenshots of the progress window while the preparation runs.
  (for i in 1 2 3 4 5 6; do sleep 0.7; import -display "$DISPLAY" -window root "build/artifacts/demo-progress-$i.png" \
    2>/dev/null || true; done) &
  shots=$!
fi
start=$(date +%s.%N)
run --sample-exit 0
echo "(first start took $(echo "$(date +%s.%N) - $start" | bc) s)"
[ "$preset" = windows ] && wait "$shots" && echo "screenshots: build/artifacts/demo-progress-*.png"

echo "== second start: the game is ready and starts at once"
start=$(date +%s.%N)
run --sample-exit 0
echo "(second start took $(echo "$(date +%s.%N) - $start" | bc) s)"
