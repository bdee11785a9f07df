#!/usr/bin/env bash
# Shows the launcher's progress window and dialogs under Wine on a private Xvfb display and
# answers them as a player would, with keys and clicks from xdotool; screenshots go to
# <artifacts> as PNG. Every wait is bounded, and the display, Wine's desktop and the driver are
# ended on every path.
# Usage: gui_test.sh <wine-run.sh> <ui_driver.exe> <artifacts-dir>
set -uo pipefail
wine_run=$1
driver=$2
artifacts=$3
work=$(mktemp -d)
emulator=("$wine_run")
source "$(dirname "$0")/../support/script_checks.sh"
source "$(dirname "$0")/../../scripts/x-windows.sh"
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png # a screenshot that is not taken must not be read from an earlier run
xvfb_pid=
driver_pid=

cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null || { echo "gui_test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

start_display "$work" || { echo "gui_test: Xvfb did not start" >&2; exit 1; }

# no window manager). It reports to a file; Z: is Wine's drive for the Unix root. Its Linux home
# (Wine's WINEHOMEDIR) is one of the test's own, where the file picker opens.
home=$work/home
mkdir -p "$home/Downloads"
: >"$home/Downloads/disc.iso"
start_driver() { # mode report [commands]
  local args=("$1" "Z:$2")
  [ $# -ge 3 ] && args+=("Z:$3")
  : >"$2"
  HOME="$home" timeout 90 "$wine_run" explorer /desktop="vorn-ui-test-$$",1280x800 "$driver" "${args[@]}" \
    >"$work/driver.out" 2>&1 </dev/null &
  driver_pid=$!
}

stop_driver() {
  local waited=0
  while kill -0 "$driver_pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill "$driver_pid" 2>/dev/null
  wait "$driver_pid" 2>/dev/null
  driver_pid=
}

# Waits up to $3 seconds (default 10) for a line matching the pattern; gives up at once when the
# driver has ended without writing it.
wait_for() { # report pattern [seconds]
  local limit=$((${3:-10} * 10))
  for _ in $(seq "$limit"); do
    grep -q -- "$2" "$1" && return 0
    if [ -n "$driver_pid" ] && ! kill -0 "$driver_pid" 2>/dev/null; then
      grep -q -- "$2" "$1" && return 0
      break
    fi
    sleep 0.1
  done
  echo "gui_test: no '$2' in time; the report has:" >&2
  cat "$1" >&2
  return 1
}

field() { grep -- "^$2 " "$1" | head -1 | cut -d' ' -f"$3"; }

shot() { import -window root "$artifacts/$1.png"; }

# Until the driver has run a whole pass after everything sent to it so far.
syncs=0
sync_driver() {
  syncs=$((syncs + 1))
  echo sync >>"$commands"
  wait_for "$report" "^synced $syncs\$"
}

# Takes the screen into the PNG file until the bar at that place has painted (its border, ground
# and block are more than two colours) and, when a previous image of the bar is given, looks
# different from it; the bar alone goes to bar-png. Status 1 when that does not come in 20 s.
shot_bar() { # png bar-png "x y width height" [previous-bar-png]
  local deadline=$((SECONDS + 20)) x y w h
  read -r x y w h <<<"$3"
  while [ $SECONDS -lt $deadline ]; do
    if import -window root "$1" && convert "$1" -crop "${w}x${h}+${x}+${y}" +repage "$2" &&
      [ "$(convert "$2" -format %k info:)" -gt 2 ] &&
      { [ -z "${4:-}" ] || [ "$(compare -metric AE "$4" "$2" null: 2>&1)" != 0 ]; }; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Until the window stands at that rectangle (x y width height).
wait_rect() { # window-id rect
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(window_rect "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  echo "gui_test: window $1 is at $(window_rect "$1"), not $2" >&2
  return 1
}

# The bar's fill: the part of its middle row that has the colour of its leftmost pixel.
bar_fill() { # png x y width height
  local row=$(($3 + $5 / 2))
  convert "$1" -crop "$(($4 - 4))x1+$(($2 + 2))+$row" txt:- |
    awk 'NR == 2 { first = $3 } NR > 1 { total++; if ($3 == first) same++ } END { printf "%.3f", same / total }'
}

# The bounding box (width height x y) of what is not the desktop's colour.
bounds() { convert "$1" -trim -format '%w %h %X %Y' info: | tr -d '+'; }

# Centred on the 1280 x 800 desktop, to 3 pixels: Wine's file dialog grows by a few pixels of
# its own after it has been placed.
centred() { # width height x y
  local dx=$(($3 - (1280 - $1) / 2)) dy=$(($4 - (800 - $2) / 2))
  [ "${dx#-}" -le 3 ] && [ "${dy#-}" -le 3 ]
}

# The windows of the launcher the test has met: a dialog shown is the one of them not yet seen.
seen=
dialog=
dialog_name=

# Until the driver asks question <name> and its dialog, a new window of the launcher, has the focus
# and is drawn; the screen then goes to the PNG file, and `dialog` is that window. (A dialog is
# drawn before it is activated, with the caption of an inactive window.)
show_dialog() { # report name png
  local found
  wait_for "$1" "^asking $2\$" 20 || return 1
  found=$(wait_window '^VORN-Cairn2' 20 "$seen") || { echo "gui_test: no window for $2" >&2; return 1; }
  seen="$seen $found"
  dialog=$found dialog_name=$2
  take_focus "$dialog" || return 1
  shot_when_drawn "$3" "$dialog" || { echo "gui_test: the window for $2 was never drawn" >&2; return 1; }
}

# Answers question <name> with the action once its dialog is drawn and has the focus.
answer_with() { # report name expected action...
  local report=$1 name=$2 expected=$3
  shift 3
  if [ "$dialog_name" != "$name" ]; then
    show_dialog "$report" "$name" "$work/dialog.png" || { check "$name answers $expected" false; return 1; }
  fi
  wait_focus "$dialog"
  "$@"
  wait_for "$report" "^answer $name " 20 || shot "$name-unanswered"
  check "$name answers $expected" [ "$(field "$report" "answer $name" 3)" = "$expected" ]
}

key() { xdotool mousemove 640 50 key "$1"; }
# A file name typed into the picker in place of whatever its field holds, then Enter.
enter_name() { xdotool mousemove 640 50 key ctrl+a type --delay 20 "$1" && xdotool key Return; }
click() { xdotool mousemove "$1" "$2" click 1; }

# --- The progress window -------------------------------------------------------------------
report=$work/progress.report
commands=$work/progress.commands
: >"$commands"
start_driver progress "$report" "$commands"
if wait_for "$report" '^texts ' 40; then
  read -r wx wy ww wh <<<"$(field "$report" window 2-5)"
  read -r ax ay aw ah <<<"$(field "$report" work 2-5)"
  check "progress window centred horizontally" [ "$wx" -eq $((ax + (aw - ww) / 2)) ]
  check "progress window centred vertically" [ "$wy" -eq $((ay + (ah - wh) / 2)) ]
  read -r fw fh <<<"$(field "$report" frame 2-3)"
  # 1280 x 800 at 96 dpi is scale 1, and every text fits its row: the nominal client area.
  check "client area 600 x 250 ($((ww - fw)) x $((wh - fh)))" [ $((ww - fw)) -eq 600 -a $((wh - fh)) -eq 250 ]
  check "progress window texts" grep -qx 'texts Preparing the game (first time only) | Starting...' "$report"
  read -r bx by bw bh <<<"$(field "$report" bar 2-5)"
  progress=$(wait_window '^VORN-Cairn2$')
  seen=$progress
  # A marquee moves: the bar's pixels, once it has painted, differ between two moments.
  check "progress bar painted" shot_bar "$artifacts/progress-marquee.png" "$work/bar-1.png" "$bx $by $bw $bh"
  shot_bar "$work/marquee-later.png" "$work/bar-2.png" "$bx $by $bw $bh" "$work/bar-1.png"
  moved=$(compare -metric AE "$work/bar-1.png" "$work/bar-2.png" null: 2>&1)
  check "bar runs as a marquee ($moved pixels moved)" [ "${moved%%.*}" -gt 0 ]

  wait_focus "$progress"
  key Escape
  check "Esc sets cancel_requested and leaves the window open" wait_for "$report" '^cancel 1 open$'
  click $(field "$report" cancel 2-3)
  check "Cancel sets cancel_requested and leaves the window open" wait_for "$report" '^cancel 2 open$'
  click $(field "$report" close 2-3)
  check "the close box sets cancel_requested and leaves the window open" wait_for "$report" '^cancel 3 open$'
  # Dialog keys: Tab gives the Cancel button the focus, and Enter presses the focused button.
  key Tab
  key Return
  check "Tab and Enter press Cancel" wait_for "$report" '^cancel 4 open$'

  echo "fraction 0.4567" >>"$commands"
  wait_for "$report" '^fraction '
  sync_driver
  check "progress window drawn with the fraction" shot_when_drawn "$artifacts/progress-fraction.png" "$progress"
  fill=$(bar_fill "$artifacts/progress-fraction.png" "$bx" "$by" "$bw" "$bh")
  check "bar shows 0.4567 (filled $fill)" awk -v f="$fill" 'BEGIN { exit !(f > 0.43 && f < 0.48) }'
  # A question while the window is open is owned by it: it shows over the window, and the
  # window's Cancel button cannot be used until it is answered.
  echo ask >>"$commands"
  if check "question over the window asked" wait_for "$report" '^asking over-window$'; then
    check "question over the window drawn" show_dialog "$report" over-window "$artifacts/dialog-over-progress.png"
    click $(field "$report" cancel 2-3)
    answer_with "$report" over-window 0 key Return
    sync_driver
    check "the window's Cancel is disabled under the question" bash -c "! grep -q '^cancel 5' '$report'"
  fi

  # A long paragraph grows the window downwards, inside the work area.
  echo long-intro >>"$commands"
  if check "long intro relaid out" wait_for "$report" '^grown '; then
    read -r gx gy gw gh <<<"$(field "$report" grown 2-5)"
    check "long intro grows the window (${wh} to ${gh})" [ "$gh" -gt "$wh" -a "$gw" -eq "$ww" ]
    check "grown window stays inside the work area" [ "$gy" -ge "$ay" -a $((gy + gh)) -le $((ay + ah)) ]
    check "grown window keeps its left edge" [ "$gx" -eq "$wx" ]
    wait_rect "$progress" "$gx $gy $gw $gh"
    check "grown window drawn" shot_when_drawn "$artifacts/progress-long-intro.png" "$progress"
    # The rows below the paragraph are painted where they moved to: the Cancel button shows.
    read -r kx ky kw kh <<<"$(field "$report" grown-cancel 2-5)"
    colours=$(convert "$artifacts/progress-long-intro.png" -crop "${kw}x${kh}+${kx}+${ky}" -format %k info:)
    check "moved Cancel button is painted ($colours colours)" [ "$colours" -gt 2 ]
  fi
  # Dragged by its caption partly off the screen, it snaps back inside the work area at the end.
  # (The driver reports where the window is once the drag is over.)
  read -r gx gy gw gh <<<"$(field "$report" grown 2-5)"
  xdotool mousemove $((gx + 100)) $((gy + 10)) mousedown 1
  xdotool mousemove $((gx + 400)) $((gy + 300))
  xdotool mousemove 1250 790
  xdotool mouseup 1
  check "dragged window snaps back into the corner" wait_for "$report" "^at $((ax + aw - gw)) $((ay + ah - gh)) $gw $gh\$"

  # Minimized from its system menu, the window takes a refresh without moving or coming back.
  wait_focus "$progress"
  key alt+space
  key n
  check "the system menu minimizes the window" wait_for "$report" '^minimized$'
  echo refresh >>"$commands"
  check "refresh leaves a minimized window where it is" wait_for "$report" '^refreshed minimized in place$'
  echo quit >>"$commands"
  check "window closes" wait_for "$report" '^closed$'
else
  check "progress window opens" false
fi
stop_driver

# --- The dialogs -----------------------------------------------------------------------------
report=$work/dialogs.report
start_driver dialogs "$report"
if wait_for "$report" '^details-buttons ' 40; then
  read -r ax ay bx by cx cy <<<"$(field "$report" details-buttons 2-7)"
  seen=
  check "task dialog drawn" show_dialog "$report" task-heading "$artifacts/task-dialog.png"
  check "short text gets a task dialog" grep -qx 'presentation task-heading task' "$report"
  answer_with "$report" task-heading 0 key Return
  answer_with "$report" task-enter 0 key Return
  # Esc on the not-found question gives its default, Quit.
  check "not-found dialog drawn" show_dialog "$report" not-found-escape "$artifacts/not-found-dialog.png"
  answer_with "$report" not-found-escape 2 key Escape
  check "long text gets the details dialog" grep -qx 'presentation details-enter details' "$report"
  check "details dialog drawn" show_dialog "$report" details-enter "$artifacts/details-dialog.png"
  check "details dialog centred" centred $(bounds "$artifacts/details-dialog.png")
  answer_with "$report" details-enter 0 key Return
  answer_with "$report" details-escape 1 key Escape
  # A, B and C stand left to right: a click on the leftmost place answers A, on the rightmost C.
  answer_with "$report" details-left 0 click "$ax" "$ay"
  answer_with "$report" details-right 2 click "$cx" "$cy"
  check "an unbreakable line gets the details dialog" grep -qx 'presentation unbreakable details' "$report"
  check "unbreakable line's dialog drawn" show_dialog "$report" unbreakable "$artifacts/details-unbreakable.png"
  answer_with "$report" unbreakable 0 key Return
  # Nothing to choose from: the system's own OK, or Esc in the text box, gives the default.
  answer_with "$report" empty-no-buttons 4 key Return
  answer_with "$report" huge-no-buttons 3 key Escape

  check "error dialog drawn" show_dialog "$report" error "$artifacts/error-dialog.png"
  answer_with "$report" error returned key Return

  # The file dialog takes Wine a while to show, longer on a loaded machine.
  check "file dialog drawn" show_dialog "$report" browse-cancel "$artifacts/file-dialog.png"
  read -r fw fh fx fy <<<"$(bounds "$artifacts/file-dialog.png")"
  check "file dialog at least 720 x 480 (${fw}x${fh})" [ "$fw" -ge 720 -a "$fh" -ge 480 ]
  check "file dialog centred (at $fx,$fy)" centred "$fw" "$fh" "$fx" "$fy"
  answer_with "$report" browse-cancel '[]' key Escape
  # Under Wine the picker opens in the Linux home's Downloads folder: a bare file name is read
  # from there.
  wine_home="Z:${home//\//\\}"
  check "picker in Downloads drawn" show_dialog "$report" browse-pick "$artifacts/file-dialog-downloads.png"
  answer_with "$report" browse-pick "[$wine_home\\Downloads\\disc.iso]" enter_name disc.iso
  # The close box of the not-found question gives its default too; meanwhile Downloads goes, and
  # the picker after it opens in the home.
  check "second not-found dialog drawn" show_dialog "$report" not-found-close "$work/not-found-again.png"
  rm -rf "$home/Downloads"
  : >"$home/home-disc.iso"
  read -r dx dy dw dh <<<"$(window_rect "$dialog")"
  answer_with "$report" not-found-close 2 click $((dx + dw - 12)) $((dy + 11))
  check "picker in the home drawn" show_dialog "$report" browse-home "$artifacts/file-dialog-home.png"
  answer_with "$report" browse-home "[$wine_home\\home-disc.iso]" enter_name home-disc.iso
  check "dialogs finish" wait_for "$report" '^done$'
else
  check "dialogs start" false
fi
stop_driver

# --- Windows suppressed ------------------------------------------------------------------------
report=$work/suppressed.report
: >"$report"
VORN_HIDDENWINDOW=1 timeout 60 "$wine_run" "$driver" defaults "Z:$report" >/dev/null 2>&1 </dev/null
check "suppressed: no window, every default, at once" diff <(grep -v '^elapsed_ms' "$report") - <<'EXPECTED'
window 0
error 0
previous 1
not-found 2
browse []
EXPECTED
elapsed=$(field "$report" elapsed_ms 2)
check "suppressed calls return at once (${elapsed:-?} ms)" [ "${elapsed:-99999}" -lt 3000 ]

finish_checks
