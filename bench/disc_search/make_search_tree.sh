#!/usr/bin/env bash
# Makes the benchmark's tree once, under the given folder: 20,000 entries, the most the disc
# search examines, all within its two levels of subfolders (20 folders of 9 folders of 110
# files), named like a user's downloads: photos, music, documents, a few small .iso files the
# size check passes over, and four sparse images of a plausible size, two named like the game;
# and beside it a folder of cue sheets (below).
# Usage: make_search_tree.sh <folder>   (the tree is <folder>/tree, the sheets <folder>/cue-folder)
set -euo pipefail
out=$1
stamp="$out/.made-by-$(sha1sum "$0" | cut -c1-16)"
[ -f "$stamp" ] && exit 0

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "$out/partial.XXXXXX")
for a in $(seq -f "%02g" 1 20); do
  for b in $(seq -f "%02g" 1 9); do
    dir="$work/folder $a/album $b"
    mkdir -p "$dir"
    (cd "$dir" && touch $(seq -f 'IMG_%04g.jpg' 1 60) $(seq -f 'track%02g.mp3' 1 30) \
      $(seq -f 'notes-%g.pdf' 1 18) small-image.iso README)
  done
done
# Four of the files become plausible images; the count of entries stays 20,000.
rm "$work/folder 03/album 04/README" "$work/folder 11/album 02/README" \
  "$work/folder 17/album 09/README" "$work/folder 20/album 01/README"
truncate -s 4700000000 "$work/folder 03/album 04/Ornath Warden (USA).iso"
truncate -s 1200000000 "$work/folder 11/album 02/ornath.chd"
truncate -s 4700000000 "$work/folder 17/album 09/other game.iso"
truncate -s 700000000 "$work/folder 20/album 01/backup.chd"
mv "$work" "$out/tree"
# A folder of 2,000 cue sheets of 99 tracks each, whose track files are not there: 198,000 names
# for the search to count against its 20,000 entries.
mkdir "$out/cue-folder"
awk -v dir="$out/cue-folder" 'BEGIN {
  for (s = 1; s <= 2000; s++) {
    file = sprintf("%s/Game %04d.cue", dir, s)
    for (t = 1; t <= 99; t++)
      printf "FILE \"Game %04d (Track %02d).bin\" BINARY\r\n  TRACK %02d %s\r\n    INDEX 01 00:00:00\r\n", s, t, t,
        t == 1 ? "MODE2/2352" : "AUDIO" > file
    close(file)
  }
}'
touch "$stamp"
