#!/usr/bin/env bash
# Makes the disc images the disc tests read, once for every build tree: ISO 9660 images with xorriso,
# CHD images of them with chdman, DVD and CD ones of every track layout, gzip'd ones, and CSO and
# ZSO images with maxcso; the cue sheets and track files chdman writes back out of CD ones, and the
# kinds of raw dump no tool here makes, written by hand.
# Usage: make_disc_fixtures.sh <output folder> <chdman> <maxcso>
# The folder is remade only when this script changes; a lock beside it lets the build trees'
# test runs share it.
set -euo pipefail
out=$1
chdman=$2
maxcso=$3
mkdir -p "$(dirname "$out")"
exec 9>"${out%/}.lock"
flock 9
stamp="$out/.made-by-$(cat "$0" "$(dirname "$0")/make_hostile_images.js" | sha1sum | cut -c1-16)"
[ -f "$stamp" ] && exit 0

work=$(mktemp -d "${out%/}.partial.XXXXXX")
trap 'rm -rf "$work"' EXIT

iso() { # image-name source-folder
  xorriso -as mkisofs -quiet -V VORN_TEST -o "$work/$1" "$2" 2>/dev/null
}

# Bytes that differ in every sector, so that a sector read from the wrong place shows.
sector_pattern() { # sectors label
  perl -e 'my ($n, $label) = @ARGV; for my $s (0 .. $n - 1) {
    my $line = sprintf("%s sector %08d ", $label, $s); print substr($line x (2048 / length($line) + 1), 0, 2048) }' "$@"
}

# --- sample: the five files of the supported release, and the shapes of directory the lookup
# must walk: deep folders, a folder of many records over several sectors, a name without
# extension (recorded as "FILE.;1") and an empty file.
sample="$work/sample"
mkdir -p "$sample/A/B/C/D/E/F" "$sample/MANY"
printf 'BOOT2 = cdrom0:\\SCUS_930.16;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n' >"$sample/SYSTEM.CNF"
sector_pattern 2 BOOT | head -c 3000 >"$sample/SCUS_930.16"
sector_pattern 3 CORE >"$sample/CORE.QVB"
sector_pattern 2 DIRECTOR | head -c 2500 >"$sample/DIRECTOR.QVB"
sector_pattern 5 PLAYMAIN | head -c 9000 >"$sample/PLAYMAIN.QVB"
printf 'deep file\n' >"$sample/A/B/C/D/E/F/DEEP.TXT"
for i in $(seq -w 1 80); do printf 'record %s\n' "$i" >"$sample/MANY/FILE$i.TXT"; done
printf 'no extension\n' >"$sample/FILE"
: >"$sample/EMPTY.BIN"
iso sample.iso "$sample"

# --- gzip: the sample disc gzip'd, and its five files behind 41 MB of other data (more than two
# of a gzip reader's restart-point spacings; the other data comes first by name), gzip'd with its
# name in the header and as two concatenated members split at an odd byte.
gzip -nc "$work/sample.iso" >"$work/sample.iso.gz"
mkdir "$work/long-sample"
cp "$sample"/{SYSTEM.CNF,SCUS_930.16,CORE.QVB,DIRECTOR.QVB,PLAYMAIN.QVB} "$work/long-sample"
sector_pattern 20000 BULK >"$work/long-sample/BULK.DAT"
iso long-sample.iso "$work/long-sample"
gzip -c "$work/long-sample.iso" >"$work/long-sample.iso.gz"
{
  head -c 20000001 "$work/long-sample.iso" | gzip -nc
  tail -c +20000002 "$work/long-sample.iso" | gzip -nc
} >"$work/long-sample-two-members.iso.gz"
# The sample padded to 4 MiB (one chunk of a gzip reader) and gzip'd with a comment in its header
# long enough that the trailer straddles the end of the reader's first 128 KiB input piece: the
# chunk that ends the member is full before the trailer's bytes are loaded.
cp "$work/sample.iso" "$work/sample-4mib.iso"
truncate -s 4194304 "$work/sample-4mib.iso"
gzip -nc "$work/sample-4mib.iso" >"$work/sample-4mib.gz"
comment_bytes=$((131072 + 4 - 1 - $(stat -c %s "$work/sample-4mib.gz")))
{
  printf '\x1f\x8b\x08\x10'
  tail -c +5 "$work/sample-4mib.gz" | head -c 6
  head -c "$comment_bytes" /dev/zero | tr '\0' c
  printf '\0'
  tail -c +11 "$work/sample-4mib.gz"
} >"$work/sample-4mib-split-trailer.iso.gz"
rm "$work/sample-4mib.gz"

rm "$sample/PLAYMAIN.QVB"
iso no-playmain.iso "$sample"

# --- one small disc per boot line the identification tells apart.
boot_line() { # case-name SYSTEM.CNF-text
  local dir="$work/boot-$1"
  mkdir -p "$dir"
  printf '%s' "$2" >"$dir/SYSTEM.CNF"
  printf 'game\n' >"$dir/GAME.ELF"
  iso "boot-$1.iso" "$dir"
}
boot_line lower-case $'BOOT2 = cdrom0:\\scus_930.16;1\r\nVER = 1.00\r\n'
boot_line first-console $'BOOT = cdrom:\\SLUS_000.01;1\r\n'
boot_line european-release $'BOOT2 = cdrom0:\\SCES_604.81;1\r\n'
boot_line japanese-release $'BOOT2 = cdrom0:\\SCPS_172.39;1\r\n'
boot_line european-disc $'BOOT2 = cdrom0:\\SLES_123.45;1\r\n'
boot_line asian-disc $'BOOT2 = cdrom0:\\SLPM_650.01;1\r\n'
boot_line other-game $'BOOT2 = cdrom0:\\SLUS_201.23;1\r\n'
boot_line short-name $'BOOT2 = cdrom0:\\AB\n'
boot_line plain-name $'BOOT2 = cdrom0:\\GAMEEXE'
boot_line escape-in-name $'BOOT2 = cdrom0:\\SLUS_\e[2J201.23;1\r\n'
boot_line delete-in-name $'BOOT2 = cdrom0:\\SLUS_201.23\x7f;1\r\n'
# The supported boot line in a SYSTEM.CNF padded to 64 KiB, the most that is read, and to one
# byte more.
padded_boot_line() { # size
  local line=$'BOOT2 = cdrom0:\\SCUS_930.16;1\r\n'
  printf '%s%*s' "$line" $(($1 - ${#line})) ''
}
boot_line system-cnf-64k "$(padded_boot_line 65536)"
boot_line system-cnf-too-long "$(padded_boot_line 65537)"
# --- hostile: images whose records or headers claim gigabytes (see make_hostile_images.js).
node "$(dirname "$0")/make_hostile_images.js" "$work/boot-other-game.iso" "$work/hostile"

# A boot file in a subfolder: found on the disc, but not a name to write into the extract folder.
mkdir -p "$work/boot-path/SUB"
printf 'BOOT2 = cdrom0:\\SUB\\GAME.ELF;1\r\n' >"$work/boot-path/SYSTEM.CNF"
printf 'game\n' >"$work/boot-path/SUB/GAME.ELF"
iso boot-path.iso "$work/boot-path"
mkdir -p "$work/no-system-cnf" && printf 'game\n' >"$work/no-system-cnf/GAME.ELF"
iso no-system-cnf.iso "$work/no-system-cnf"
# A PlayStation Portable disc: no SYSTEM.CNF, UMD_DATA.BIN at its root.
mkdir -p "$work/psp-disc/PSP_GAME" && printf 'ULUS-10001|0000000000000001|0001|G\n' >"$work/psp-disc/UMD_DATA.BIN"
printf 'game\n' >"$work/psp-disc/PSP_GAME/PARAM.SFO"
iso psp-disc.iso "$work/psp-disc"

# --- large: 6,000 distinct sectors (more than two read-ahead windows of small hunks), and
# CHDs of it in every layout the reader knows.
mkdir -p "$work/large"
sector_pattern 6000 LARGE >"$work/large/LARGE.DAT"
iso large.iso "$work/large"
"$chdman" createdvd -i "$work/large.iso" -o "$work/large-dvd.chd" >/dev/null 2>&1
"$chdman" createdvd -i "$work/sample.iso" -o "$work/sample-dvd.chd" >/dev/null 2>&1

# CSO version 1 (deflate), version 2 (LZ4 where it costs at most 50% more than deflate, which is
# everywhere on these discs; on the mixed one where it costs no more, else deflate) and ZSO
# (LZ4). The mixed disc's noise cannot be compressed, so its blocks are stored;
# the large disc's 16 KiB and 64 KiB blocks do not divide it, so its last block is a short one.
mkdir -p "$work/mixed"
perl -e 'srand(7); print pack("C*", map { int(rand(256)) } 1 .. 300000)' >"$work/mixed/NOISE.BIN"
head -c 400000 "$work/large.iso" >"$work/mixed/TEXT.DAT"
iso mixed.iso "$work/mixed"
cso() { # image-name iso-name maxcso-options...
  "$maxcso" --quiet "${@:3}" "$work/$2" -o "$work/$1"
}
cso sample.cso sample.iso
cso sample-v2.cso sample.iso --format=cso2 --use-lz4 --lz4-cost=50
cso sample.zso sample.iso --format=zso
cso large.cso large.iso --block=16384
cso large-v2.cso large.iso --format=cso2 --use-lz4 --lz4-cost=50 --block=4096
cso large.zso large.iso --format=zso --block=65536
cso mixed.cso mixed.iso
cso mixed-v2.cso mixed.iso --format=cso2 --use-lz4 --lz4-cost=0
cso mixed.zso mixed.iso --format=zso

# A CD track file of the ISO's sectors in one cue track mode, laid out as a disc drive
# delivers them: raw sectors with sync, header and (mode 2) subheader, 2336-byte mode 2
# sectors with their subheader, or the 2048 user bytes alone.
cd_track() { # cue-mode bin-file [iso]
  perl -e '
    my ($mode, $in, $out) = @ARGV;
    open(my $i, "<:raw", $in) or die; open(my $o, ">:raw", $out) or die;
    my $sync = "\x00" . ("\xff" x 10) . "\x00"; my $subheader = "\x00\x00\x08\x00\x00\x00\x08\x00";
    my $bcd = sub { my $v = shift; chr(int($v / 10) * 16 + $v % 10) };
    for (my $n = 0; read($i, my $data, 2048) == 2048; $n++) {
      my $lba = $n + 150;
      my $address = $bcd->(int($lba / 4500)) . $bcd->(int($lba / 75) % 60) . $bcd->($lba % 75);
      if ($mode eq "MODE1/2352") { print $o $sync, $address, "\x01", $data, "\x00" x 288 }
      elsif ($mode eq "MODE2/2352") { print $o $sync, $address, "\x02", $subheader, $data, "\x00" x 280 }
      elsif ($mode eq "MODE2/2336") { print $o $subheader, $data, "\x00" x 280 }
      else { print $o $data }
    }' "$1" "${3:-$work/large.iso}" "$work/$2"
}
cd_chd() { # chd-name cue-mode [chdman options...]
  cd_track "$2" "$1.bin"
  printf 'FILE "%s.bin" BINARY\n  TRACK 01 %s\n    INDEX 01 00:00:00\n' "$1" "$2" >"$work/$1.cue"
  "$chdman" createcd -i "$work/$1.cue" -o "$work/$1.chd" "${@:3}" >/dev/null 2>&1
  rm "$work/$1.bin" "$work/$1.cue"
}
# The default CD codecs once; the quicker CD Deflate for the other layouts (the decoder's own
# tests cover every codec).
cd_chd large-cd-mode1 MODE1/2048
cd_chd large-cd-mode1-raw MODE1/2352 -c cdzl
cd_chd large-cd-mode2-raw MODE2/2352 -c cdzl
cd_chd large-cd-mode2-form1 MODE2/2048 -c cdzl
cd_chd large-cd-mode2 MODE2/2336 -c cdzl
# MODE2_FORM_MIX (form 1 and form 2 sectors in one track) comes only from a cdrdao table of
# contents; its 2336-byte sectors start with their subheader, as MODE2/2336 ones do.
cd_track MODE2/2336 large-cd-mode2-form-mix.bin
printf 'CD_ROM_XA\n\nTRACK MODE2_FORM_MIX\nDATAFILE "large-cd-mode2-form-mix.bin" %d\n' \
  $(($(stat -c %s "$work/large-cd-mode2-form-mix.bin") / 2336)) >"$work/large-cd-mode2-form-mix.toc"
"$chdman" createcd -i "$work/large-cd-mode2-form-mix.toc" -o "$work/large-cd-mode2-form-mix.chd" -c cdzl \
  >/dev/null 2>&1
rm "$work/large-cd-mode2-form-mix.bin" "$work/large-cd-mode2-form-mix.toc"

# Cue sheets with their track files, as chdman writes them out of a CD CHD, in each track mode.
cue_dump() { # dump-name chd [extractcd options...]
  "$chdman" extractcd -i "$2" -o "$work/$1.cue" -ob "$work/$1.bin" "${@:3}" >/dev/null 2>&1
}
for mode in mode1:MODE1/2048 mode1-raw:MODE1/2352 mode2:MODE2/2336 mode2-raw:MODE2/2352; do
  name=${mode%%:*}
  cue_dump "large-$name" "$work/large-cd-$name.chd"
  cd_track "${mode#*:}" "sample-$name.track" "$work/sample.iso"
  printf 'FILE "sample-%s.track" BINARY\n  TRACK 01 %s\n    INDEX 01 00:00:00\n' "$name" "${mode#*:}" \
    >"$work/sample-$name.source.cue"
  "$chdman" createcd -i "$work/sample-$name.source.cue" -o "$work/sample-$name.chd" -c cdzl >/dev/null 2>&1
  cue_dump "sample-$name" "$work/sample-$name.chd"
  rm "$work/sample-$name.track" "$work/sample-$name.source.cue" "$work/sample-$name.chd"
done
# The data track followed by an audio track, in one track file and in one file each.
cd_track MODE2/2352 sample-data.track "$work/sample.iso"
head -c $((2352 * 300)) /dev/urandom >"$work/sample-audio.track"
printf 'FILE "sample-data.track" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\nFILE "sample-audio.track" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n' \
  >"$work/sample-two-tracks.source.cue"
"$chdman" createcd -i "$work/sample-two-tracks.source.cue" -o "$work/sample-two-tracks.chd" -c cdzl >/dev/null 2>&1
cue_dump sample-two-tracks "$work/sample-two-tracks.chd"
mkdir "$work/split"
"$chdman" extractcd -i "$work/sample-two-tracks.chd" -o "$work/split/sample-two-files.cue" -sb >/dev/null 2>&1
rm "$work"/sample-*.track "$work/sample-two-tracks.source.cue" "$work/sample-two-tracks.chd"

# Raw sectors with 96 bytes of subchannel behind each, as CD dumpers write .img files.
with_subchannel() { # raw-2352-file output
  perl -e 'open(my $i, "<:raw", $ARGV[0]) or die; open(my $o, ">:raw", $ARGV[1]) or die;
    for (my $n = 0; read($i, my $sector, 2352) == 2352; $n++) { print $o $sector, chr(0x40 + $n % 64) x 96 }' "$@"
}
with_subchannel "$work/large-mode1-raw.bin" "$work/large-subchannel.img"
with_subchannel "$work/sample-mode1-raw.bin" "$work/sample-subchannel.img"
# Nero images: a pregap before the track's sectors, then the chunk chain and the footer. Version
# 2 with a disc-at-once table (DAOX: each track's sector size, mode, INDEX 00, INDEX 01 and end
# in 64-bit bytes); version 1 with a track-at-once one (ETNF: each track's offset and length).
nrg() { # dao|tao track-file sector-size output
  perl -e '
    my ($kind, $in, $size, $out) = @ARGV;
    open(my $i, "<:raw", $in) or die; local $/; my $data = <$i>;
    open(my $o, ">:raw", $out) or die;
    my $pregap = "\x00" x (150 * $size);
    print $o $pregap, $data;
    my ($index1, $end) = (length $pregap, length($pregap) + length $data);
    if ($kind eq "dao") {
      my $track = ("\x00" x 12) . pack("nnn", $size, 0x0006, 1) . pack("Q>Q>Q>", 0, $index1, $end);
      my $body = pack("N", 22 + 42) . ("\x00" x 14) . pack("nCC", 0x0020, 1, 1) . $track;
      print $o "DAOX", pack("N", length $body), $body, "END!", pack("N", 0), "NER5", pack("Q>", $end);
    } else {
      my $body = pack("NNNNN", $index1, length $data, 0, 0, 0);
      print $o "ETNF", pack("N", length $body), $body, "END!", pack("N", 0), "NERO", pack("N", $end);
    }' "$@"
}
nrg dao "$work/large-mode2-raw.bin" 2352 "$work/large-dao.nrg"
nrg dao "$work/sample-mode2-raw.bin" 2352 "$work/sample-dao.nrg"
nrg tao "$work/sample.iso" 2048 "$work/sample-tao.nrg"
# The same raw sectors under the other names dumps go by.
ln "$work/sample-mode1-raw.bin" "$work/sample-mode1-raw.mdf"
ln "$work/sample-mode2-raw.bin" "$work/sample-mode2-raw.iso"

# CHDs without disc metadata: 2048-byte units read like a DVD; 512-byte units (a hard disk's)
# cannot hold a sector per frame; CD metadata on 4096-byte hunks gives frames that do not fit
# (chdman adds metadata only to an uncompressed image).
"$chdman" createraw -i "$work/large.iso" -o "$work/large-raw.chd" -hs 4096 -us 2048 -c zlib >/dev/null 2>&1
"$chdman" createraw -i "$work/sample.iso" -o "$work/sample-raw-512.chd" -hs 4096 -us 512 -c zlib >/dev/null 2>&1
"$chdman" createraw -i "$work/sample.iso" -o "$work/sample-cd-misfit.chd" -hs 4096 -us 2048 -c none >/dev/null 2>&1
"$chdman" addmeta -i "$work/sample-cd-misfit.chd" -t CHTR -vt 'TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:280' \
  >/dev/null 2>&1

rm -rf "$work/sample" "$work/long-sample" "$work/large" "$work/mixed" "$work"/boot-*/ "$work/no-system-cnf" "$work/psp-disc"
mv "$work"/split/* "$work" && rmdir "$work/split"
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
touch "$stamp"
