#!/usr/bin/env bash
# Esc on the progress window during the build ends the builder and all its children, and the
# launcher exits with 1: the Windows package under Wine, in a screen of its own (Xvfb).
# Usage: cancel_test.sh wine-run package-folder
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$1 assembled=$2
root=$(cd "$here/../.." && pwd)
emulator=()
source "$here/../support/script_checks.sh"
source "$root/scripts/x-windows.sh"
artifacts="$root/build/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
# The builder's processes carry a marker of this run on their command lines, so that only they
# are counted (and ended), whatever other runs do on the same machine.
marker="vorn-e2e-sleeper-$(basename "$work")"
launcher_pid=
xvfb_pid=
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
  [ -n "$marker" ] && pkill -f "$marker" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

sleepers() { pgrep -f -- "$marker" | wc -l; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "cancel_test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

pkg="$work/VORN-Cairn2"
cp -r "$assembled" "$pkg"
sed "s/'vorn-e2e-sleeper'/'$marker'/" "$here/slow_builder.js" >"$pkg/builder/tools/player-build.js"
mkdir -p "$pkg/disc"
node "$root/tools/sample-disc.js" --iso "$pkg/disc/ornath-warden.iso" >/dev/null
truncate -s 500000768 "$pkg/disc/ornath-warden.iso"

# The launcher runs in a Wine desktop of its own (which draws the window frames: there is no
# window manager), started by a batch file that records its exit code.
z() { echo "Z:${1//\//\\}"; }
cat >"$work/run.bat" <<BAT
@"$(z "$pkg/VORN-Cairn2.exe")" >"$(z "$work/out")" 2>"$(z "$work/err")" <NUL
@>"$(z "$work/code")" echo %ERRORLEVEL%
BAT
env -u VORN_HIDDENWINDOW timeout 120 "$wine_run" explorer /desktop="vorn-e2e-$$",1280x800 cmd.exe /c "$(z "$work/run.bat")" \
  >/dev/null 2>&1 </dev/null &
launcher_pid=$!

# The build is running once all four sleepers exist.
for _ in $(seq 900); do [ "$(sleepers)" -ge 4 ] && break; sleep 0.1; done
check "the builder's children and grandchildren run" [ "$(sleepers)" -ge 4 ]
# The progress window shows the build's step once it stands still: before, its bar is a marquee.
window=$(wait_window '^VORN-Cairn2$') && shot_when_drawn "$artifacts/e2e-build-progress.png" "$window"

# Esc reaches the window that has the focus in that desktop: the progress window.
[ -n "$window" ] && wait_focus "$window"
for _ in 1 2 3; do
  xdotool mousemove 640 50 key Escape 2>/dev/null
  for _ in $(seq 30); do [ -s "$work/code" ] && break 2; sleep 0.1; done
done
for _ in $(seq 600); do [ -s "$work/code" ] && break; sleep 0.1; done
check "the launcher exits with 1" [ "$(tr -d '\r\n ' <"$work/code" 2>/dev/null)" = 1 ]
check "the runner says cancelled" grep -qx cancelled "$work/out"
for _ in $(seq 300); do [ "$(sleepers)" -eq 0 ] && break; sleep 0.1; done
check "no process of the builder is left" [ "$(sleepers)" -eq 0 ]

finish_checks
