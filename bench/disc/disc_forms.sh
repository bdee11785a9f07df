# shellcheck shell=bash
# Sourced by the benchmarks that extract the five game files of the benchmark disc
# (bench/disc/make_disc_fixture.sh) from its compressed forms: where the disc and each form lie,
# how each form is made once, and the byte-for-byte check of what an extraction wrote. Needs
# $root, the repository's folder. A form is named only once it is whole, so that a run stopped
# while making it leaves nothing a later run would take for the image.
: "${root:?the sourcing script sets root}"
disc_iso="$root/build/bench/disc/disc.iso"
disc_chd_default="$root/build/bench/disc/dvd-default.chd"
disc_chd_zstd="$root/build/bench/disc/dvd-zstd.chd"
maxcso="$root/build/npm/node_modules/.bin/maxcso"
cso_images="$root/build/bench/cso"
gzip_image="$root/build/bench/formats/disc.iso.gz"

# A CSO or ZSO under $cso_images, with maxcso's default block size for a disc of this size
# (2 KiB) and its default methods.
make_maxcso_image() { # image-name maxcso-options...
  [ -f "$cso_images/$1" ] && return
  echo "bench: making $1" >&2
  mkdir -p "$cso_images"
  "$maxcso" --quiet --threads=4 "${@:2}" "$disc_iso" -o "$cso_images/$1.part"
  mv "$cso_images/$1.part" "$cso_images/$1"
}

make_gzip_image() {
  [ -f "$gzip_image" ] && return
  echo "bench: making $(basename "$gzip_image")" >&2
  mkdir -p "$(dirname "$gzip_image")"
  gzip -c -n "$disc_iso" >"$gzip_image.part"
  mv "$gzip_image.part" "$gzip_image"
}

game_files=(SYSTEM.CNF SCUS_930.16 CORE.QVB DIRECTOR.QVB PLAYMAIN.QVB)

# The five files as the ISO holds them, read by xorriso rather than by the reader under test.
extract_iso_reference() { # folder
  xorriso -osirrox on -indev "$disc_iso" -extract / "$1" 2>/dev/null
}

# Ends the benchmark when an extraction differs from the reference in any of the five files.
# Run inside $(...) or <(...), the exit ends that subshell only: its caller's read then finds no
# line and fails, which ends the benchmark under set -e.
same_as_iso() { # reference-folder extract-folder label
  local file
  for file in "${game_files[@]}"; do
    cmp -s "$1/$file" "$2/$file" || { echo "bench: $3 gave another $file" >&2; exit 1; }
  done
}
