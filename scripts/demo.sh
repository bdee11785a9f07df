#!/usr/bin/env bash
# Sets everything up, builds the launcher and runs it as a player would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset native >build/configure-native.log 2>&1 || { cat build/configure-native.log; exit 1; }
cmake --build --preset native -j "$(nproc)" --target VORN-Cairn2
./build/native/VORN-Cairn2 --help
