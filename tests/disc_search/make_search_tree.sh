#!/usr/bin/env bash
# Makes the folder of 19,999 entries (100 folders of 199 empty files, less one) on which the disc
# search tests meet the entry limit, once per build tree: making so many files through Wine takes
# minutes, with mkdir and touch a fraction of a second.
# Usage: make_search_tree.sh <output folder>   (the entries are in <output folder>/many)
set -euo pipefail
out=$1
stamp="$out/.made-by-$(sha1sum "$0" | cut -c1-16)"
[ -f "$stamp" ] && exit 0

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "$out/partial.XXXXXX")
for d in $(seq 0 99); do
  mkdir "$work/d$d"
  (cd "$work/d$d" && touch $(seq -f 'f%g.txt' 0 198))
done
rm "$work/d0/f0.txt"
mv "$work" "$out/many"
touch "$stamp"
