#!/usr/bin/env bash
# A new player's first run, on an X server of its own with a window manager (start_session), from
# a clean prefix and a clean desktop data folder: `./brikx play`
# installs with the installer, the desktop menu gains the two entries, the game starts from its
# entry, a one-player game is played with keys to its end, a name goes into the high-score
# table, Quit ends the game with exit code 0; a second `./brikx play` goes straight to the main
# menu and the table shows the score; a two-player match is played for the README's picture;
# the uninstaller, started from its entry, takes the entries and the scores with everything else.
#   firstrun.sh SOURCE_DIR BUILD_DIR OUT_DIR     (screenshots go to OUT_DIR)
# With QT_SCALE_FACTOR=2 in the environment every window is twice as large, and so are the
# places clicked.
set -euo pipefail
top=$1
build=$2
out=$3
bin=$build/bin
mkdir -p "$out"
rm -f "$out"/first_*.png

shot_prefix=$out/first_
source "$top/tests/xdriver.sh"
start_session
work=$session
export BRIKX_BUILD_DIR=$build
export BRIKX_NO_BUILD=1
apps=$XDG_DATA_HOME/applications

# Runs the Exec line of the menu entry FILE the way a desktop does, under the reaper, so the
# exit code of what the link starts is known; the reaper's report goes to LOG.
run_entry() {
  local exec log=$2
  exec=$(sed -n 's/^Exec=//p' "$1" | sed 's/\\\\/\\/g')
  eval "set -- $exec"
  "$build/tests/reaper" "$@" 2>"$log" &
  pids+=($!)
}
# The game window's menu item INDEX (see menu_x below).
menu_click() {
  local form=$1 index=$2
  click "$form" "${menu_x[$index]}" 10
}
settings() { "$bin/brikxreg" query 'HKLM\SOFTWARE\Orvel\Brikx' >/dev/null 2>&1; }
scores() { "$bin/brikxreg" query 'HKLM\SOFTWARE\Orvel\Brikx\Scores' 2>/dev/null; }

# Where the game window's menu items sit, in window coordinates at scale 1: "1 Player",
# "2 Players", "Joystick(s)", "Game Type", "Pause", "Options", "Stop", "Exit", "High Scores".
menu_x=(34 100 160 230 318 370 424 464 530)

# --- First ./brikx play: the installer, from build/dist.
(cd "$top" && exec ./brikx play) >"$work/play1.log" 2>&1 &
play=$!
pids+=($play)
wait_for 300 window_of 'Brikx Installation' 455 271 >/dev/null || fail "./brikx play did not start the installer"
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
click "$form" 44 136                     # yes
wait_for 600 bash -c "! kill -0 $play 2>/dev/null" || fail "./brikx play did not go on after the installer"
wait "$play" || fail "./brikx play failed: $(cat "$work/play1.log")"
settings || fail "nothing installed"

# --- The desktop menu mirrors the two links.
game_entry=$apps/brikx-Orvel-Brikx.desktop
uninstall_entry=$apps/brikx-Orvel-Uninstall_Brikx.desktop
[ -f "$game_entry" ] && [ -f "$uninstall_entry" ] || fail "menu entries missing: $(ls -A "$apps" 2>&1)"
grep -qx 'Name=Brikx' "$game_entry" || fail "the game's entry is not named Brikx"
grep -qx 'Name=Uninstall Brikx' "$uninstall_entry" || fail "the uninstaller's entry is misnamed"
for entry in "$game_entry" "$uninstall_entry"; do
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$icon" ] || fail "the icon $icon of $entry is missing"
  cp "$icon" "$out/first_icon_$(basename "$icon")"
done

# ./brikx play started the game through its link: the main menu. Quit it.
wait_for 300 window_of ORVEL >/dev/null || fail "the game did not start after the installation"
menu=$(window_of ORVEL)
sleep 1
shot 2_main_menu
/usr/bin/import -window "$menu" "$out/first_main_menu_window.png"
click "$menu" 165 147                    # Quit
wait_for 100 no_window ORVEL || fail "Quit did not end the game"

# --- The game from its menu entry: a one-player game played to its end.
run_entry "$game_entry" "$work/reaper.log"
reaper=$!
wait_for 300 window_of ORVEL >/dev/null || fail "the game's entry did not start the game"
menu=$(window_of ORVEL)
game_pid=$(xdotool getwindowpid "$menu")
sleep 0.5
click "$menu" 33 110                     # Start
wait_for 100 window_of BRIKX >/dev/null || fail "no game window"
game=$(window_of BRIKX)
sleep 0.5
shot 3_game_window
menu_click "$game" 0                     # 1 Player
sleep 0.5
# Every piece straight down: the stack grows in the middle until the entry is blocked.
for _ in $(seq 60); do
  window_of 'High Score' >/dev/null && break
  xdotool windowactivate --sync "$game" 2>/dev/null || true
  xdotool key --delay 12 --repeat 40 Down
done
wait_for 100 window_of 'High Score' >/dev/null || fail "no name asked after the game"
dialog=$(window_of 'High Score')
shot 4_name_dialog
xdotool type --delay 30 'Tester'
xdotool key Return
wait_for 50 window_of 'High Scores' >/dev/null || fail "the table did not show the new score"
shot 5_high_scores
xdotool key Return                       # OK
wait_for 50 no_window 'High Scores' || fail "the table stayed"
menu_click "$game" 7                     # Exit
wait_for 50 window_of ORVEL >/dev/null || fail "Exit did not go back to the main menu"
click "$(window_of ORVEL)" 165 147       # Quit
wait_for 100 bash -c "! kill -0 $reaper 2>/dev/null" || fail "the game did not end"
grep -qx "ended $game_pid 0" "$work/reaper.log" || fail "the game's exit: $(cat "$work/reaper.log")"
scores | grep -q 'Tester' || fail "no score stored: $(scores)"

# --- Second ./brikx play: straight to the main menu; the table holds the score.
(cd "$top" && exec ./brikx play) >"$work/play2.log" 2>&1
wait_for 300 window_of ORVEL >/dev/null || fail "the second ./brikx play showed no main menu"
no_window 'Brikx Installation' || fail "the installer ran again"
menu=$(window_of ORVEL)
sleep 0.5
click "$menu" 33 110                     # Start
wait_for 100 window_of BRIKX >/dev/null || fail "no game window"
game=$(window_of BRIKX)
sleep 0.5
menu_click "$game" 8                     # High Scores
wait_for 50 window_of 'High Scores' >/dev/null || fail "High Scores showed nothing"
sleep 0.3
shot 6_high_scores_again
xdotool key Return
# A two-player match for a while, both players steering.
menu_click "$game" 1                     # 2 Players
for round in $(seq 8); do
  xdotool key --delay 60 Left Left Up Down Down
  xdotool type --delay 60 'ddsxx'
done
sleep 2
/usr/bin/import -window "$game" "$out/first_two_players_window.png"
shot 7_two_players
menu_click "$game" 6                     # Stop
menu_click "$game" 7                     # Exit
wait_for 50 window_of ORVEL >/dev/null || fail "Exit did not go back to the main menu"
click "$(window_of ORVEL)" 165 147       # Quit
wait_for 100 no_window ORVEL || fail "the game did not end"

# --- The uninstaller from its menu entry takes everything away.
run_entry "$uninstall_entry" "$work/reaper2.log"
wait_for 300 window_of 'Brikx Uninstaller' 454 161 >/dev/null || fail "the uninstaller's entry started nothing"
form=$(window_of 'Brikx Uninstaller' 454 161)
sleep 0.5
click "$form" 226 144                    # Start
wait_for 100 all_green "$form" "$work/uninstaller.png" || fail "the four statuses are not green"
shot 8_uninstalled
click "$form" 226 144                    # Exit
wait_for 100 bash -c "[ ! -e '$BRIKX_PREFIX/drive_c/Brikx' ]" || fail "the install folder stayed"
[ -z "$(ls -A "$apps")" ] || fail "menu entries stayed: $(ls -A "$apps")"
! settings || fail "the settings key stayed"
[ -z "$(scores)" ] || fail "the scores stayed"
echo "first run: installed, played, ranked, replayed and removed; no menu entry left"
