# Waiting on windows of a virtual X screen and taking screenshots of them once they are drawn,
# for scripts that show Wine's windows on Xvfb (the GUI tests, the demo). Sourced; needs xdotool,
# xwininfo and ImageMagick, and DISPLAY set. Every wait has a deadline.

# Starts Xvfb on a free display of 1280 x 800 and sets DISPLAY; xvfb_pid is its process. Status 1,
# with Xvfb's own messages, when it has not come up within 5 s.
start_display() { # folder for its files
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || { cat "$1/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(cat "$1/display")"
}

# The first mapped window whose title matches the extended regular expression and that is none of
# the windows passed over (a list of ids), once there is one; nothing (and status 1) when none
# comes within the seconds given (default 20).
wait_window() { # title-regex [seconds] [passed-over]
  local deadline=$((SECONDS + ${2:-20})) id
  while [ $SECONDS -lt $deadline ]; do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      case " ${3:-} " in *" $id "*) ;; *) echo "$id" && return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# Whether a window of that title is still mapped.
window_shown() { # title-regex
  [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" ]
}

# Until the window has the X input focus: keys sent before it has would go elsewhere. Status 1,
# with a message, when that does not happen within the seconds given (default 20).
wait_focus() { # window-id [seconds]
  local deadline=$((SECONDS + ${2:-20}))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the focus did not come to window $1 (it is on $(xdotool getwindowfocus 2>/dev/null))" >&2
  return 1
}

# Until the window has the X input focus, given by the script when it does not come: when a dialog
# goes and Wine activates the next one, the X focus now and then stays on Wine's desktop window,
# where keys are lost (a click on the caption does not move it either), and there is no window
# manager to give it.
take_focus() { # window-id
  wait_focus "$1" 2 2>/dev/null && return 0
  xdotool windowfocus "$1" 2>/dev/null
  wait_focus "$1"
}

# A window's frame on the screen: x y width height. (xdotool's own geometry is off for the
# windows inside a Wine desktop.)
window_rect() { # window-id
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 }
         /Height:/ { h = $2 } END { if (w > 0) print x, y, w, h; else exit 1 }'
}

# Saves the screen to the PNG file once the window is drawn: its frame holds more colours than a
# blank or black area and looks the same in two screenshots in a row (with "moving", as for a
# window whose bar runs, only the first). Status 1 when that does not happen within the seconds
# given (default 20), or the window goes.
shot_when_drawn() { # png window-id [seconds] [moving]
  local png=$1 window=$2 deadline=$((SECONDS + ${3:-20})) previous="" rect crop colours
  while [ $SECONDS -lt $deadline ]; do
    rect=$(window_rect "$window") || return 1
    read -r x y w h <<<"$rect"
    import -window root "$png.tmp.png" 2>/dev/null || { sleep 0.1; continue; }
    crop=$(convert "$png.tmp.png" -crop "${w}x${h}+${x}+${y}" +repage -format '%k %#' info: 2>/dev/null)
    colours=${crop%% *}
    if [ "${colours:-0}" -gt 8 ] && { [ "${4:-}" = moving ] || [ "$crop" = "$previous" ]; }; then
      mv "$png.tmp.png" "$png"
      return 0
    fi
    previous=$crop
    sleep 0.1
  done
  rm -f "$png.tmp.png"
  return 1
}
