#!/usr/bin/env bash
# Runs the terminal presentation in a real terminal (detached tmux sessions of our own) and
# answers it as a player would: the progress block must redraw in place below the lines written
# meanwhile, Ctrl+C must set cancel_requested while the work runs and only dismiss a prompt it
# answers, an answer must pick its button, Enter alone button 1, and the end of input must give
# the default. Then the launcher itself, with nothing to find: a Ctrl+C at the path prompt and at
# the wrong-disc notice cancels nothing after it, and the ready line ends the screen, below
# everything the progress block showed.
# Usage: terminal_test.sh <ui_driver> <package folder>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=$1
package=$2
work=$(mktemp -d)
emulator=()
source "$here/../support/script_checks.sh"
socket="vorn-ui-$$"

cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # pattern [count] [seconds]: until the driver's report has count lines matching
  local deadline=$((SECONDS + ${3:-30}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(grep -c -- "$1" "$work/report")" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  echo "terminal_test: no '$1' in time; the report has:" >&2
  cat "$work/report" >&2
  return 1
}

screen() { # session
  tmux -L "$socket" capture-pane -p -S -300 -t "$1"
}
keys() { # session keys...
  tmux -L "$socket" send-keys -t "$@"
}
wait_screen() { # session pattern [count] [seconds]: until the screen has count lines matching
  local deadline=$((SECONDS + ${4:-30}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(screen "$1" | grep -c -- "$2")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  echo "terminal_test: no '$2' (${3:-1} times) on the screen of $1 in time; it shows:" >&2
  screen "$1" >&2
  return 1
}
# Until the program a session runs (the child of its shell) waits in a read of standard input:
# a Ctrl+C typed before that would reach the work, not the prompt.
wait_reading() { # session
  local shell pid call fd _
  shell=$(tmux -L "$socket" display -p -t "$1" '#{pane_pid}')
  for _ in $(seq 300); do
    pid=$(pgrep -P "$shell" | head -1)
    if [ -n "$pid" ] && read -r call fd _ <"/proc/$pid/syscall" 2>/dev/null && [ "$call $fd" = "0 0x0" ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "terminal_test: the program of $1 never waited for input" >&2
  return 1
}

command -v tmux >/dev/null || { echo "terminal_test: tmux is missing (scripts/setup.sh installs it)" >&2; exit 1; }
# A block erased from the top of the screen is gone, not scrolled into the history that the
# checks read.
printf 'set -wg scroll-on-clear off\n' >"$work/tmux.conf"
: >"$work/report"
# The driver's standard input and standard error are the session's terminal, and it is the
# terminal's foreground process, so that Ctrl+C reaches it. It stays a moment after it ends so
# that its last screen can be read; ending the tmux server ends it in any case.
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s ui -x 80 -y 40 "'$driver' terminal '$work/report'; sleep 30"

prompts=0 # the question prompts the driver has shown so far
next_prompt() { # until the driver's next question is on the screen
  prompts=$((prompts + 1))
  wait_screen ui '^Choose 1-3 \[1\]:' "$prompts"
}

if check "progress block drawn" wait_for '^drawn$'; then
  screen ui >"$work/progress.txt"
  # Four refreshes with different fractions leave one block, showing the last of them.
  check "one heading after four redraws" [ "$(grep -c 'Preparing the game (first time only)' "$work/progress.txt")" -eq 1 ]
  check "the last fraction is shown" grep -q '\] 100%$' "$work/progress.txt"
  check "the earlier fractions are gone" bash -c "! grep -q ' 25%\| 45%' '$work/progress.txt'"
  check "the last step is shown" grep -q '^Step at 1.000000$' "$work/progress.txt"
  check "the Cancel hint is shown" grep -q '^Ctrl+C: Cancel$' "$work/progress.txt"
  # Lines written between two draws stay, in their order, above the one block.
  check "lines written meanwhile stay above the block" diff <(grep -n -e '^\[main\] disc found' -e '^A line on' \
    -e '^Preparing the game' "$work/progress.txt" | cut -d: -f2-) - <<'EXPECTED'
[main] disc found: /games/disc.iso
A line on standard output
Preparing the game (first time only)
EXPECTED

  keys ui C-c
  check "Ctrl+C sets cancel_requested" wait_for '^cancel_requested 1$'

  # A question while the block is shown, dismissed with Ctrl+C: the prompt's answer only.
  wait_for '^asking interrupted$' && next_prompt && wait_reading ui
  keys ui C-c
  check "Ctrl+C at a prompt gives the default" wait_for '^answer interrupted 2$'
  wait_for '^after the answer'
  if check "Ctrl+C at a prompt cancels nothing after it" grep -qx 'after the answer cancel_requested 0' "$work/report"; then
    keys ui C-c
    check "Ctrl+C while the work goes on after it still cancels" wait_for '^cancel_requested 1$' 2
  fi
  wait_for '^closed$'

  wait_for '^asking answer$' && next_prompt
  keys ui 2 Enter
  check "an answer picks its button" wait_for '^answer answer 1$'
  screen ui >"$work/question.txt"
  check "the buttons are numbered" grep -q '^  2) Browse\.\.\.$' "$work/question.txt"
  check "the prompt marks button 1" grep -q '^Choose 1-3 \[1\]: 2$' "$work/question.txt"

  wait_for '^asking enter$' && next_prompt
  keys ui Enter
  check "Enter alone presses button 1" wait_for '^answer enter 0$'

  wait_for '^asking end-of-input$' && next_prompt
  keys ui C-d
  check "end of input gives the default" wait_for '^answer end-of-input 2$'
  check "driver finishes" wait_for '^done$'
fi

# Without a terminal every question gets its default at once, and its text is written to standard
# error: report_error's message once, not again as its dialog's text.
"$driver" defaults "$work/defaults.report" </dev/null >/dev/null 2>"$work/defaults.err"
check "no terminal: every default" diff <(grep -v '^elapsed_ms' "$work/defaults.report") - <<'EXPECTED'
window 0
error 0
previous 1
not-found 2
browse []
EXPECTED
check "no terminal: each text written once" diff "$work/defaults.err" - <<'EXPECTED'
VORN-Cairn2: An error
VORN-Cairn2: The new version could not be prepared.
VORN-Cairn2: Disc image not found.
VORN-Cairn2: The disc image could not be read.
EXPECTED

# With standard error on a terminal but standard input not, nothing can be answered either: the
# texts are shown there all the same.
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s unanswerable -x 80 -y 40 \
  "'$driver' defaults '$work/unanswerable.report' </dev/null; echo ended >>'$work/unanswerable.report'; sleep 30"
for _ in $(seq 100); do grep -q '^ended$' "$work/unanswerable.report" 2>/dev/null && break; sleep 0.1; done
check "no input: the texts are on the terminal" \
  bash -c "tmux -L '$socket' capture-pane -p -t unanswerable | grep -qx 'VORN-Cairn2: Disc image not found.'"
check "no input: every default" grep -qx 'not-found 2' "$work/unanswerable.report"

# --- The launcher on a terminal where the search finds nothing: its own disc folder is empty and
# the search looks only in $work/searched, where the disc is copied while the question waits.
pkg="$work/VORN-Cairn2"
cp -r "$package" "$pkg"
mkdir -p "$work/home" "$work/searched" "$work/start"
node "$here/../../tools/sample-disc.js" --iso "$work/sample.iso" >/dev/null || exit 1
truncate -s 500000768 "$work/sample.iso" # (sparse) the smallest size the search considers
printf 'not a disc image\n' >"$work/start/other.iso"
run=0
launch() { # launcher arguments...: started from $work/start in a session of its own
  run=$((run + 1))
  rm -f "$work/code"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s "run$run" -x 100 -y 60 \
    "cd '$work/start' && env -u VORN_HIDDENWINDOW HOME='$work/home' VORN_DISCSEARCH_ONLY='$work/searched' \
     '$pkg/VORN-Cairn2' $*; echo \$? >'$work/code'; sleep 60"
}
exit_code() { # the launcher's, once it has ended
  for _ in $(seq 1200); do
    [ -s "$work/code" ] && { cat "$work/code"; return; }
    sleep 0.1
  done
  echo "still running"
}
put_disc_and_search_again() { # session
  cp --sparse=always "$work/sample.iso" "$work/searched/ornath-warden.iso"
  keys "$1" 1 Enter
}

# Browse..., then Ctrl+C at the path prompt: the question comes back, and Search again then finds
# the disc, prepares the game and plays it.
launch --sample-exit 3
check "nothing found: the question is asked" wait_screen run1 '^Choose 1-3 \[1\]:' 1 120
keys run1 2 Enter
check "Browse... asks for a path" wait_screen run1 '^Path:'
wait_reading run1
keys run1 C-c
check "Ctrl+C at the path prompt brings the question back" wait_screen run1 '^Choose 1-3 \[1\]:' 2
put_disc_and_search_again run1
code=$(exit_code)
screen run1 >"$work/run1.txt"
check "after a Ctrl+C at the path prompt the game is prepared and played (exit $code)" [ "$code" = 3 ]
check "after a Ctrl+C at the path prompt nothing is cancelled" bash -c "! grep -qx cancelled '$work/run1.txt'"
# The progress block goes when the preparation ends: the ready line comes after all it showed, and
# no Cancel hint stays on the screen while the game runs.
check "the ready line is shown" grep -q '^ready in [0-9.]* s$' "$work/run1.txt"
check "nothing of the progress block after the ready line" \
  bash -c "! sed -n '/^ready in /,\$p' '$work/run1.txt' | grep -q -e '^Ctrl+C: Cancel$' -e '^Preparing the game' -e '^\['"

# Browse..., a file that is no disc image, then Ctrl+C at the notice that says so: the question
# comes back, and Search again then prepares the game and plays it.
rm -f "$pkg/data/iso.cfg" "$work/searched/ornath-warden.iso"
launch --rebuild --sample-exit 4
check "nothing found again: the question is asked" wait_screen run2 '^Choose 1-3 \[1\]:' 1 120
keys run2 2 Enter
wait_screen run2 '^Path:' && keys run2 other.iso Enter
check "a file that is no disc image gets the notice" wait_screen run2 '^Choose 1-1 \[1\]:'
wait_reading run2
keys run2 C-c
check "Ctrl+C at the notice brings the question back" wait_screen run2 '^Choose 1-3 \[1\]:' 2
put_disc_and_search_again run2
code=$(exit_code)
check "after a Ctrl+C at the notice the game is prepared and played (exit $code)" [ "$code" = 4 ]

finish_checks
