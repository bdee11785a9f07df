#!/usr/bin/env bash
# A package update over a prepared game, in a real terminal (a tmux session of our own): the new
# version is prepared in update mode; when a newer one cannot be prepared, the launcher offers the
# previous version, and choosing it plays that. Natively only: the terminal is the POSIX
# presentation of the windows.
# Usage: update_test.sh package-folder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
assembled=$1
emulator=()
source "$here/../support/script_checks.sh"
work=$(mktemp -d)
socket="vorn-e2e-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
command -v tmux >/dev/null || { echo "update_test: tmux is missing (scripts/setup.sh installs it)" >&2; exit 1; }

pkg="$work/VORN-Cairn2"
cp -r "$assembled" "$pkg"
mkdir -p "$pkg/disc" "$work/home"
node "$here/../../tools/sample-disc.js" --iso "$pkg/disc/ornath-warden.iso" >/dev/null
truncate -s 500000768 "$pkg/disc/ornath-warden.iso"
recorded_key() { sed -n 's/.*"buildKey" *: *"\([^"]*\)".*/\1/p' "$pkg/data/game-cache/current.json"; }
contract_key() { sed -n 's/.*"buildKey" *: *"\([^"]*\)".*/\1/p' "$pkg/builder/contract.json"; }

# The first version, prepared without a terminal.
HOME="$work/home" VORN_HIDDENWINDOW= "$pkg/VORN-Cairn2" --prepare >/dev/null 2>&1 </dev/null
check "the first version is prepared" [ "$(recorded_key)" = "$(contract_key)" ]

# Runs the launcher as the foreground program of a terminal; its exit code goes to a file.
session=0
in_terminal() { # args...
  rm -f "$work/code"
  session=$((session + 1))
  tmux -L "$socket" -f /dev/null new-session -d -s "run$session" -x 120 -y 50 \
    "env -u VORN_HIDDENWINDOW HOME='$work/home' '$pkg/VORN-Cairn2' $*; echo \$? >'$work/code'; sleep 60"
}
screen() { tmux -L "$socket" capture-pane -p -S -200 -t "run$session" 2>/dev/null; }
wait_for_screen() { # pattern [seconds]
  for _ in $(seq $((${2:-20} * 10))); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_for_code() {
  for _ in $(seq 300); do [ -s "$work/code" ] && return 0; sleep 0.1; done
  return 1
}

# The second version: prepared in update mode, then played.
node "$here/reseal_contract.js" "$pkg" builder/tools/lib/protocol.js "version 2" || exit 1
in_terminal --sample-exit 0
wait_for_code
check "the update is prepared and played" [ "$(cat "$work/code")" = 0 ]
check "the window words an update" wait_for_screen "Preparing the update (only this time)" 1
check "the new build is recorded" [ "$(recorded_key)" = "$(contract_key)" ]

# A disc image the search cannot find, typed at the picker as a path relative to the folder the
# launcher was started from (its own current folder is the data folder by then).
mkdir -p "$work/start" "$work/nothing-here"
mv "$pkg/disc/ornath-warden.iso" "$work/start/mine.iso"
rm -f "$pkg/data/iso.cfg"
session=$((session + 1))
rm -f "$work/code"
tmux -L "$socket" -f /dev/null new-session -d -s "run$session" -x 120 -y 50 \
  "cd '$work/start' && env -u VORN_HIDDENWINDOW HOME='$work/home' VORN_DISCSEARCH_ONLY='$work/nothing-here' \
   '$pkg/VORN-Cairn2' --rebuild --sample-exit 4; echo \$? >'$work/code'; sleep 60"
check "the disc is not found" wait_for_screen "^Choose 1-3 \[1\]:" 20
tmux -L "$socket" send-keys -t "run$session" 2 Enter
check "the picker asks for a path" wait_for_screen "^Path:" 5
tmux -L "$socket" send-keys -t "run$session" mine.iso Enter
wait_for_code
check "a relative path is read from the start folder" [ "$(cat "$work/code" 2>/dev/null)" = 4 ]
mv "$work/start/mine.iso" "$pkg/disc/ornath-warden.iso"

# Files that are no disc image of this console, chosen at the picker: an EBOOT.PBP and a 7z archive
# (its signature by hand) named .iso. Each is told what it is; then Quit ends the start with 3.
{ printf '\0PBP\0\0\1\0'; head -c 4096 /dev/zero; } >"$work/start/EBOOT.PBP"
{ printf '7z\xbc\xaf\x27\x1c\x00\x04'; head -c 4096 /dev/zero; } >"$work/start/disc.iso"
session=$((session + 1))
rm -f "$work/code"
tmux -L "$socket" -f /dev/null new-session -d -s "run$session" -x 120 -y 50 \
  "cd '$work/start' && env -u VORN_HIDDENWINDOW HOME='$work/home' VORN_DISCSEARCH_ONLY='$work/nothing-here' \
   '$pkg/VORN-Cairn2' --rebuild; echo \$? >'$work/code'; sleep 60"
pick() { # file: Browse... on the not-found question, then the file at the picker
  wait_for_screen "^Choose 1-3 \[1\]: *$" 20 && tmux -L "$socket" send-keys -t "run$session" 2 Enter &&
    wait_for_screen "^Path: *$" 5 && tmux -L "$socket" send-keys -t "run$session" "$1" Enter
}
pick EBOOT.PBP
check "an EBOOT.PBP is not a PlayStation 2 disc image" wait_for_screen "^That file is not a PlayStation 2 disc image\.$" 10
check "its file is named" wait_for_screen "^File: $work/start/EBOOT.PBP$" 5
tmux -L "$socket" send-keys -t "run$session" Enter
pick disc.iso
check "a 7z named .iso is an archive to extract the image from" \
  wait_for_screen "^That file is a compressed archive, not a disc image\. Extract the disc image (\.iso, \.chd, \.\.\.)" 10
check "its file is named" wait_for_screen "^File: $work/start/disc.iso$" 5
tmux -L "$socket" send-keys -t "run$session" Enter
wait_for_screen "^Choose 1-3 \[1\]: *$" 20 && tmux -L "$socket" send-keys -t "run$session" 3 Enter
# (A build is there from before, so the launcher offers it; Quit there too.)
wait_for_screen "^Choose 1-2 \[1\]: *$" 20 && tmux -L "$socket" send-keys -t "run$session" 2 Enter
wait_for_code
check "Quit after them exits 3" [ "$(cat "$work/code" 2>/dev/null)" = 3 ]

# A third version that cannot be prepared (its game program arrived damaged): the launcher reports
# that, then offers the version it had, and choosing it plays that one.
node "$here/reseal_contract.js" "$pkg" builder/tools/lib/protocol.js "version 3" || exit 1
previous_key=$(recorded_key)
printf 'broken' >"$pkg/builder/game/vorn-sample-game"
in_terminal --sample-exit 5
check "the failure is reported" wait_for_screen "^Details: builder/game/vorn-sample-game: 6 bytes" 60
tmux -L "$socket" send-keys -t "run$session" Enter
check "the previous version is offered" wait_for_screen "The new version could not be prepared." 20
screen >"$work/offer.txt"
check "the offer has its two buttons" grep -qx '  1) Play the previous version' "$work/offer.txt"
check "the offer has its two buttons" grep -qx '  2) Quit' "$work/offer.txt"
tmux -L "$socket" send-keys -t "run$session" 1 Enter
wait_for_code
check "choosing it plays the previous version" [ "$(cat "$work/code")" = 5 ]
check "the previous build stays recorded" [ "$(recorded_key)" = "$previous_key" ]

finish_checks
