#!/usr/bin/env bash
# Runs the built launcher in temporary package folders as a player would: the package checks,
# the not-prepared notes, starting a ready game and its restart loop, the update recovery and
# hand-over, and the update locks. Checks exit codes and output byte for byte.
# Usage: package_as_player_test.sh [emulator] launcher fake-game lock-holder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=()
[ $# -eq 4 ] && { emulator=("$1"); shift; }
launcher=$1 fake_game=$2 lock_holder=$3
ext=""
[[ "$launcher" == *.exe ]] && ext=.exe
work=$(mktemp -d)
# A lock holder still running ends once the stop file appears; the clean-up waits for it.
holder=
trap 'touch "$work/stop"; [ -n "$holder" ] && wait "$holder" 2>/dev/null; rm -rf "$work"' EXIT
key=$(printf 'k%.0s' $(seq 64))
source "$here/../support/script_checks.sh"

# A package folder with the launcher and a contract; the folder name is not ASCII.
make_package() { # folder [contract text]
  rm -rf "$1"
  mkdir -p "$1/builder"
  cp "$launcher" "$1/VORN-Cairn2$ext"
  printf '%s' "${2-{\"buildId\":\"1.2.3-test\",\"buildKey\":\"$key\"\}}" >"$1/builder/contract.json"
}

# Puts the fake game in the package's game cache as the ready build.
make_ready() { # folder
  local build="$1/data/game-cache/builds/b1"
  mkdir -p "$build"
  cp "$fake_game" "$build/game$ext"
  printf '{"buildKey":"%s","exe":"builds/b1/game%s","exeBytes":%s}\n' "$key" "$ext" \
    "$(stat -c %s "$build/game$ext")" >"$1/data/game-cache/current.json"
}

code=0
run() { # launcher-path out err env... -- args...
  local exe=$1 out=$2 err=$3
  shift 3
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env VORN_HIDDENWINDOW= "${envs[@]}" "${emulator[@]}" "$exe" "$@" >"$out" 2>"$err" </dev/null
  code=$?
}

pkg="$work/paquet-$(printf '\xc3\xa9')"
exe="$pkg/VORN-Cairn2$ext"

# A contract whose build key is not 64 bytes, or no contract at all: the damaged-package message.
for length in 63 65; do
  make_package "$pkg" "{\"buildKey\":\"$(printf 'k%.0s' $(seq $length))\"}"
  run "$exe" "$work/out" "$work/err" --
  check "buildKey of $length bytes exits 6" [ "$code" -eq 6 ]
  check "buildKey of $length bytes message" cmp -s "$work/err" "$here/expected/incomplete_package.txt"
done
make_package "$pkg"
rm "$pkg/builder/contract.json"
run "$exe" "$work/out" "$work/err" --
check "missing contract exits 6" [ "$code" -eq 6 ]
check "missing contract message" cmp -s "$work/err" "$here/expected/incomplete_package.txt"

# Before preparation: --version prints the buildId, --help the help and then the note.
make_package "$pkg"
run "$exe" "$work/out" "$work/err" -- --version
check "version exits 0" [ "$code" -eq 0 ]
check "version line" [ "$(cat "$work/out")" = "VORN-Cairn2 1.2.3-test (the game is not prepared yet)" ]
make_package "$pkg" "{\"buildKey\":\"$key\"}"
run "$exe" "$work/out" "$work/err" -- --version
check "version line without buildId" [ "$(cat "$work/out")" = "VORN-Cairn2  (the game is not prepared yet)" ]
make_package "$pkg"
run "$exe" "$work/out" "$work/err" -- --rebuild --help
{ cat "$here/expected/help.txt"
  printf 'The game is not prepared yet: open VORN-Cairn2 (or run it with --prepare) to see the game options.\n'
} >"$work/help-expected"
check "help then the not-prepared note" cmp -s "$work/out" "$work/help-expected"
check "help exits 0" [ "$code" -eq 0 ]
check "help prints nothing else" [ ! -s "$work/err" ]

# A ready game: its exit code comes back, and it writes into the launcher's redirected output.
make_package "$pkg"
make_ready "$pkg"
for game_code in 0 1 7 255; do
  run "$exe" "$work/out" "$work/err" FAKE_GAME_EXIT=$game_code -- --fullscreen
  check "game exit code $game_code passed through" [ "$code" -eq "$game_code" ]
done
# (The fake game writes in text mode, which ends lines with CR LF on Windows.)
check "game output in the launcher's output file" [ "$(tr -d '\r' <"$work/out")" = "fake game output" ]
check "game errors in the launcher's error file" [ "$(tr -d '\r' <"$work/err")" = "fake game error" ]
# Wine hands a program whose standard error is closed a handle to a file of its own instead of
# none, so this case exists only natively.
if [ ${#emulator[@]} -eq 0 ]; then
  env VORN_HIDDENWINDOW= "$exe" >"$work/out" 2>&- </dev/null
  check "with standard error closed the game's errors go to the output" \
    [ "$(cat "$work/out")" = "$(printf 'fake game output\nfake game error')" ]
fi

# Exit code 75 restarts the launcher three times in a row at most.
rm -f "$work/record"
run "$exe" "$work/out" "$work/err" FAKE_GAME_EXIT=75 FAKE_GAME_RECORD="$(native_path "$work/record")" --
check "restart limit exits 75" [ "$code" -eq 75 ]
check "the game ran four times" [ "$(grep -c '^run$' "$work/record")" -eq 4 ]
check "restart counter 1 to 3" [ "$(grep '^VORN_LAUNCHER_RESTARTS=' "$work/record" | tr '\n' ' ')" = \
  "VORN_LAUNCHER_RESTARTS=<unset> VORN_LAUNCHER_RESTARTS=1 VORN_LAUNCHER_RESTARTS=2 VORN_LAUNCHER_RESTARTS=3 " ]
check "restart-limit line" [ "$(tr -d '\r' <"$work/err" | grep -v '^fake game error$')" = \
  "VORN-Cairn2: the game asked to restart 3 times in a row; not restarting again" ]
rm -f "$work/record"
run "$exe" "$work/out" "$work/err" FAKE_GAME_EXIT=75 VORN_LAUNCHER_RESTARTS=7 \
  FAKE_GAME_RECORD="$(native_path "$work/record")" --
check "a counter of 7 is not restarted" [ "$code" -eq 75 ]
check "a counter of 7: the game ran once" [ "$(grep -c '^run$' "$work/record")" -eq 1 ]
check "restart-limit line with 7" grep -qx "VORN-Cairn2: the game asked to restart 7 times in a row; not restarting again" "$work/err"

# An executable the system rejects is repaired by preparing again.
printf '%*s' "$(stat -c %s "$pkg/data/game-cache/builds/b1/game$ext")" "" >"$pkg/data/game-cache/builds/b1/game$ext"
chmod +x "$pkg/data/game-cache/builds/b1/game$ext"
run "$exe" "$work/out" "$work/err" --
check "repair note" [ "$(head -1 "$work/err")" = "VORN-Cairn2: repairing the invalid game executable." ]

# An interrupted swap is rolled back before anything else.
make_package "$pkg"
mkdir -p "$pkg/update/previous"
printf '1 foo\n0 bar\n' >"$pkg/update/swap.journal"
echo old >"$pkg/update/previous/foo"
echo new >"$pkg/foo"
echo new >"$pkg/bar"
run "$exe" "$work/out" "$work/err" -- --version
check "rolled back, then went on" [ "$code" -eq 0 ]
check "rolled back: foo is the old one" [ "$(cat "$pkg/foo")" = old ]
check "rolled back: bar is gone" [ ! -e "$pkg/bar" ]
check "rolled-back line" [ "$(cat "$work/err")" = "VORN-Cairn2: an interrupted update was rolled back" ]

# Rolling back a swap that replaced the launcher, started from the root: the running launcher
# cannot be deleted on Windows, so it is moved into update/, and the next start removes it.
make_package "$pkg"
mkdir -p "$pkg/update/previous"
{ cat "$launcher"; printf 'the old launcher'; } >"$work/old-launcher"
cp "$work/old-launcher" "$pkg/update/previous/VORN-Cairn2$ext"
chmod +x "$pkg/update/previous/VORN-Cairn2$ext"
printf '1 VORN-Cairn2%s\n' "$ext" >"$pkg/update/swap.journal"
run "$exe" "$work/out" "$work/err" -- --version
check "rolling back the running launcher exits 0" [ "$code" -eq 0 ]
check "rolling back the running launcher line" [ "$(cat "$work/err")" = "VORN-Cairn2: an interrupted update was rolled back" ]
check "the old launcher is back in the root" cmp -s "$exe" "$work/old-launcher"
if [ -n "$ext" ]; then
  check "the running launcher was moved aside" cmp -s "$pkg/update/VORN-Cairn2$ext.old-1" "$launcher"
else
  check "the old launcher was renamed over the running one" [ ! -e "$pkg/update/VORN-Cairn2.old-1" ]
fi
run "$exe" "$work/out" "$work/err" -- --version
check "the next start goes on" [ "$code" -eq 0 ]
check "the next start has nothing to recover" [ ! -s "$work/err" ]
check "the next start removes the moved launcher" [ ! -e "$pkg/update/VORN-Cairn2$ext.old-1" ]

# Natively, the same roll back killed at each of its renames in turn: the launcher in the root is
# replaced in one rename, so a launcher is always there to start, and the next start finishes.
if [ ${#emulator[@]} -eq 0 ]; then
  check "strace is installed (scripts/setup.sh installs it)" command -v strace
  killed=0
  for n in $(seq 20); do
    make_package "$pkg"
    mkdir -p "$pkg/update/previous"
    cp "$work/old-launcher" "$pkg/update/previous/VORN-Cairn2"
    chmod +x "$pkg/update/previous/VORN-Cairn2"
    echo old >"$pkg/update/previous/foo"
    echo new >"$pkg/foo"
    echo new >"$pkg/bar"
    printf '1 foo\n1 VORN-Cairn2\n0 bar\n' >"$pkg/update/swap.journal"
    env VORN_HIDDENWINDOW= strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
      -e inject=rename,renameat,renameat2:signal=SIGKILL:when="$n" "$exe" --version >/dev/null 2>&1 </dev/null
    [ $? -eq 137 ] || break
    killed=$n
    check "killed at rename $n: a launcher is in the root" [ -x "$exe" ]
    run "$exe" "$work/out" "$work/err" -- --version
    check "killed at rename $n: the next start rolls back" [ "$code" -eq 0 ]
    check "killed at rename $n: the rolled-back line" \
      [ "$(cat "$work/err")" = "VORN-Cairn2: an interrupted update was rolled back" ]
    check "killed at rename $n: the old launcher is back" cmp -s "$exe" "$work/old-launcher"
    check "killed at rename $n: foo is the old one" [ "$(cat "$pkg/foo")" = old ]
    check "killed at rename $n: bar is gone" [ ! -e "$pkg/bar" ]
    check "killed at rename $n: the journal is gone" [ ! -e "$pkg/update/swap.journal" ]
  done
  check "the roll back was killed at both of its renames" [ "$killed" -ge 2 ]
fi

# A damaged journal, or another launcher holding the lock, ends with 8 and changes nothing.
expected_update="VORN-Cairn2: Could not finish the update. Close any other running copy and try again. If this persists, follow the interrupted-update instructions in README.txt."
for journal in '1 data\n' '1 foo\r\n' '1 foo' '1 foo\n0 foo\n' "1 foo\n0 VORN-Cairn2$ext\n"; do
  make_package "$pkg"
  mkdir -p "$pkg/update"
  printf "$journal" >"$pkg/update/swap.journal"
  echo kept >"$pkg/foo"
  run "$exe" "$work/out" "$work/err" -- --version
  check "damaged journal exits 8" [ "$code" -eq 8 ]
  check "damaged journal keeps the entries" [ "$(cat "$pkg/foo")" = kept ]
  check "damaged journal keeps the launcher" [ -f "$exe" ]
  check "damaged journal message" [ "$(cat "$work/err")" = "$expected_update" ]
done

# The update folders, or the lock file, as links out of the package (under Wine, a Unix link to a
# folder is what Wine shows as a junction): refused with 8 before anything changes, in the package
# or where the link leads. The outside folder holds what each case would reach: a journal, an old
# version of foo, a launcher moved aside, a staged package.
tree_state() { # folder: every entry (links as links) with the bytes of every file
  (cd "$1" && find . -printf '%y %p %l\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
outside="$work/outside"
for link in update update/previous update/new update/new/VORN-Cairn2 update/swap.lock; do
  make_package "$pkg"
  rm -rf "$outside"
  mkdir -p "$outside/previous" "$outside/VORN-Cairn2" "$pkg/$(dirname "$link")"
  printf '1 foo\n' >"$outside/swap.journal"
  echo outside >"$outside/previous/foo"
  echo outside >"$outside/VORN-Cairn2$ext.old-1"
  echo outside >"$outside/VORN-Cairn2/VORN-Cairn2$ext"
  echo outside >"$outside/VORN-Cairn2$ext"
  echo outside >"$outside/foo"
  echo new >"$pkg/foo"
  started=$exe
  case $link in
    update/new*) # a swap that left the new launcher in update/new, started from update/previous
      mkdir -p "$pkg/update/previous"
      started="$pkg/update/previous/VORN-Cairn2$ext"
      mv "$exe" "$started"
      printf '1 VORN-Cairn2%s\n' "$ext" >"$pkg/update/swap.journal"
      : >"$pkg/update/swap.done" ;;
    update/*) printf '1 foo\n' >"$pkg/update/swap.journal" ;;
  esac
  if [ "$link" = update/swap.lock ]; then
    ln -s "$outside/created.lock" "$pkg/$link"  # dangling
  else
    ln -s "$outside" "$pkg/$link"
  fi
  outside_before=$(tree_state "$outside")
  package_before=$(tree_state "$pkg")
  run "$started" "$work/out" "$work/err" -- --version
  check "a link at $link exits 8" [ "$code" -eq 8 ]
  check "a link at $link: the update message" [ "$(cat "$work/err")" = "$expected_update" ]
  check "a link at $link changes nothing where it leads" [ "$(tree_state "$outside")" = "$outside_before" ]
  check "a link at $link changes nothing in the package" [ "$(tree_state "$pkg")" = "$package_before" ]
done

# A roll back deletes links inside the trees it deletes, and links that are root entries, as links:
# what they lead to stays. Wine cannot delete a Unix link itself (it would delete where the link
# leads), so there the roll back stops with 8 instead.
make_package "$pkg"
rm -rf "$outside"
mkdir -p "$outside/empty" "$outside/full" "$pkg/foo/deeper" "$pkg/update"
echo outside >"$outside/file"
echo outside >"$outside/full/file"
ln -s "$outside/file" "$pkg/foo/file-link"
ln -s "$outside/empty" "$pkg/foo/deeper/empty-link"
ln -s "$outside/full" "$pkg/foo/full-link"
ln -s "$outside/file" "$pkg/bar"
printf '0 bar\n0 foo\n' >"$pkg/update/swap.journal"
outside_before=$(tree_state "$outside")
run "$exe" "$work/out" "$work/err" -- --version
check "links in the deleted trees: nothing changes where they lead" [ "$(tree_state "$outside")" = "$outside_before" ]
if [ ${#emulator[@]} -eq 0 ]; then
  check "links in the deleted trees: the roll back ends well" [ "$code" -eq 0 ]
  check "links in the deleted trees: foo is deleted" [ ! -e "$pkg/foo" ]
  check "links in the deleted trees: the link bar is deleted as a link" [ ! -L "$pkg/bar" ]
else
  check "links in the deleted trees stop the roll back under Wine" [ "$code" -eq 8 ]
  check "links in the deleted trees: the journal stays under Wine" [ -e "$pkg/update/swap.journal" ]
fi

# Markers and old versions that are links are deleted or moved as links, and what they lead to
# stays; under Wine, which cannot act on a Unix link itself, the recovery stops with 8 instead.
for planted in marker previous; do
  make_package "$pkg"
  rm -rf "$outside"
  mkdir -p "$outside/folder" "$pkg/update/previous"
  echo outside >"$outside/file"
  echo outside >"$outside/folder/file"
  echo new >"$pkg/foo"
  printf '1 foo\n' >"$pkg/update/swap.journal"
  if [ $planted = marker ]; then
    ln -s "$outside/file" "$pkg/update/swap.done"
  else
    ln -s "$outside/folder" "$pkg/update/previous/foo"
  fi
  outside_before=$(tree_state "$outside")
  run "$exe" "$work/out" "$work/err" -- --version
  check "a linked $planted: nothing changes where it leads" [ "$(tree_state "$outside")" = "$outside_before" ]
  if [ ${#emulator[@]} -eq 0 ]; then
    check "a linked $planted is dealt with as a link" [ "$code" -eq 0 ]
    check "a linked $planted: the journal is gone" [ ! -e "$pkg/update/swap.journal" ]
    check "a linked $planted: no done link is left" [ ! -L "$pkg/update/swap.done" ]
    check "a linked $planted: no link is left in previous" [ ! -L "$pkg/update/previous/foo" ]
  else
    check "a linked $planted stops the recovery under Wine" [ "$code" -eq 8 ]
  fi
done

hold() { # mode lock-file: starts a holder and waits until it holds the lock
  rm -f "$work/stop" "$work/held"
  "${emulator[@]}" "$lock_holder" "$1" "$(native_path "$2")" "$(native_path "$work/stop")" >"$work/held" 2>/dev/null &
  holder=$!
  for _ in $(seq 1200); do grep -q locked "$work/held" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
release() { touch "$work/stop"; wait "$holder" 2>/dev/null; }

# (An ASCII folder here: Wine does not pass other letters in a helper's arguments faithfully.)
locks="$work/pkg-locks"
make_package "$locks"
mkdir -p "$locks/update"
printf '0 bar\n' >"$locks/update/swap.journal"
echo new >"$locks/bar"
check "another launcher holds the shared lock" hold shared "$locks/update/swap.lock"
run "$locks/VORN-Cairn2$ext" "$work/out" "$work/err" -- --version
release
check "recovery under a shared lock exits 8" [ "$code" -eq 8 ]
check "recovery under a shared lock changes nothing" [ -e "$locks/bar" ]
check "recovery under a shared lock message" [ "$(cat "$work/err")" = "$expected_update" ]

# Twenty launchers started while another one recovers wait for it, and then go on. The recovery
# ends once every launcher waits for it, as each one's log says; on a machine too loaded to start
# them all soon, once the first has waited 300 ms: the rest of its patience (2 s) is left for the
# holder to end and for the launcher that takes the lock to roll back, which on a loaded machine
# took more than the second that was left before.
make_package "$locks"
mkdir -p "$locks/update"
printf '0 bar\n' >"$locks/update/swap.journal"
echo new >"$locks/bar"
check "a recovering launcher holds the exclusive lock" hold exclusive "$locks/update/swap.lock"
starts=()
for i in $(seq 20); do
  env VORN_HIDDENWINDOW= VORN_LAUNCHER_LOG=1 "${emulator[@]}" "$locks/VORN-Cairn2$ext" --version >/dev/null \
    2>"$work/err-$i" </dev/null &
  starts+=($!)
done
waiting=0
first_waiting_ms=
for _ in $(seq 2400); do
  waiting=$(grep -l '^\[launcher\] update recovery waits for the update lock' "$work"/err-* | wc -l)
  [ "$waiting" -eq 20 ] && break
  now_ms=$(($(date +%s%N) / 1000000))
  [ "$waiting" -gt 0 ] && [ -z "$first_waiting_ms" ] && first_waiting_ms=$now_ms
  [ -n "$first_waiting_ms" ] && [ $((now_ms - first_waiting_ms)) -ge 300 ] && break
  sleep 0.05
done
release
exit_8=0
for start in "${starts[@]}"; do wait "$start" || exit_8=$((exit_8 + 1)); done
check "launchers waited for the recovery ($waiting of 20)" [ "$waiting" -gt 0 ]
check "no launcher started during a recovery exits 8" [ "$exit_8" -eq 0 ]
check "one of them rolled back, the others found nothing to do" \
  [ "$(cat "$work"/err-* | tr -d '\r' | grep -v '^\[')" = "VORN-Cairn2: an interrupted update was rolled back" ]
check "the roll back was done" [ ! -e "$locks/bar" ]

make_package "$locks"
mkdir -p "$locks/update"
check "a swap holds the exclusive lock" hold exclusive "$locks/update/swap.lock"
run "$locks/VORN-Cairn2$ext" "$work/out" "$work/err" -- --version
release
check "read lock during a swap exits 8" [ "$code" -eq 8 ]
check "read lock message" [ "$(cat "$work/err")" = "VORN-Cairn2: Could not read the package while checking for an update. Close any other running copy and try again. If this persists, follow the interrupted-update instructions in README.txt." ]

# A launcher in update/previous hands over to the root's, with the same arguments.
make_package "$pkg"
mkdir -p "$pkg/update/previous"
cp "$launcher" "$pkg/update/previous/VORN-Cairn2$ext"
run "$pkg/update/previous/VORN-Cairn2$ext" "$work/out" "$work/err" -- --version
check "hand-over from previous exits with the copy's code" [ "$code" -eq 0 ]
check "hand-over line" [ "$(cat "$work/err")" = "VORN-Cairn2: starting $(native_path "$exe")" ]
check "the root's launcher answered" [ "$(cat "$work/out")" = "VORN-Cairn2 1.2.3-test (the game is not prepared yet)" ]
rm "$exe"
run "$pkg/update/previous/VORN-Cairn2$ext" "$work/out" "$work/err" -- --version
check "hand-over to a missing launcher exits 8" [ "$code" -eq 8 ]
check "hand-over to a missing launcher is silent" [ ! -s "$work/err" ]

# A finished swap whose new launcher still waits in update/new is completed, then handed over to.
make_package "$pkg"
mkdir -p "$pkg/update/previous" "$pkg/update/new/VORN-Cairn2"
mv "$exe" "$pkg/update/previous/VORN-Cairn2$ext"
cp "$launcher" "$pkg/update/new/VORN-Cairn2/VORN-Cairn2$ext"
printf '1 VORN-Cairn2%s\n' "$ext" >"$pkg/update/swap.journal"
: >"$pkg/update/swap.done"
run "$pkg/update/previous/VORN-Cairn2$ext" "$work/out" "$work/err" -- --version
check "completed swap hands over" [ "$code" -eq 0 ]
check "completed swap: the launcher is in the root" [ -f "$exe" ]
check "completed swap: the done marker is gone" [ ! -e "$pkg/update/swap.done" ]
check "completed and starting lines" [ "$(cat "$work/err")" = "$(printf 'VORN-Cairn2: an interrupted update was completed\nVORN-Cairn2: starting %s' "$(native_path "$exe")")" ]

finish_checks
