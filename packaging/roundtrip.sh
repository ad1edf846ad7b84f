#!/usr/bin/env bash
# A player's round trip through the packaged game, on a real X server with a window manager
# (run it through cmake/under-x.sh): `brikx` opens the installer from the package's library
# folder and then the game through its link; the menu entry mirrored from that link takes the
# package's desktop-file ID; `brikx` again goes straight to the main menu; `brikx --uninstall`
# takes the game and its menu entries out of the prefix.
#   roundtrip.sh BRIKX OUT_DIR
# BRIKX is the packaged command (/usr/games/brikx, or the one in an unpacked package); the
# prefix and the menu entries are the caller's ($BRIKX_PREFIX, $XDG_DATA_HOME, else HOME's),
# and must hold no Brikx yet. Screenshots go to OUT_DIR. When BRIKX runs the command somewhere
# else (in a chroot), BRIKX_SHARE names the package's share folder as seen from here, and
# BRIKX_PLAYER_DATA the player's data folder (which holds the prefix and the menu entries).
set -euo pipefail
brikx=$1
out=$2
top=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
share=${BRIKX_SHARE:-$(readlink -f "$(dirname "$brikx")/../share")}
if [ -n "${BRIKX_PLAYER_DATA:-}" ]; then
  data=$BRIKX_PLAYER_DATA
  prefix=$data/brikx
else
  data=${XDG_DATA_HOME:-$HOME/.local/share}
  prefix=${BRIKX_PREFIX:-$data/brikx}
fi
apps=$data/applications
mkdir -p "$out"
rm -f "$out"/package_*.png
shot_prefix=$out/package_
source "$top/tests/xdriver.sh"
trap stop_started EXIT
log=$(mktemp /tmp/brikx-roundtrip-XXXXXX)

# The package's own menu entry; the mirrored game link must shadow it under the same ID.
package_entry=$(grep -lx 'Exec=brikx' "$share"/applications/*.desktop) || fail "no menu entry runs brikx in $share"
[ "$(echo "$package_entry" | wc -l)" -eq 1 ] || fail "more than one menu entry runs brikx: $package_entry"
mirrored_entry=$apps/$(basename "$package_entry")

quit_menu() {
  click "$(window_of ORVEL)" 165 147     # Quit
  wait_for 100 no_window ORVEL || fail "Quit did not end the game"
}

# --- First run: the installer, then the game through its link.
"$brikx" >"$log" 2>&1 &
pids+=($!)
run=$!
wait_for 300 window_of 'Brikx Installation' 455 271 >/dev/null || fail "brikx did not start the installer: $(cat "$log")"
form=$(window_of 'Brikx Installation' 455 271)
sleep 0.5
shot 1_installer
click "$form" 96 74                      # Choose directory
wait_for 100 shown_at "$form" 340 76 || fail "no directory name field"
click "$form" 340 76
xdotool key ctrl+a
xdotool type --delay 20 'C:\Brikx'
xdotool key Return
wait_for 100 shown_at "$form" 44 136 || fail "no question whether to create the directory"
shot 2_create_directory
click "$form" 44 136                     # yes
wait_for 600 bash -c "! kill -0 $run 2>/dev/null" || fail "brikx did not go on after the installer"
wait "$run" || fail "brikx failed: $(cat "$log")"
wait_for 300 window_of ORVEL >/dev/null || fail "the game did not start after the installation"
sleep 1
shot 3_main_menu
[ -f "$mirrored_entry" ] || fail "no mirrored entry $mirrored_entry: $(ls -A "$apps" 2>&1)"
cp "$mirrored_entry" "$out/package_mirrored_entry.desktop"
grep -qx 'Name=Brikx' "$mirrored_entry" || fail "the mirrored entry is not named Brikx"
# The installer's copy in the prefix's C:\Windows, which works on once the package is removed.
grep -q '^Exec=.*/drive_c/Windows/brikxstart"' "$mirrored_entry" || fail "the mirrored entry does not start the prefix's brikxstart"
[ "$(grep -l '^Name=Brikx$' "$apps"/*.desktop | wc -l)" -eq 1 ] || fail "two entries named Brikx in $apps"
quit_menu

# --- Second run: straight to the main menu.
"$brikx" >"$log" 2>&1 || fail "the second brikx failed: $(cat "$log")"
wait_for 300 window_of ORVEL >/dev/null || fail "the second brikx showed no main menu"
no_window 'Brikx Installation' || fail "the installer ran again"
sleep 1
shot 4_main_menu_again
quit_menu

# --- brikx --uninstall: the uninstaller through its link.
"$brikx" --uninstall >"$log" 2>&1 || fail "brikx --uninstall failed: $(cat "$log")"
wait_for 300 window_of 'Brikx Uninstaller' 454 161 >/dev/null || fail "brikx --uninstall started nothing"
form=$(window_of 'Brikx Uninstaller' 454 161)
sleep 0.5
shot 5_uninstaller
click "$form" 226 144                    # Start
wait_for 100 all_green "$form" "$out/package_uninstaller.png" || fail "the four statuses are not green"
shot 6_uninstalled
click "$form" 226 144                    # Exit
wait_for 100 bash -c "[ ! -e '$prefix/drive_c/Brikx' ]" || fail "the install folder stayed"
[ -z "$(ls -A "$apps")" ] || fail "menu entries stayed: $(ls -A "$apps")"
! "$brikx" --uninstall 2>/dev/null || fail "brikx --uninstall still finds the game"
rm -f "$log"
echo "package round trip: installed, started, restarted and removed; no menu entry left"
