#!/usr/bin/env bash
# Runs one chdman create command (createdvd, createcd, createraw) on four threads, up to three
# times, each try overwriting what the one before left: chdman 0.289's zstd compressor now and
# then gives up without a message on incompressible hunks when it runs on many threads.
# Quiet when a try succeeds; otherwise prints the end of the last try's output and fails.
#   scripts/chdman_create.sh <chdman create command> [options...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
chdman="$root/build/npm/node_modules/.bin/chdman"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for try in 1 2 3; do
  "$chdman" "$@" -np 4 -f >"$log" 2>&1 && exit 0
done
tr '\r' '\n' <"$log" | tail -5 >&2
echo "failed: chdman $*" >&2
exit 1
