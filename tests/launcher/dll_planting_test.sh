#!/usr/bin/env bash
# A DLL placed beside the Windows launcher under the name of a system DLL never runs its code in
# the launcher. Under Wine, a copy of a marker DLL is planted in the package folder (which is
# also the current folder) under each name the launcher loads in a clean run, and the launcher is
# run again on the same paths: help, a failed start without windows, the processor check's
# message box, and the disc dialog with its file dialog, in a screen of its own (Xvfb). No marker
# may appear and every run must end as in the clean package.
# Usage: dll_planting_test.sh wine-run package-folder planted-dll
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(realpath "$1") assembled=$2 planted_dll=$3
emulator=("$wine_run")
source "$here/../support/script_checks.sh"
source "$here/../../scripts/x-windows.sh"
work=$(mktemp -d)
xvfb_pid=
desktop_pid=
cleanup() {
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "dll_planting_test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "dll_planting_test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

pkg="$work/VORN-Cairn2"
cp -r "$assembled" "$pkg"
z() { echo "Z:${1//\//\\}"; }

# run_paths <results-folder>: each path's exit code and output into the folder; with TRACE set,
# Wine's log of the DLLs each process loads goes to <path>.trace.
run_paths() {
  local to=$1 path
  mkdir -p "$to"
  for path in help hidden; do
    local args=()
    [ $path = help ] && args=(--help)
    (cd "$pkg" && env VORN_HIDDENWINDOW=1 ${TRACE:+WINEDEBUG=+pid,+loaddll} timeout 60 "$wine_run" ./VORN-Cairn2.exe \
      "${args[@]}" >"$to/$path.out" 2>"$to/$path.trace" </dev/null)
    echo $? >"$to/$path.code"
  done
  # The windows show in a Wine desktop of its own (which draws their frames: there is no window
  # manager), started by a batch file that records the exit code.
  for path in message_box disc_dialog; do
    cat >"$work/run.bat" <<BAT
@cd /d "$(z "$pkg")"
@VORN-Cairn2.exe >"$(z "$to/$path.out")" 2>NUL <NUL
@>"$(z "$to/$path.code")" echo %ERRORLEVEL%
BAT
    local processor_fails=0
    [ $path = message_box ] && processor_fails=1
    env -u VORN_HIDDENWINDOW VORN_CPUCHECK_FAIL=$processor_fails ${TRACE:+WINEDEBUG=+pid,+loaddll} timeout 90 \
      "$wine_run" explorer /desktop="vorn-dll-test-$$",1024x768 cmd.exe /c "$(z "$work/run.bat")" \
      >/dev/null 2>"$to/$path.trace" </dev/null &
    desktop_pid=$!
    if [ $path = message_box ]; then
      answer 1 Return
    else
      # Browse... (the second button) on the disc dialog over the progress window, Esc on the
      # file dialog, then Quit (the third button) on the disc dialog again.
      answer 2 Tab Return && answer 2 Escape && answer 2 Tab Tab Return
    fi
    wait "$desktop_pid"
    desktop_pid=
  done
  # The elapsed seconds of progress lines differ from run to run; what the code files hold does
  # not need Windows line ends.
  for path in help hidden message_box disc_dialog; do
    sed -i 's/^\[ *[0-9]*s\] //' "$to/$path.out"
    [ -e "$to/$path.code" ] && sed -i 's/[\r ]//g' "$to/$path.code"
  done
}

launcher_windows() { xdotool search --name '^VORN-Cairn2' 2>/dev/null | sort -n; }

# answer <windows> <keys...>: waits for that many windows of the launcher and the newest to have
# the focus, gives it the keys, and waits until it has gone; each wait is bounded to 20 s.
answer() {
  local count=$1 newest=
  shift
  for _ in $(seq 100); do
    [ "$(launcher_windows | wc -l)" -ge "$count" ] && newest=$(launcher_windows | tail -1) && break
    sleep 0.2
  done
  [ -n "$newest" ] || { echo "dll_planting_test: no $count windows of the launcher" >&2; return 1; }
  take_focus "$newest" || { echo "dll_planting_test: the launcher's window never had the focus" >&2; return 1; }
  xdotool mousemove 512 40 key "$@" 2>/dev/null
  for _ in $(seq 100); do
    launcher_windows | grep -qx "$newest" || return 0
    sleep 0.2
  done
  echo "dll_planting_test: the launcher did not answer $*" >&2
  return 1
}

# The names of the DLLs the launcher's own process loaded, from Wine's log (the lines of the
# process that loaded the executable).
loaded_names() {
  local trace pid
  for trace in "$@"; do
    pid=$(grep -m1 'Loaded L".*\\VORN-Cairn2.exe"' "$trace" | cut -d: -f1)
    [ -n "$pid" ] && grep "^$pid:" "$trace" | sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' | sed 's/.*\\\\//' | tr 'A-Z' 'a-z'
  done | grep -v '^vorn-cairn2\.exe$' | sort -u
}

TRACE=1 run_paths "$work/clean"
names=$(loaded_names "$work/clean"/*.trace)
for name in user32.dll comctl32.dll comdlg32.dll shcore.dll; do
  check "a clean run loads $name" grep -qx "$name" <<<"$names"
done

# The marker DLL leaves its marker when something loads it.
cp "$planted_dll" "$work/marker.dll"
"$wine_run" rundll32.exe "$(z "$work/marker.dll")",none >/dev/null 2>&1
check "the marker DLL marks its loading" [ -e "$work/marker.dll.loaded" ]

for name in $names; do cp "$planted_dll" "$pkg/$name"; done
run_paths "$work/planted"
for path in help hidden message_box disc_dialog; do
  check "$path: the same exit code with the planted DLLs" cmp -s "$work/clean/$path.code" "$work/planted/$path.code"
  check "$path: the same output with the planted DLLs" cmp -s "$work/clean/$path.out" "$work/planted/$path.out"
done
check "help exits 0" [ "$(cat "$work/clean/help.code")" = 0 ]
check "the failed starts exit 3" [ "$(cat "$work/clean/hidden.code" "$work/clean/message_box.code" "$work/clean/disc_dialog.code" | tr '\n' ' ')" = "3 3 3 " ]
markers=$(cd "$pkg" && ls -- *.loaded 2>/dev/null | tr '\n' ' ')
check "no planted DLL was loaded (markers: ${markers:-none})" [ -z "$markers" ]

finish_checks
