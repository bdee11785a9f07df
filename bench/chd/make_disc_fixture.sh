#!/usr/bin/env bash
# Makes the benchmark's disc image and its CHDs, once, under build/bench/chd/:
#   disc.iso          about 760 MB laid out like a game disc: incompressible archives, compressible
#                     program and table data, music streams and zero-filled padding files;
#   dvd-default.chd   chdman createdvd with its default codecs (lzma, zlib, huff, flac);
#   dvd-zstd.chd      chdman createdvd -c zstd;
#   cd-default.chd    chdman createcd with its default codecs (cdlz, cdzl, cdfl).
# A later run finds them and does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/bench/chd"
mkdir -p "$out"
cd "$out"

if [ ! -f disc.iso ]; then
  rm -rf tree && mkdir -p tree/DATA tree/SOUND tree/PAD
  echo "bench: writing the disc's files" >&2
  # Incompressible: packed archives.
  head -c 300000000 /dev/urandom >tree/DATA/ARCHIVE0.PAK
  # Compressible: program code and tables, here the machine's own libraries in a fixed order.
  # (head ends the pipe early, which is the point, so its broken pipe is no failure.)
  (set +o pipefail; find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +100k |
    LC_ALL=C sort | xargs cat 2>/dev/null | head -c 260000000 >tree/DATA/PROGRAM.BIN)
  [ "$(stat -c %s tree/DATA/PROGRAM.BIN)" -eq 260000000 ] || { echo "bench: not enough library data" >&2; exit 1; }
  # Music streams (16-bit stereo PCM).
  node "$root/tests/chd/fixtures/make_pcm.js" 80000000 tree/SOUND/MUSIC.PCM 7
  # Zero-filled padding.
  head -c 120000000 /dev/zero >tree/PAD/DUMMY.DAT
  xorriso -as mkisofs -quiet -V BENCH_DISC -o disc.iso.part tree 2>/dev/null
  mv disc.iso.part disc.iso
  rm -rf tree
fi

bash "$root/bench/make_chd.sh" disc.iso dvd-default.chd createdvd
bash "$root/bench/make_chd.sh" disc.iso dvd-zstd.chd createdvd -c zstd
bash "$root/bench/make_chd.sh" disc.iso cd-default.chd createcd
ls -l "$out"/*.iso "$out"/*.chd >&2
