#!/usr/bin/env bash
# Finds the player's disc where the not-found message says to put it, as on a Steam Deck or a
# Linux desktop: the Linux home's Downloads, the EmuDeck and RetroDECK ROM folders, an SD card
# under the media folder, and a folder a Linux PCSX2 names; and prepares the game from it. Under
# Wine, the Linux home is the HOME the test gives, which Wine passes on as WINEHOMEDIR.
# Usage: emulator_folders_test.sh [emulator] package-folder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=()
[ $# -eq 2 ] && { emulator=("$1"); shift; }
source "$here/../support/script_checks.sh"
assembled=$1
ext=""
[ -e "$assembled/VORN-Cairn2.exe" ] && ext=.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sample disc, padded (sparse) to the smallest size the search considers.
node "$here/../../tools/sample-disc.js" --iso "$work/sample.iso" >/dev/null || exit 1
truncate -s 500000768 "$work/sample.iso"

# A home whose path has spaces and a non-ASCII letter, a media folder standing in for
# /run/media, and an empty current folder, so that only the folders under test hold a disc.
home="$work/home Zo$(printf '\xc3\xab') Ann"
media="$work/media"
mkdir -p "$home" "$media" "$work/cwd"
pkg="$work/package"
cp -r "$assembled" "$pkg"

code=0
# Prepares with windows suppressed, the log on and no input, from the empty current folder.
prepare() { # env...
  (cd "$work/cwd" && env -u XDG_CONFIG_HOME VORN_HIDDENWINDOW= VORN_LAUNCHER_LOG=1 HOME="$home" \
    VORN_MEDIA_ROOT="$media" "$@" "${emulator[@]}" "$pkg/VORN-Cairn2$ext" --prepare \
    >"$work/out" 2>"$work/err" </dev/null)
  code=$?
}

# The only image is put at the given place (and, when given, a PCSX2 settings file that names
# its folder among others); it is found there and the game is prepared from it.
found_at() { # image-path [settings-file]
  rm -rf "$home"/* "$home"/.[!.]* "$media"/* "$work/games" "$pkg/disc"
  mkdir -p "$(dirname "$1")"
  cp --sparse=always "$work/sample.iso" "$1"
  if [ $# -eq 2 ]; then
    mkdir -p "$(dirname "$2")"
    printf '[UI]\nPaths = /nowhere\n[GameList]\nPaths = relative/games\nRecursivePaths = %s\n' "$(dirname "$1")" >"$2"
  fi
  prepare
  grep -qxF "[main] disc found: $(native_path "$1")" "$work/err" && [ "$code" -eq 0 ] &&
    [ "$(tail -n 1 "$work/out" | cut -c1-7)" = "ready: " ] ||
    { echo "  exit code $code, error output:" >&2; sed 's/^/    /' "$work/err" >&2; return 1; }
}

check "found in ~/Downloads" found_at "$home/Downloads/my disc.iso"
check "found in the EmuDeck ROM folder" found_at "$home/Emulation/roms/ps2/my disc.iso"
check "found in the RetroDECK ROM folder" found_at "$home/retrodeck/roms/ps2/PS2 games/my disc.iso"
check "found on an SD card below the user's media folder" found_at "$media/deck/SD Card/Emulation/roms/ps2/my disc.iso"
check "found on a medium at the top of the media folder" found_at "$media/STEAMCARD/retrodeck/roms/ps2/my disc.iso"
check "found in a folder a Linux PCSX2 names" found_at "$work/games/my disc.iso" "$home/.config/PCSX2/inis/PCSX2.ini"
check "found in a folder the PCSX2 Flatpak names" found_at "$work/games/my disc.iso" \
  "$home/.var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini"

# An image in the package's own disc folder is found before one in the added folders, however
# their names rank.
rm -rf "$home"/* "$media"/*
mkdir -p "$home/Emulation/roms/ps2" "$pkg/disc"
cp --sparse=always "$work/sample.iso" "$home/Emulation/roms/ps2/my disc.iso"
cp --sparse=always "$work/sample.iso" "$pkg/disc/my disc.iso"
prepare
check "the package's disc folder comes first" grep -qxF "[main] disc found: $(native_path "$pkg/disc/my disc.iso")" \
  "$work/err"

# A home that does not exist and a media folder that is a file: nothing is found, and the
# not-found message ends the start with 3.
rm -rf "$pkg/disc"
printf 'not a folder\n' >"$work/media-file"
(cd "$work/cwd" && env VORN_HIDDENWINDOW= HOME="$work/nowhere" VORN_MEDIA_ROOT="$work/media-file" \
  "${emulator[@]}" "$pkg/VORN-Cairn2$ext" --rebuild >"$work/out" 2>"$work/err" </dev/null)
code=$?
check "a missing home finds nothing and exits 3" [ "$code" -eq 3 ]
check "a missing home gives the not-found message" grep -qF "VORN-Cairn2: Your copy of Ornath Warden was not found." \
  "$work/err"

# The player's copy is there but cannot be used: another release in Downloads, a CHD cut short by
# a download that stopped (the rest of its length zeros, as a preallocated file is left) in the
# EmuDeck folder, and an archive of the disc in Documents. The not-found message ends with what
# was found and why, those images first; the archive is not opened as an image. Exit code 3.
rm -rf "$home"/* "$home"/.[!.]* "$media"/* "$work/games" "$pkg/disc"
mkdir -p "$home/Downloads" "$home/Documents" "$home/Emulation/roms/ps2"
pal="$home/Downloads/Ornath Warden (Europe).iso"
cp --sparse=always "$work/sample.iso" "$pal"
boot=$(grep -abo 'cdrom0:\\SCUS_930.16' "$pal" | head -1 | cut -d: -f1)
printf 'SCES_604.81' | dd of="$pal" bs=1 seek=$((boot + 8)) conv=notrunc status=none
cut_short="$home/Emulation/roms/ps2/Ornath Warden.chd"
node "$here/../../tools/sample-disc.js" --chd "$work/sample.chd" >/dev/null
head -c $(($(stat -c %s "$work/sample.chd") / 2)) "$work/sample.chd" >"$cut_short"
truncate -s 300000000 "$cut_short"
archive="$home/Documents/Ornath Warden.zip"
(cd "$work" && zip -q "$archive" sample.iso)
truncate -s 300000000 "$archive"
(cd "$work/cwd" && env VORN_HIDDENWINDOW= HOME="$home" VORN_MEDIA_ROOT="$media" \
  "${emulator[@]}" "$pkg/VORN-Cairn2$ext" --rebuild >"$work/out" 2>"$work/err" </dev/null)
code=$?
check "copies that cannot be used exit 3" [ "$code" -eq 3 ]
expected="VORN-Cairn2: Your copy of Ornath Warden was not found.

To play, you need your own disc image (.iso or .chd) of the PlayStation 2 game, North American release (SCUS-93016). \
Copy it into this folder:

$(native_path "$pkg")$([ -n "$ext" ] && echo '\disc' || echo '/disc')

or into your Downloads folder, a PCSX2 games folder or your EmuDeck / RetroDECK PS2 ROMs folder, then choose Search \
again. You can also choose the file yourself.

These files were found but cannot be used:
$(native_path "$pal"): It is the European (PAL) release of Ornath Warden (SCES-60481).
$(native_path "$cut_short"): The disc image looks incomplete or damaged.
$(native_path "$archive"): It is a compressed archive. Extract the disc image (.iso, .chd, ...) from it and choose that."
check "the not-found message tells what was found and why it cannot be used" [ "$(cat "$work/err")" = "$expected" ]

# The media folder a test names is no diagnostic variable: a disc found through it is remembered.
# (VORN_HIDDENWINDOW is diagnostic, so this run goes without it: natively only.)
if [ ${#emulator[@]} -eq 0 ]; then
  rm -rf "$home"/* "$media"/*
  card="$media/deck/SD Card/Emulation/roms/ps2/my disc.iso"
  mkdir -p "$(dirname "$card")"
  cp --sparse=always "$work/sample.iso" "$card"
  (cd "$work/cwd" && env -u VORN_HIDDENWINDOW HOME="$home" VORN_MEDIA_ROOT="$media" "$pkg/VORN-Cairn2" --rebuild --sample-exit 0 \
    >"$work/out" 2>"$work/err" </dev/null)
  check "a disc found on the card is remembered" [ "$(cat "$pkg/data/iso.cfg" 2>/dev/null)" = "$card" ]
fi

finish_checks
