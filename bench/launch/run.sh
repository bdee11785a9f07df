#!/usr/bin/env bash
# The start-up cost of the launcher when the game is ready: the time from starting the launcher
# to the sample game's exit, beside starting the sample game directly with the same arguments,
# both measured in the same run as medians of interleaved runs:
#   bash bench/launch/run.sh [runs]   (default 200 of each)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${1:-200}

source bench/build_targets.sh
build=build/release
build_targets release assemble_package

# A package prepared once from the sample disc.
package="$root/build/bench/launch/VORN-Cairn2"
rm -rf "$package"
mkdir -p "$(dirname "$package")"
cp -r "$build/package/VORN-Cairn2" "$package"
mkdir -p "$package/disc"
node tools/sample-disc.js --iso "$package/disc/ornath-warden.iso"
truncate -s 500000768 "$package/disc/ornath-warden.iso"
ready=$(env -u VORN_HIDDENWINDOW "$package/VORN-Cairn2" --prepare </dev/null 2>/dev/null | sed -n 's/^ready: //p')
[ -x "$ready" ] || { echo "the package could not be prepared" >&2; exit 1; }

node bench/launch/measure.js "$runs" "$package/VORN-Cairn2" "$ready" "$package"
