#!/usr/bin/env bash
# Prepares and plays the assembled package from the sample disc as a player would, and checks the
# preparation's failures: exit codes, messages byte for byte, and what is written where.
# Usage: preparation_test.sh [emulator] package-folder lock-holder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=()
[ $# -eq 3 ] && { emulator=("$1"); shift; }
source "$here/../support/script_checks.sh"
assembled=$1 lock_holder=$2
ext=""
[ -e "$assembled/VORN-Cairn2.exe" ] && ext=.exe
work=$(mktemp -d)
# A lock holder still running ends once the stop file appears; the clean-up waits for it.
holder=
small="$work/small"
trap 'touch "$work/stop"; [ -n "$holder" ] && wait "$holder" 2>/dev/null; umount "$small" 2>/dev/null; rm -rf "$work"' EXIT

# The sample disc, padded (sparse) to the smallest size the search considers.
node "$here/../../tools/sample-disc.js" --iso "$work/sample.iso" >/dev/null || exit 1
truncate -s 500000768 "$work/sample.iso"

# A fresh copy of the package with the sample disc in its disc/ folder.
make_package() { # folder
  rm -rf "$1"
  cp -r "$assembled" "$1"
  mkdir -p "$1/disc"
  cp --sparse=always "$work/sample.iso" "$1/disc/ornath-warden.iso"
}

code=0
# Runs the launcher with windows suppressed, an empty home (nothing else to find) and no input.
run() { # package out err env... -- args...
  local pkg=$1 out=$2 err=$3
  shift 3
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  mkdir -p "$work/home"
  env VORN_HIDDENWINDOW= HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "${envs[@]}" \
    "${emulator[@]}" "$pkg/VORN-Cairn2$ext" "$@" >"$out" 2>"$err" </dev/null
  code=$?
}

cache_of() { echo "$1/data/game-cache"; }

# A start that the later checks build on puts its own words into the log when it fails.
explain_failure() { # what expected-code
  [ "$code" -eq "$2" ] && return
  echo "$1: exit code $code, output:" >&2
  sed 's/^/  /' "$work/out" >&2
  echo "error output:" >&2
  sed 's/^/  /' "$work/err" >&2
}

# A link planted under the write test's name leads to a file of the player's: even a --version
# start, which makes the write test, leaves that file as it is. (Under Wine, which cannot remove a
# Unix link as itself, the link stays and the write test fails instead.)
pkg="$work/first"
make_package "$pkg"
echo "the player's file" >"$work/outside"
ln -s "$work/outside" "$pkg/.vorn-write-test"
run "$pkg" "$work/out" "$work/err" -- --version
check "--version with a planted write-test link ends well" [ "$code" -eq 0 ]
check "--version writes nothing through a planted link" [ "$(cat "$work/outside")" = "the player's file" ]
rm -f "$pkg/.vorn-write-test"

# The first start: found in disc/, prepared, remembered, started with the data folder first.
# Natively, links planted under the names of the write test and of an extracted file's temporary
# file are removed, and the start makes its own files instead of writing through them.
if [ ${#emulator[@]} -eq 0 ]; then
  mkdir -p "$(cache_of "$pkg")/work/extract"
  ln -s "$work/outside" "$pkg/.vorn-write-test"
  ln -s "$work/outside" "$(cache_of "$pkg")/work/extract/SYSTEM.CNF.tmp"
fi
run "$pkg" "$work/out" "$work/err" -- --sample-exit 7 --fullscreen
check "no write went through a planted link" [ "$(cat "$work/outside")" = "the player's file" ]
check "the planted write-test link is gone" [ ! -L "$pkg/.vorn-write-test" ]
check "the planted SYSTEM.CNF.tmp link is gone" [ ! -L "$(cache_of "$pkg")/work/extract/SYSTEM.CNF.tmp" ]
check "SYSTEM.CNF is no link" [ ! -L "$(cache_of "$pkg")/work/extract/SYSTEM.CNF" ]
check "first start ends with the game's exit code" [ "$code" -eq 7 ]
explain_failure "first start" 7
# (The game writes its lines in the system's text mode, CR LF on Windows.)
game_said() { tr -d '\r' <"$work/out" | grep -qxF "$1"; }
check "the game got the data folder first" game_said "data folder: $(native_path "$pkg")"
check "the game got the passed-on option" game_said "argument: --fullscreen"
check "the build is recorded" [ -f "$(cache_of "$pkg")/current.json" ]
check "the five files were extracted" [ "$(ls "$(cache_of "$pkg")/work/extract" | wc -l)" -eq 5 ]

# The second start goes straight to the game: no builder runs.
run "$pkg" "$work/out" "$work/err" -- --sample-exit 0
check "second start plays" [ "$code" -eq 0 ]
explain_failure "second start" 0
check "second start does not build" bash -c "! grep -q '^ready in' '$work/out'"

recorded_exe() { sed -n 's/.*"exe" *: *"\([^"]*\)".*/\1/p' "$(cache_of "$1")/current.json"; }

# --prepare builds again and prints the ready line.
run "$pkg" "$work/out" "$work/err" -- --prepare
check "--prepare exits 0" [ "$code" -eq 0 ]
check "--prepare prints the ready line" \
  [ "$(tail -n 1 "$work/out")" = "ready: $(native_path "$(cache_of "$pkg")/$(recorded_exe "$pkg")")" ]

# --rebuild prepares again, then plays; the restart the game asks for plays without preparing again.
run "$pkg" "$work/out" "$work/err" -- --rebuild --sample-restarts 1 --sample-exit 3
check "--rebuild plays" [ "$code" -eq 3 ]
check "--rebuild builds" grep -q '^ready in' "$work/out"
check "the restart does not build again" [ "$(grep -c '^ready in' "$work/out")" -eq 1 ]
check "the game was restarted once" [ "$(tr -d '\r' <"$work/out" | grep -c '^VORN_LAUNCHER_RESTARTS: 1$')" -eq 1 ]

# The repair path: an executable the system refuses is rebuilt, then played.
exe_path="$(cache_of "$pkg")/$(recorded_exe "$pkg")"
head -c "$(stat -c %s "$exe_path")" /dev/zero >"$exe_path"
run "$pkg" "$work/out" "$work/err" -- --sample-exit 0
check "an invalid game executable is repaired" [ "$code" -eq 0 ]
check "the repair note" grep -qxF "VORN-Cairn2: repairing the invalid game executable." "$work/err"

# A repair whose preparation then fails (here the package check): the damaged entry was
# unrecorded first (exeBytes 0), so no ready build is left behind, and the failure is the check's.
exe_path="$(cache_of "$pkg")/$(recorded_exe "$pkg")"
head -c "$(stat -c %s "$exe_path")" /dev/zero >"$exe_path"
cp "$pkg/builder/game/vorn-sample-game$ext" "$work/game.keep"
printf 'damaged' >"$pkg/builder/game/vorn-sample-game$ext"
run "$pkg" "$work/out" "$work/err" --
check "a failed repair exits 7" [ "$code" -eq 7 ]
check "a failed repair unrecords the damaged build" grep -q '"exeBytes" *: *0[,}[:space:]]' "$(cache_of "$pkg")/current.json"
check "a failed repair reports the check" grep -qxF \
  "VORN-Cairn2: The game package is damaged. Please extract the complete package again." "$work/err"
cp "$work/game.keep" "$pkg/builder/game/vorn-sample-game$ext"

# A disc whose archive differs from the release (one byte): extracted, but the build refuses it.
cp --sparse=always "$work/sample.iso" "$work/altered.iso"
offset=$(grep -abo 'VORN-Cairn2 sample disc file CORE.QVB' "$work/altered.iso" | head -1 | cut -d: -f1)
printf 'X' | dd of="$work/altered.iso" bs=1 seek="$((offset + 60))" conv=notrunc status=none
run "$pkg" "$work/out" "$work/err" -- --rebuild --iso "$work/altered.iso"
check "a failed build exits 7" [ "$code" -eq 7 ]
check "a failed build reports the builder's message" grep -q '^VORN-Cairn2: .' "$work/err"

# A CHD image damaged inside the last archive: it is accepted, but the extraction stops: 4.
node "$here/../../tools/sample-disc.js" --chd "$work/damaged.chd" >/dev/null
printf 'U' | dd of="$work/damaged.chd" bs=1 seek=1600000 conv=notrunc status=none
run "$pkg" "$work/out" "$work/err" -- --rebuild --iso "$work/damaged.chd"
check "a damaged image exits 4" [ "$code" -eq 4 ]
check "the damaged-image message" [ "$(cat "$work/err")" = "VORN-Cairn2: The disc image looks incomplete or damaged. \
Could not read PLAYMAIN.QVB. Make the image again from your original disc and try again." ]

# A CSO image whose index entry for a block of PLAYMAIN.QVB (the one that holds the file's mark,
# in 2048-byte blocks) points behind the next block's data: 4.
"$here/../../build/npm/node_modules/.bin/maxcso" --quiet "$work/sample.iso" -o "$work/damaged.cso"
mark=$(grep -abo 'VORN-Cairn2 sample disc file PLAYMAIN.QVB' "$work/sample.iso" | head -1 | cut -d: -f1)
entry=$((24 + 4 * (mark / 2048)))
behind=$((($(od -An -tu4 -j $((entry + 4)) -N4 "$work/damaged.cso") & 0x7FFFFFFF) + 1))
printf "$(printf '\\x%02x' $((behind & 255)) $((behind >> 8 & 255)) $((behind >> 16 & 255)) $((behind >> 24)))" |
  dd of="$work/damaged.cso" bs=1 seek="$entry" conv=notrunc status=none
run "$pkg" "$work/out" "$work/err" -- --rebuild --iso "$work/damaged.cso"
check "a CSO with a backward index entry exits 4" [ "$code" -eq 4 ]
check "the damaged-image message for the CSO" [ "$(cat "$work/err")" = "VORN-Cairn2: The disc image looks incomplete or damaged. \
Could not read PLAYMAIN.QVB. Make the image again from your original disc and try again." ]

# A game cache that cannot be created (its data folder would lie below a file): 2.
printf 'a file\n' >"$work/occupied"
run "$pkg" "$work/out" "$work/err" -- --data-dir "$work/occupied/data"
check "an uncreatable game cache exits 2" [ "$code" -eq 2 ]
check "the cannot-write message" grep -qF "VORN-Cairn2: Cannot write to the folder $(native_path "$work/occupied/data/data/game-cache") (" \
  "$work/err"

# --iso with a text file: the wrong-disc message, 3, and no search.
pkg="$work/failures"
make_package "$pkg"
printf 'hello\n' >"$work/notes.txt"
run "$pkg" "$work/out" "$work/err" -- --iso "$work/notes.txt"
check "--iso text file exits 3" [ "$code" -eq 3 ]
check "--iso text file message names the file" grep -qF "File: $(native_path "$work/notes.txt")" "$work/err"

run "$pkg" "$work/out" "$work/err" -- --iso "$work/missing.iso"
check "--iso missing file exits 3" [ "$code" -eq 3 ]
expected="VORN-Cairn2: The disc image could not be opened:
$(native_path "$work/missing.iso")

Check that the file exists and is an .iso or .chd image."
check "--iso missing file message" [ "$(cat "$work/err")" = "$expected" ]

# A cue sheet without its track file: the damaged-image message naming the track file, 3.
printf 'FILE "gone (Track 1).bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n' >"$work/gone.cue"
run "$pkg" "$work/out" "$work/err" -- --iso "$work/gone.cue"
check "--iso cue sheet without its track file exits 3" [ "$code" -eq 3 ]
expected="VORN-Cairn2: The disc image looks incomplete or damaged. Could not read gone (Track 1).bin. Make the image \
again from your original disc and try again.

File: $(native_path "$work/gone.cue")"
check "--iso cue sheet without its track file message" [ "$(cat "$work/err")" = "$expected" ]

# --iso with an archive of the disc (made with zip, or a 7z's signature and padding) or another
# console's game file: what the file is, whatever it is named, and 3.
(cd "$work" && zip -q "$work/Ornath Warden.zip" sample.iso)
{ printf '7z\xbc\xaf\x27\x1c\x00\x04'; head -c 4096 /dev/zero; } >"$work/Ornath Warden.7z"
cp "$work/Ornath Warden.7z" "$work/Ornath Warden.iso"
{ printf '\0PBP\0\0\1\0'; head -c 4096 /dev/zero; } >"$work/EBOOT.PBP"
for archive in "Ornath Warden.zip" "Ornath Warden.7z" "Ornath Warden.iso"; do
  run "$pkg" "$work/out" "$work/err" -- --iso "$work/$archive"
  check "--iso $archive exits 3" [ "$code" -eq 3 ]
  expected="VORN-Cairn2: That file is a compressed archive, not a disc image. Extract the disc image (.iso, .chd, ...) \
from it and choose that.

File: $(native_path "$work/$archive")"
  check "--iso $archive says it is an archive" [ "$(cat "$work/err")" = "$expected" ]
done
run "$pkg" "$work/out" "$work/err" -- --iso "$work/EBOOT.PBP"
check "--iso EBOOT.PBP exits 3" [ "$code" -eq 3 ]
expected="VORN-Cairn2: That file is not a PlayStation 2 disc image.

Only Ornath Warden for PlayStation 2, North American release (SCUS-93016), works with VORN-Cairn2. Other releases are \
not supported.

File: $(native_path "$work/EBOOT.PBP")"
check "--iso EBOOT.PBP says it is not a PlayStation 2 disc image" [ "$(cat "$work/err")" = "$expected" ]

# No disc anywhere: the not-found message on standard error, 3.
rm -rf "$pkg/disc"
run "$pkg" "$work/out" "$work/err" --
check "no disc exits 3" [ "$code" -eq 3 ]
expected="VORN-Cairn2: Your copy of Ornath Warden was not found.

To play, you need your own disc image (.iso or .chd) of the PlayStation 2 game, North American release (SCUS-93016). Copy it into this folder:

$(native_path "$pkg")$( [ -n "$ext" ] && echo '\disc' || echo '/disc')

or into your Downloads folder, a PCSX2 games folder or your EmuDeck / RetroDECK PS2 ROMs folder, then choose Search again. You can also choose the file yourself."
check "no disc message" [ "$(cat "$work/err")" = "$expected" ]

# A package without its Node.js: the check run cannot start the builder, and the start ends with 6
# and the incomplete-package message before any disc is looked for.
mv "$pkg/toolchain" "$work/toolchain.keep"
run "$pkg" "$work/out" "$work/err" --
check "a builder that cannot be started exits 6" [ "$code" -eq 6 ]
check "the incomplete-package message" [ "$(cat "$work/err")" = "VORN-Cairn2: The game package is incomplete \
(toolchain/ or builder/ is missing). Please download VORN-Cairn2 again and extract it over this folder, replacing the \
files. Do not delete the folder first: your saves (saves) and settings (data) are inside it." ]
mv "$work/toolchain.keep" "$pkg/toolchain"

# Too little free space where the game cache lies: the shortfall in MB, rounded up, and 5. The
# data folder is put on a small file system of its own (where mounting one is allowed).
mkdir -p "$small"
if mount -t tmpfs -o size=40m tmpfs "$small" 2>/dev/null; then
  run "$pkg" "$work/out" "$work/err" -- --data-dir "$small/data" --iso "$work/sample.iso"
  check "too little free space exits 5" [ "$code" -eq 5 ]
  available=$(df -B1 --output=avail "$small" | tail -n 1)
  used=$(du -sb "$small/data/game-cache/work" 2>/dev/null | cut -f1)
  required=$((734003200 - ${used:-0}))
  expected="VORN-Cairn2: There is not enough free space to prepare the game.

Free up about $(((required - available + 1048575) >> 20)) MB more on the drive that holds
$(native_path "$small/data/data/game-cache")
and open VORN-Cairn2 again."
  check "the free-space message" [ "$(cat "$work/err")" = "$expected" ]
  umount "$small"
fi

# The remember rule: a found disc is remembered; a disc given with --iso only with
# VORN_REMEMBER_ISO; a diagnostic run remembers nothing. VORN_HIDDENWINDOW is itself diagnostic,
# so these runs go without it, which shows no window only natively (without a terminal).
if [ ${#emulator[@]} -eq 0 ]; then
  pkg="$work/remember"
  make_package "$pkg"
  disc="$pkg/disc/ornath-warden.iso"
  plain_run() { # env... -- args...
    local envs=()
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    env -u VORN_HIDDENWINDOW HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "${envs[@]}" \
      "$pkg/VORN-Cairn2" "$@" >"$work/out" 2>"$work/err" </dev/null
    code=$?
  }
  mkdir -p "$pkg/data"
  ln -s "$work/outside" "$pkg/data/iso.cfg.tmp"
  plain_run --
  check "a found disc is remembered" [ "$(cat "$pkg/data/iso.cfg")" = "$disc" ]
  check "the remembered path went not through a planted link" [ "$(cat "$work/outside")" = "the player's file" ]
  # State files that are FIFOs read as unreadable at once: the start prepares again and plays.
  rm -f "$pkg/data/iso.cfg" "$(cache_of "$pkg")/current.json"
  mkfifo "$pkg/data/iso.cfg" "$(cache_of "$pkg")/current.json"
  timeout 120 env -u VORN_HIDDENWINDOW HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$pkg/VORN-Cairn2" \
    >"$work/out" 2>"$work/err" </dev/null
  code=$?
  check "FIFOs as state files make no start wait" [ "$code" -eq 0 ]
  check "FIFOs as state files: the game is prepared" grep -q '^ready in' "$work/out"
  check "a found disc is remembered over a FIFO" [ -f "$pkg/data/iso.cfg" ]
  check "the remembered disc is the one found" [ "$(cat "$pkg/data/iso.cfg")" = "$disc" ]
  rm -f "$pkg/data/iso.cfg"
  plain_run -- --rebuild --iso "$disc"
  check "--iso plays" [ "$code" -eq 0 ]
  check "--iso is not remembered" [ ! -e "$pkg/data/iso.cfg" ]
  plain_run VORN_REMEMBER_ISO= -- --rebuild --iso "$disc"
  check "--iso with VORN_REMEMBER_ISO is remembered" [ "$(cat "$pkg/data/iso.cfg")" = "$disc" ]
  rm -f "$pkg/data/iso.cfg"
  plain_run VORN_DISCSEARCH_ONLY="$pkg/disc" -- --rebuild
  check "a diagnostic run plays" [ "$code" -eq 0 ]
  check "a diagnostic run remembers nothing" [ ! -e "$pkg/data/iso.cfg" ]
fi

# A second launcher while another holds the game cache's build lock: the waiting line once, then
# the build that the other one finished.
hold() { # lock-file: starts a holder and waits until it holds the lock
  rm -f "$work/stop" "$work/held"
  "${emulator[@]}" "$lock_holder" exclusive "$(native_path "$1")" "$(native_path "$work/stop")" >"$work/held" \
    2>/dev/null &
  holder=$!
  for _ in $(seq 1200); do grep -q locked "$work/held" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
pkg="$work/first"
run "$pkg" "$work/out" "$work/err" -- --prepare
check "the game is ready again" [ "$code" -eq 0 ]
check "another launcher holds the build lock" hold "$(cache_of "$pkg")/build.lock"
waiting="Another window of VORN-Cairn2 is preparing the game. Waiting for it to finish..."
# The holder lets go once the launcher says it waits (or after a minute), however long the
# launcher takes to get there on a loaded machine.
rm -f "$work/out"
(for _ in $(seq 600); do grep -qxF "$waiting" "$work/out" 2>/dev/null && break; sleep 0.1; done
  touch "$work/stop") &
release=$!
run "$pkg" "$work/out" "$work/err" -- --prepare
wait "$release" "$holder" 2>/dev/null
check "the waiting launcher exits 0" [ "$code" -eq 0 ]
check "the waiting line is printed once" [ "$(grep -cxF "$waiting" "$work/out")" -eq 1 ]
check "the waiting launcher takes the ready build" bash -c "! grep -q '^ready in' '$work/out'"
check "the waiting launcher prints the ready line" grep -q '^ready: ' "$work/out"

# The sample disc as a cue sheet's track file, in a package of its own: prepared as the ISO is.
pkg="$work/cue"
make_package "$pkg"
printf 'FILE "sample.iso" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n' >"$work/sample.cue"
run "$pkg" "$work/out" "$work/err" -- --iso "$work/sample.cue"
check "a cue sheet's dump plays" [ "$code" -eq 0 ]
check "a cue sheet's dump is prepared" grep -q '^ready in' "$work/out"

# A data folder deep in a OneDrive folder, its path longer than MAX_PATH: the game cache goes to
# the local application data, and the game starts in the data folder all the same. Wine sets
# LOCALAPPDATA itself, in its prefix; the ready line shows where, for the clean-up.
pkg="$work/long-data"
make_package "$pkg"
deep="$work/OneDrive"
while [ ${#deep} -le 300 ]; do deep="$deep/$(printf 'd%.0s' {1..40})"; done
deep="$deep/data"
run "$pkg" "$work/out" "$work/err" OneDrive="$(native_path "$work/OneDrive")" LOCALAPPDATA="$work/local" -- \
  --prepare --data-dir "$deep"
ready_exe=$(sed -n 's/^ready: //p' "$work/out" | tr -d '\r')
if [ ${#emulator[@]} -gt 0 ] && [ -n "$ready_exe" ]; then
  long_cache=$("${emulator[@]}" winepath -u "$ready_exe" 2>/dev/null | sed -n 's|\(.*/game-cache-[0-9a-f]*\)/.*|\1|p')
  [ -n "$long_cache" ] && trap 'touch "$work/stop"; [ -n "$holder" ] && wait "$holder" 2>/dev/null; umount "$small" 2>/dev/null; rm -rf "$work" "$long_cache"' EXIT
fi
check "a data folder beyond MAX_PATH is prepared for" [ "$code" -eq 0 ]
check "a build is ready for the deep data folder" [ -n "$ready_exe" ]
check "its game cache is not in the data folder" [ ! -e "$deep/game-cache" ]
run "$pkg" "$work/out" "$work/err" OneDrive="$(native_path "$work/OneDrive")" LOCALAPPDATA="$work/local" -- \
  --data-dir "$deep" --sample-exit 7
check "the game starts in a data folder beyond MAX_PATH" [ "$code" -eq 7 ]
# (winepath cuts a path at MAX_PATH: only the work folder's part is its.)
deep_native="$deep"
[ ${#emulator[@]} -gt 0 ] && deep_native="$(native_path "$work")$(echo "${deep#"$work"}" | tr / '\\')"
check "the game got that data folder" game_said "data folder: $deep_native"

finish_checks
