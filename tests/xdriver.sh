# What every end-to-end script stands on: a session of its own (start_session: a temporary
# folder with the prefix, HOME and the XDG folders, an X server and a window manager), and the
# driving of our real windows on it: finding them with xdotool, clicking, and reading their
# pixels back with ImageMagick. Sourced by those scripts and by cmake/under-x.sh. Before
# sourcing, a script sets
#   shot_prefix   where screenshots go and how their names begin ("$out/first_" gives
#                 "$out/first_NAME.png")
# Places and sizes are given in a window's own coordinates at scale factor 1: with
# QT_SCALE_FACTOR=2 every window is twice as large, and so are the places clicked and read.

s=${QT_SCALE_FACTOR:-1}

# start_session: gives this script and every program it starts a desktop of their own, so that
# a test writes nothing outside the build folder and the system's temporary folder, and never
# meets the user's own desktop, prefix or settings. Exports
#   session          the session's folder in the temporary folder ($TMPDIR, else /tmp), removed
#                    when the script ends (kept, and named, when KEEP_PREFIX is set)
#   BRIKX_PREFIX     $session/prefix, made by the first program that needs it
#   HOME             $session/home, empty
#   XDG_DATA_HOME    $session/data (the desktop menu's entries land in its applications folder);
#   XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR likewise
#   DISPLAY, XAUTHORITY  an Xvfb server of its own on a free display (BRIKX_X_SCREEN sets its
#                    screen, 1024x768x24 by default), with openbox managing its windows, so
#                    that windows get the focus and activation events as on a desktop
# Programs started with QT_QPA_PLATFORM=xcb use that display. When the script ends, what it
# started (pids), the window manager and the X server are stopped and the session removed.
start_session() {
  session=$(mktemp -d "${TMPDIR:-/tmp}/brikx-session-XXXXXX")
  export BRIKX_PREFIX=$session/prefix
  export HOME=$session/home
  export XDG_DATA_HOME=$session/data XDG_CONFIG_HOME=$session/config XDG_CACHE_HOME=$session/cache
  export XDG_STATE_HOME=$session/state XDG_RUNTIME_DIR=$session/runtime
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  trap end_session EXIT
  # A timeout's signal ends the script through its exit, so the session is stopped then too.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  start_x
}

# The session's X server and window manager; their process ids.
xvfb_pid=
wm_pid=
start_x() {
  # Now and then, with other servers starting and stopping beside it, the window manager cannot
  # reach a fresh server (seen once in a few hundred starts); a second start has always served.
  local try pid
  for try in 1 2 3; do
    start_x_once && return 0
    echo "X session start $try failed: $x_start_failure" >&2
    for pid in $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    for pid in $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  done
  echo "$x_start_failure" >&2
  exit 1
}

x_start_failure=
start_x_once() {
  # A cookie of our own, so that no other program on the machine reaches the display. The
  # server takes every cookie in its file whatever display it names; the client entry for the
  # display is added once the server has chosen one.
  local cookie
  cookie=$(mcookie)
  export XAUTHORITY=$session/Xauthority
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
  # -displayfd: the server takes the first free display and writes its number there once it
  # accepts connections, which leaves no race with other servers starting at the same time.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 "${BRIKX_X_SCREEN:-1024x768x24}" \
    3>"$session/display" >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  x_answered() { grep -q . "$session/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; }
  wait_for 300 x_answered
  grep -q . "$session/display" || { x_start_failure="Xvfb did not start: $(cat "$session/xvfb.log")"; return 1; }
  export DISPLAY=:$(head -1 "$session/display")
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  export QT_QPA_PLATFORM=xcb
  openbox >"$session/openbox.log" 2>&1 &
  wm_pid=$!
  # Windows mapped before the window manager has finished starting are never managed (they stay
  # unmapped), so wait for the last of its root properties. xprop succeeds for a missing
  # property too: look at what it prints.
  wm_ready() {
    xprop -root _OB_THEME 2>/dev/null | grep -q "=" &&
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
  }
  wait_for 100 wm_ready || { x_start_failure="openbox did not start: $(cat "$session/openbox.log")"; return 1; }
}

# Stops what the session started and removes it; the script's exit code stays.
end_session() {
  stop_started
  local pid
  for pid in $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "${KEEP_PREFIX:-}" ]; then
    echo "the session is kept in $session" >&2
  else
    chmod -R u+rwX "$session" 2>/dev/null || true
    rm -rf "$session"
  fi
}

# The programs a script started in the background; stop_started kills what is left of them.
pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}

shot() { /usr/bin/import -window root "${shot_prefix}$1.png"; }
# Logs of the programs a script started, shown (their last lines) when it fails.
fail_logs=()
fail() {
  echo "FAIL: $*" >&2
  shot failure || true
  local log
  for log in "${fail_logs[@]}"; do
    [ -s "$log" ] && { echo "--- the end of $(basename "$log"):" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Waits up to TENTHS tenths of a second for COMMAND to succeed.
wait_for() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The windows xdotool finds with ARGUMENTS, one id a line. A search fails now and then when a
# window goes while xdotool walks the tree (a dialog closing), so a search that finds nothing
# looks once more.
search_windows() {
  local found
  found=$(xdotool search "$@" 2>/dev/null) || true
  [ -n "$found" ] || { sleep 0.05; found=$(xdotool search "$@" 2>/dev/null) || true; }
  [ -n "$found" ] && echo "$found"
}

# The visible window named NAME exactly; with WIDTH and HEIGHT, the visible window whose name
# holds NAME and whose size that is (the installer's window and its backdrop share a caption).
window_of() {
  local id pattern="^$1\$"
  [ $# -lt 3 ] || pattern=$1
  for id in $(search_windows --onlyvisible --name "$pattern"); do
    [ $# -lt 3 ] && { echo "$id"; return 0; }
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $(($2 * s))x$(($3 * s))" && { echo "$id"; return 0; }
  done
  return 1
}
no_window() { ! window_of "$@" >/dev/null; }
# Waits up to 20 s for LOOKUP ARGUMENTS (window_of, say) to print a window, and prints it: the id
# of the look that found it, since a second look may miss a window a closing dialog hides.
await_window() {
  local id
  for _ in $(seq 200); do
    id=$("$@") && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# A click at X,Y of WINDOW.
click() { xdotool mousemove --window "$1" $(($2 * s)) $(($3 * s)) click 1; }

# The colour of the pixel X,Y of WINDOW, as #RRGGBB.
pixel_at() {
  /usr/bin/import -window "$1" -crop "1x1+$(($2 * s))+$(($3 * s))" +repage -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-F]\{6\}' | head -1
}
pixel_is() { [ "$(pixel_at "$1" "$2" "$3")" = "$4" ]; }
# Whether the pixel X,Y of WINDOW is no longer black: a control has appeared there.
shown_at() { ! pixel_is "$1" "$2" "$3" '#000000'; }
# Whether the area WxH+X+Y of WINDOW holds a pixel of COLOUR (#RRGGBB).
has_colour() {
  /usr/bin/import -window "$1" png:- 2>/dev/null |
    /usr/bin/convert png:- -crop "$(($2 * s))x$(($3 * s))+$(($4 * s))+$(($5 * s))" +repage -format %c histogram:info: |
    grep -q "$6"
}
# How many pixels of COLOUR the area W x H at X,Y of the picture FILE holds (in the picture's
# own pixels).
pixels_of() {
  /usr/bin/convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -format '%[fx:round(mean*w*h)]' info:
}
# Whether the four statuses of the uninstaller's WINDOW are green; its picture goes to FILE.
all_green() {
  /usr/bin/import -window "$1" "$2" 2>/dev/null || return 1
  local row green
  for row in 0 1 2 3; do
    green=$(pixels_of "$2" $((8 * s)) $(((8 + 28 * row) * s)) $((437 * s)) $((22 * s)) '#00B500')
    [ "$green" -gt $((50 * s)) ] || return 1
  done
}

# install_game BUILD PREFIX SOUND: the package's files under C:\Brikx of PREFIX and its settings
# key, music off and sound SOUND (on or off), as the installer leaves them.
install_game() {
  local build=$1 prefix=$2 sound=$3
  local reg=$build/bin/brikxreg dir=$prefix/drive_c/Brikx
  BRIKX_PREFIX=$prefix "$reg" query 'HKLM\SOFTWARE' >/dev/null 2>&1 || true   # makes the prefix
  mkdir -p "$dir"
  "$build/bin/edtpack" extract "$build/dist/Brikx.edt" "$dir"
  for pair in drive=C: 'directory=\Brikx' com=1 irq=0 baud=2 tone=on music=off "sound=$sound" joystick=off \
              init=ATZ bloc=0 setnumber=4 'track=C:\Brikx\Midi\orvel1.mid'; do
    BRIKX_PREFIX=$prefix "$reg" set 'HKLM\SOFTWARE\Orvel\Brikx' "${pair%%=*}" "${pair#*=}"
  done
}
