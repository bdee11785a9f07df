#!/usr/bin/env bash
# Makes one benchmark CHD from an ISO with chdman, unless it is there already:
#   bench/make_chd.sh <iso> <chd> <chdman command> [chdman options...]
# chdman 0.289's zstd compressor now and then gives up without a message on incompressible
# hunks when it runs on many threads; four threads and another try get through.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
chdman="$root/build/npm/node_modules/.bin/chdman"
iso=$1
chd=$2
shift 2
[ -f "$chd" ] && exit 0
echo "bench: making $(basename "$chd")" >&2
for try in 1 2 3; do
  if "$chdman" "$@" -np 4 -i "$iso" -o "$chd.part" -f >"$chd.log" 2>&1; then
    mv "$chd.part" "$chd"
    exit 0
  fi
done
tr '\r' '\n' <"$chd.log" | tail -5 >&2
exit 1
