#!/usr/bin/env bash
# Makes one benchmark CHD from an ISO with chdman, unless it is there already:
#   bench/make_chd.sh <iso> <chd> <chdman command> [chdman options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
iso=$1
chd=$2
shift 2
[ -f "$chd" ] && exit 0
echo "bench: making $(basename "$chd")" >&2
bash "$root/scripts/chdman_create.sh" "$@" -i "$iso" -o "$chd.part"
mv "$chd.part" "$chd"
