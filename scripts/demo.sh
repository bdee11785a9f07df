#!/usr/bin/env bash
# Sets up what it uses, assembles the package, puts a copy of it with the sample disc in its disc/
# folder into build/demo/<preset>/VORN-Cairn2 and runs the launcher there as a player would: the
# first start finds the disc, prepares the game with progress and starts the sample game; the
# second start goes straight to the game.
# Usage: scripts/demo.sh          the Linux package (sets up only the native build's packages)
#        scripts/demo.sh --wine   the Windows package under Wine, in a virtual screen, with
#                                 screenshots of the progress window in build/artifacts/ (sets
#                                 up everything, as the tests do)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

preset=native
[ "${1:-}" = --wine ] && preset=windows
if [ "$preset" = native ]; then
  bash scripts/setup.sh native
else
  bash scripts/setup.sh
fi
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
echo "== the package: $package"

if [ "$preset" = native ]; then
  run() { "$package/VORN-Cairn2" "$@"; }
else
  source scripts/x-windows.sh
  export WINEPREFIX="$root/build/wine" WINEDEBUG=-all
  start_display "$demo" || { echo "demo: Xvfb did not start" >&2; exit 1; }
  # The display goes last: every Wine process that still talks to it has ended by then, so none
  # complains that its X connection broke.
  end_display() {
    timeout 30 /usr/lib/wine/wineserver -w || /usr/lib/wine/wineserver -k || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  }
  trap end_display EXIT
  artifacts="$root/build/artifacts"
  mkdir -p "$artifacts"
  rm -f "$artifacts"/demo-progress-*.png
  # A Wine desktop of its own draws the window frames (the virtual screen has no window manager).
  run() { scripts/wine-run.sh explorer /desktop=vorn-demo,1280x800 "$package/VORN-Cairn2.exe" "$@"; }

  # Screenshots of the progress window while the preparation runs, at most six: each once the
  # window is drawn, and only when what it shows has changed.
  progress_shots() {
    local window shots=0 last="" picture
    window=$(wait_window '^VORN-Cairn2$' 120) || { echo 0 >"$demo/shots"; return 0; }
    while [ $shots -lt 6 ] && shot_when_drawn "$demo/shot.png" "$window" 20 moving; do
      picture=$(convert "$demo/shot.png" -format '%#' info:)
      if [ "$picture" != "$last" ]; then
        shots=$((shots + 1))
        mv "$demo/shot.png" "$artifacts/demo-progress-$shots.png"
        last=$picture
      fi
    done
    rm -f "$demo/shot.png"
    echo "$shots" >"$demo/shots"
  }
fi

echo "== first start: the launcher looks for the disc, prepares the game and starts it"
[ "$preset" = windows ] && { progress_shots & shots=$!; }
start=$(date +%s.%N)
run --sample-exit 0
echo "(first start took $(echo "$(date +%s.%N) - $start" | bc) s)"
if [ "$preset" = windows ]; then
  wait "$shots"
  echo "screenshots of the progress window: $(cat "$demo/shots") in build/artifacts/demo-progress-*.png"
fi

echo "== second start: the game is ready and starts at once"
start=$(date +%s.%N)
run --sample-exit 0
echo "(second start took $(echo "$(date +%s.%N) - $start" | bc) s)"
