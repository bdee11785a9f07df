#!/usr/bin/env bash
# Sets everything up and runs every test: the format check, the native build and tests, the
# sanitizer and fuzz runs, the Windows build with its tests under Wine, and the release archive.
# Usage: scripts/test.sh [preset...]   (default: every preset)
#   native, windows: every test; tsan: the tests labelled "tsan"; fuzz: every fuzz target for
#   FUZZ_SECONDS (default 30) each; release: scripts/release.sh built twice, in two places, and
#   its archive signed and played under Wine (tests/release/release_test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native tsan fuzz windows release)

build() { # preset [target...]
  cmake --preset "$1" -DVORN_WARNINGS_AS_ERRORS=ON >"build/configure-$1.log" 2>&1 ||
    { cat "build/configure-$1.log"; return 1; }
  cmake --build --preset "$1" -j "$jobs" ${2:+--target "${@:2}"}
}

run_preset() { # preset
  echo "== $1"
  build "$1"
  ctest --preset "$1" -j "$jobs"
}

echo "== format"
bash scripts/check-format.sh

status=0
for preset in "${presets[@]}"; do
  started=$SECONDS
  if [ "$preset" = fuzz ]; then
    echo "== fuzz"
    { build fuzz vorn_fuzzers && bash scripts/fuzz.sh; } || status=1
  elif [ "$preset" = tsan ]; then
    echo "== tsan"
    { build tsan vorn_tsan_tests && ctest --preset tsan -j "$jobs" -L tsan --no-tests=ignore; } || status=1
  elif [ "$preset" = release ]; then
    echo "== release"
    WINEPREFIX="$root/build/wine" /usr/lib/wine/wineserver -p || true
    scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1
    bash tests/release/release_test.sh || status=1
    WINEPREFIX="$root/build/wine" /usr/lib/wine/wineserver -k || true
  elif [ "$preset" = windows ]; then
    # One Wine server for the whole run instead of one per test program. Its service processes
    # start here, outside ctest, so they never hold a test's output pipe open. A server that
    # already runs for the prefix (a Wine test started by hand) serves as well.
    WINEPREFIX="$root/build/wine" /usr/lib/wine/wineserver -p || true
    scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1
    run_preset windows || status=1
    WINEPREFIX="$root/build/wine" /usr/lib/wine/wineserver -k || true
  else
    run_preset "$preset" || status=1
  fi
  echo "== $preset: $((SECONDS - started)) s"
done
echo "== all: $SECONDS s"
exit $status
