#!/usr/bin/env bash
# The whole chain as a user meets it, with the real programs on an X server of its own
# (start_session): install with the installer from a copy of the distribution folder into a
# directory of 240 characters with blanks (longer than the old platform's command line of 255
# characters could hand the purger), delete that copy, open the uninstaller through its entry
# in the desktop menu, press Start, check the four green statuses, press Exit; then the purger
# must leave the prefix as it was before the installation, but for the copies of the purger
# and of brikxstart in the Windows directory.
#   install_uninstall.sh BUILD_DIR OUT_DIR      (screenshots go to OUT_DIR)
set -euo pipefail
build=$1
out=$2
bin=$build/bin
mkdir -p "$out"
rm -f "$out"/e2e_*.png

shot_prefix=$out/e2e_
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"
start_session   # the menu entries of the links land in its XDG_DATA_HOME, never in the real menu
work=$session

# 3 + 237 characters: the purger's command line, "Purger.exe" and the quoted path of the
# uninstaller, is 267 characters long.
folder=$(printf 'Orvel Brikx %0225d' 0 | tr 0 y)
target="C:\\$folder"
host_target=$BRIKX_PREFIX/drive_c/$folder
[ ${#target} -eq 240 ] || { echo "the target has ${#target} characters" >&2; exit 1; }
host_links=$BRIKX_PREFIX/drive_c/Windows/Start\ Menu/Programs/Orvel

# Everything in the prefix but the registry hives, whose contents brikxreg compares.
listing() { (cd "$BRIKX_PREFIX" && find . ! -name '*.reg' ! -name '*.reg-*' | sort); }
values() { "$bin/brikxreg" export | grep -v '^\[' | grep -v '^$' | grep -v '^REGEDIT4' || true; }

# --- Before: a fresh prefix.
"$bin/brikxreg" query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' >/dev/null
listing >"$work/before.txt"
values >"$work/values-before.txt"

# --- Install from a copy of the distribution folder, deleted once the installation is done:
# Choose directory, type the target, Enter, "yes".
cp -r "$build/dist" "$work/dist"
(cd "$work/dist" && exec ./installer) &
pids+=($!)
installer=$!
wait_for 300 window_of 'Brikx Installation' 455 271 >/dev/null || fail "the installer's window did not appear"
form=$(window_of 'Brikx Installation' 455 271)
wait_for 150 is_active "$form" || true
click "$form" 96 74                      # Choose directory
wait_for 200 shown_at "$form" 340 76 || fail "no directory name field"
click "$form" 340 76                     # the directory name
xdotool key ctrl+a
xdotool type --delay 20 "$target"
shot 1_installer_target
xdotool key Return
wait_for 200 shown_at "$form" 44 136 || fail "no question whether to create the directory"
shot 2_installer_create
click "$form" 44 136                     # yes: create it and install
wait_for 600 bash -c "! kill -0 $installer 2>/dev/null" || fail "the installer did not end"
[ -f "$host_target/Uninstall.exe" ] || fail "nothing installed in $host_target"
[ -f "$host_links/Uninstall Brikx.lnk" ] || fail "no uninstaller link"
"$bin/brikxreg" query 'HKLM\SOFTWARE\Orvel\Brikx' >/dev/null || fail "no settings key"

# --- Uninstall through the desktop menu's entry, with the distribution folder gone: the entry
# runs the installer's copy of brikxstart in the Windows directory.
rm -rf "$work/dist"
entry=$(grep -l 'X-Brikx-Link=.*Uninstall Brikx\.lnk$' "$XDG_DATA_HOME"/applications/*.desktop) ||
  fail "no menu entry for the uninstaller's link"
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
grep -qF "$BRIKX_PREFIX/drive_c/Windows/brikxstart" <<<"$exec_line" || fail "the entry runs another brikxstart: $exec_line"
eval "$exec_line" || fail "the entry's command failed: $exec_line"
wait_for 300 window_of 'Brikx Uninstaller' 454 161 >/dev/null || fail "the uninstaller's window did not appear"
form=$(window_of 'Brikx Uninstaller' 454 161)
uninstaller=$(xdotool getwindowpid "$form")
pids+=("$uninstaller")
wait_for 150 is_active "$form" || fail "the uninstaller's window was not activated"
shot 3_uninstaller_start
click "$form" 226 144                    # Start
wait_for 300 bash -c "! '$bin/brikxreg' query 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brikx' >/dev/null 2>&1" \
  || fail "the uninstall entry stayed"
wait_for 300 all_green "$form" "$work/uninstaller.png" || fail "the four statuses are not green"
cp "$work/uninstaller.png" "$out/e2e_4_uninstaller_done.png"
shot 4_screen_done
[ -f "$host_target/Uninstall.exe" ] || fail "the running uninstaller's file was deleted"

click "$form" 226 144                    # Exit
wait_for 150 bash -c "! kill -0 $uninstaller 2>/dev/null" || fail "the uninstaller did not end"
exited=$(date +%s%N)
wait_for 100 bash -c "[ ! -e '$host_target' ]" || fail "the install directory stayed: $(ls -A "$host_target")"
gone=$(date +%s%N)
echo "install directory gone $(((gone - exited) / 1000000)) ms after the uninstaller ended (polled every 100 ms)"
shot 5_after

# --- After: as before, but for the copies of the purger and of brikxstart.
for key in 'HKLM\SOFTWARE\Orvel\Brikx' 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Brikx'; do
  ! "$bin/brikxreg" query "$key" >/dev/null 2>&1 || fail "$key stayed"
done
[ ! -e "$host_links" ] || fail "the Orvel group stayed"
[ -f "$BRIKX_PREFIX/drive_c/Windows/Purger.exe" ] || fail "no purger in the Windows directory"
listing >"$work/after.txt"
values >"$work/values-after.txt"
expected=$(printf '%s\n' ./drive_c/Windows/Purger.exe ./drive_c/Windows/brikxstart)
added=$(comm -13 "$work/before.txt" "$work/after.txt")
removed=$(comm -23 "$work/before.txt" "$work/after.txt")
[ "$added" = "$expected" ] || fail "the prefix gained: $added"
[ -z "$removed" ] || fail "the prefix lost: $removed"
diff "$work/values-before.txt" "$work/values-after.txt" || fail "registry values changed"
echo "install and uninstall through a 240-character folder: prefix as before, purger and brikxstart left in C:\\Windows"
