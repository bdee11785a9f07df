#!/usr/bin/env bash
# Makes the extraction benchmark's disc, once, under build/bench/disc/:
#   disc.iso          about 730 MB holding the five files the launcher extracts, the three
#                     archives large as on the real disc: program-like (compressible) data,
#                     packed (incompressible) data and zero-filled stretches;
#   dvd-default.chd   chdman createdvd with its default codecs (lzma, zlib, huff, flac);
#   dvd-zstd.chd      chdman createdvd -c zstd.
# A later run finds them and does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/bench/disc"
mkdir -p "$out"
cd "$out"

# Program-like bytes: the machine's own libraries in a fixed order, from an offset on.
program_bytes() { # skip-bytes count
  (set +o pipefail; find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +100k |
    LC_ALL=C sort | xargs cat 2>/dev/null | tail -c +"$(($1 + 1))" | head -c "$2")
}

if [ ! -f disc.iso ]; then
  echo "bench: writing the disc's files" >&2
  rm -rf tree && mkdir tree
  printf 'BOOT2 = cdrom0:\\SCUS_930.16;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n' >tree/SYSTEM.CNF
  program_bytes 0 4000000 >tree/SCUS_930.16
  program_bytes 4000000 180000000 >tree/CORE.QVB
  { program_bytes 184000000 90000000; head -c 160000000 /dev/urandom; } >tree/DIRECTOR.QVB
  { head -c 240000000 /dev/urandom; head -c 40000000 /dev/zero; program_bytes 0 10000000; } >tree/PLAYMAIN.QVB
  [ "$(stat -c %s tree/SCUS_930.16)" -eq 4000000 ] && [ "$(stat -c %s tree/CORE.QVB)" -eq 180000000 ] &&
    [ "$(stat -c %s tree/DIRECTOR.QVB)" -eq 250000000 ] || { echo "bench: not enough library data" >&2; exit 1; }
  xorriso -as mkisofs -quiet -V BENCH_DISC -o disc.iso.part tree 2>/dev/null
  mv disc.iso.part disc.iso
  rm -rf tree
fi

bash "$root/bench/make_chd.sh" disc.iso dvd-default.chd createdvd
bash "$root/bench/make_chd.sh" disc.iso dvd-zstd.chd createdvd -c zstd
ls -l "$out"/*.iso "$out"/*.chd >&2
