# Driving our real windows on an X server (the end-to-end scripts run under cmake/under-x.sh):
# finding them with xdotool, clicking, and reading their pixels back with ImageMagick. Sourced by
# those scripts. Before sourcing, a script sets
#   shot_prefix   where screenshots go and how their names begin ("$out/first_" gives
#                 "$out/first_NAME.png")
# Places and sizes are given in a window's own coordinates at scale factor 1: with
# QT_SCALE_FACTOR=2 every window is twice as large, and so are the places clicked and read.

s=${QT_SCALE_FACTOR:-1}

# The programs a script started in the background; stop_started kills what is left of them.
pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}

shot() { /usr/bin/import -window root "${shot_prefix}$1.png"; }
fail() { echo "FAIL: $*" >&2; shot failure; exit 1; }

# Waits up to TENTHS tenths of a second for COMMAND to succeed.
wait_for() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The visible window named NAME exactly; with WIDTH and HEIGHT, the visible window whose name
# holds NAME and whose size that is (the installer's window and its backdrop share a caption).
window_of() {
  local id pattern="^$1\$"
  [ $# -lt 3 ] || pattern=$1
  for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
    [ $# -lt 3 ] && { echo "$id"; return 0; }
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $(($2 * s))x$(($3 * s))" && { echo "$id"; return 0; }
  done
  return 1
}
no_window() { ! window_of "$@" >/dev/null; }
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
