#!/usr/bin/env bash
# damaged_hive.sh BIN DIST TREE OUT: the game, the installer and the uninstaller started on a
# damaged per-user hive (user.reg cut to 3,000 bytes), each on an X server of its own
# (start_session): each shows one error box that names the hive, makes no window of its own,
# and ends with a non-zero exit code once the box is answered, never with an abort.
set -euo pipefail
bin=$1 dist=$2 tree=$3 out=$4
mkdir -p "$out"
shot_prefix=$out/
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"

# PROGRAM (a command run in FOLDER) and the title its error box carries.
check() {
  local name=$1 folder=$2 program=$3 title=$4
  start_session
  "$bin/brikxstart" --check 'C:\none.lnk' >/dev/null 2>&1 || true   # makes and seeds the prefix
  local hive=$BRIKX_PREFIX/user.reg
  [ -f "$hive" ] && [ ! -e "$hive-wal" ] || fail "$name: no settled user.reg to damage"
  [ "$(stat -c %s "$hive")" -gt 3000 ] || fail "$name: user.reg is too small to cut"
  truncate -s 3000 "$hive"

  (cd "$folder" && exec "$program") 2>"$session/stderr" &
  local pid=$!
  pids+=("$pid")
  wait_for 300 window_of "$title" >/dev/null || fail "$name: no error box"
  local box
  box=$(window_of "$title")
  sleep 0.5
  shot "${name}_error_box"
  [ "$(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
        [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] && echo "$w"; done | wc -l)" = 1 ] ||
    fail "$name: a window besides the error box is shown"
  # OK, the box's default button, through the keyboard once the box has the focus.
  answer() { xdotool windowactivate --sync "$box" >/dev/null 2>&1; xdotool key Return >/dev/null 2>&1; sleep 0.3; ! kill -0 "$pid" 2>/dev/null; }
  wait_for 20 answer || fail "$name: still running after the box was answered"
  local code=0
  wait "$pid" || code=$?
  [ "$code" -ne 0 ] || fail "$name: ended with exit code 0"
  [ "$code" -lt 128 ] || fail "$name: ended by signal $((code - 128)): $(cat "$session/stderr")"
  ! grep -q 'terminate called' "$session/stderr" || fail "$name: aborted: $(cat "$session/stderr")"
  echo "$name: error box '$title', exit code $code"
  trap - EXIT
  end_session
  pids=()
}

export SDL_AUDIODRIVER=dummy
check game "$tree" ./Brikxgame.exe "BRIKX 1.0"
check installer "$dist" ./installer "Brikx Installer"
check uninstaller "$tree" ./Uninstall.exe "Brikx Uninstaller"
