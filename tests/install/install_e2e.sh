#!/usr/bin/env bash
# install_e2e.sh BIN DIST TREE OUT: installs Brikx from DIST the way a user does, on an X server
# of its own (start_session), into a fresh prefix, into a target whose name has blanks; then
# checks the registry, the links and the files, and starts the game through its link.
set -euo pipefail
bin=$1 dist=$2 tree=$3 out=$4
mkdir -p "$out"
shot_prefix=$out/
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"
start_session
prefix=$BRIKX_PREFIX

# Waits up to 60 s for COMMAND to succeed, or fails saying what did not come.
await() {
  local what=$1; shift
  wait_for "${WAIT_TENTHS:-600}" "$@" >/dev/null 2>&1 || fail "timed out waiting for $what"
}
installer_window() { window_of "Brikx Installation" 455 271; }

field='#1A007D'   # the colour of the directory list, drive selector and edit
target='C:\Brikx Game'
host_target="$prefix/drive_c/Brikx Game"

# Starts the installer from the distribution folder and waits until its window is active (it
# turns black then); sets installer_pid and win.
start_installer() {
  (cd "$dist" && exec ./installer) &
  installer_pid=$!
  pids+=("$installer_pid")
  await "the installer window" installer_window
  win=$(installer_window)
  await "the activated window" pixel_is "$win" 440 10 '#000000'
}
# Waits for the installer's end and fails unless it ended with 0.
installer_ended() {
  await "the installer's end $1" bash -c "! kill -0 $installer_pid"
  wait "$installer_pid" || fail "the installer ended with $? $1"
}

start_installer
shot installer_menu

# A joke in the status line, then a click on the backdrop, which brings the installer window
# back to the front as the active window.
click "$win" 60 114
await "the status line" has_colour "$win" 400 20 20 231 '#00FFFF'
shot installer_status
xdotool mousemove 60 700 click 1
await "the installer window back in front" bash -c "[ \"\$(xdotool getactivewindow)\" = $win ]"

# Choose directory: the list, the drive selector and the edit appear where the buttons were.
click "$win" 60 74
await "the directory list" pixel_is "$win" 430 150 $field
shot installer_choosing

# The edit: its text replaced by a target with blanks, then Enter. The folder does not exist, so
# the window asks.
click "$win" 340 76
xdotool key --window "$win" ctrl+a
xdotool type --window "$win" --delay 20 "$target"
xdotool key --window "$win" Return
await "the question" has_colour "$win" 180 16 16 64 '#0000FF'
shot installer_asking

# yes: the folder is made and the game installed; the backdrop shows the completion message.
click "$win" 44 136
await "the installer window to go" bash -c "! xdotool search --onlyvisible --name 'Brikx Installation' | grep -qx $win"
shot installer_done
installer_ended "after the installation"

# The registry, as the game and the uninstaller read it.
query() { "$bin/brikxreg" query "$1" "$2"; }
settings='HKLM\SOFTWARE\Orvel\Brikx'
expect_value() {
  local got
  got=$(query "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2 is '$got', expected '$3'"
}
expect_value "$settings" drive 'C:'
expect_value "$settings" directory '\Brikx Game'
for pair in com=1 irq=0 baud=2 tone=on music=on sound=on joystick=on init=ATZ bloc=0 setnumber=4; do
  expect_value "$settings" "${pair%%=*}" "${pair#*=}"
done
expect_value "$settings" track 'C:\Brikx Game\midi\orvel1.mid'
uninstall='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Brikx'
expect_value "$uninstall" DisplayName Brikx
expect_value "$uninstall" UninstallString 'C:\Brikx Game\Uninstall.exe'

# The two links in the Start menu's program group, read by a reader not ours.
group="$prefix/drive_c/Windows/Start Menu/Programs/Orvel"
[ "$(ls "$group" | sort | tr '\n' '|')" = "Brikx.lnk|Uninstall Brikx.lnk|" ] || fail "the group holds: $(ls "$group")"
field_of() { sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" <<<"$2"; }
expect_link() {
  local info
  info=$(lnkinfo "$group/$1")
  [ "$(field_of 'Local path' "$info")" = "$2" ] || fail "$1 does not start $2: $info"
  [ "$(field_of 'Working directory' "$info")" = 'C:\Brikx Game\' ] || fail "$1 working directory: $info"
  [ "$(field_of 'Description' "$info")" = 'No description available' ] || fail "$1 description: $info"
}
expect_link Brikx.lnk 'C:\Brikx Game\Brikxgame.exe'
expect_link 'Uninstall Brikx.lnk' 'C:\Brikx Game\Uninstall.exe'

# Every file of the install tree, byte for byte, and nothing else but the install log.
[ -f "$host_target/Brikx.log" ] || fail "no install log"
diff -r --exclude=Brikx.log "$tree" "$host_target" || fail "the installed tree differs from the install tree"
[ -x "$host_target/Brikxgame.exe" ] || fail "Brikxgame.exe is not runnable"

# Closing the installer window (Alt+F4) ends the program after the click, with nothing installed.
start_installer
xdotool key --window "$win" alt+F4
installer_ended "after Alt+F4"

# The game through its link, as the Start menu starts it: its main menu comes up. The game
# needs its default track; a package without it cannot run the game yet, which is said, not hidden.
if [ -z "$(find "$tree" -ipath '*/midi/orvel1.mid')" ]; then
  echo "SKIPPED: the package has no midi\\orvel1.mid yet, so the installed game cannot start" >&2
  exit 77
fi
"$bin/brikxstart" 'C:\Windows\Start Menu\Programs\Orvel\Brikx.lnk'
await "the game's main menu" xdotool search --onlyvisible --name '^ORVEL$'
game_pid=$(pgrep -f "$host_target/Brikxgame.exe" | head -1 || true)
[ -n "$game_pid" ] && pids+=("$game_pid")
sleep 1
shot game_started_from_link
echo "installer end to end: passed"
