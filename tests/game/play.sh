#!/usr/bin/env bash
# A player's game on a real X display: the game installed from the package into a temporary
# prefix, started as the link would start it, driven with xdotool by the places the windows'
# layouts give, on an X server of its own with a window manager (start_session). Screenshots
# land in build/screenshots/e2e. Usage: play.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$build/screenshots/e2e
mkdir -p "$shots"
export SDL_AUDIODRIVER=dummy
shot_prefix=$shots/
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"
start_session

# ---- install: the package's files under C:\Brikx and the settings key with music off ----
reg=$build/bin/brikxreg
key='HKLM\SOFTWARE\Orvel\Brikx'
install_game "$build" "$BRIKX_PREFIX" on
install_dir=$BRIKX_PREFIX/drive_c/Brikx
# The game plays on whatever the window manager does with the focus.
"$reg" set "$key\Extras" focuspause off

# ---- helpers ----
wait_window() { await_window window_of "$1"; }  # NAME: its window's id
wait_gone() { wait_for 100 no_window "$1"; }
press() {  # WINDOW X Y: a click, then time for the window to answer it
  click "$@"
  sleep 0.3
}
key() {  # WINDOW KEY...
  local w=$1; shift
  xdotool windowactivate --sync "$w" 2>/dev/null || true
  xdotool key --delay 40 "$@"
}

# ---- play ----
cd "$install_dir"
./Brikxgame.exe &
game_pid=$!
pids+=("$game_pid")
menu=$(wait_window "ORVEL") || fail "no main menu"
sleep 0.5
shot main_menu
press "$menu" 33 110                     # "Start"
game=$(wait_window "BRIKX") || fail "no game window"
wait_gone "ORVEL" || fail "the main menu stayed"
sleep 0.5
shot game_window

# The game window's menu bar, in window coordinates: its items from the left, one line high.
bar=10
item_1player=34; item_2players=100; item_pause=318; item_stop=424; item_exit=464

# ---- one player: play, pause, continue, then drop every piece to the game's end ----
press "$game" $item_1player $bar
key "$game" Left Left Up Down Down Down
sleep 2
key "$game" Right Right Right Up Down Down Down Down
sleep 1
shot one_player
key "$game" ctrl+p
sleep 0.5
shot paused
key "$game" Up          # a turn shows at once while paused
sleep 0.3
shot paused_turned
key "$game" ctrl+p
sleep 0.5
# Whether a menu item's caption is drawn black (enabled) rather than grey: its darkest pixel.
enabled() {  # X of the item
  local darkest
  darkest=$(/usr/bin/import -window "$game" png:- | /usr/bin/convert - -crop "24x14+$(($1 - 12))+3" -colorspace Gray \
            -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.25) }'
}
enabled $item_exit && fail "Exit is available while a game runs"
for round in $(seq 120); do
  enabled $item_exit && break
  # Spread the pieces a little so rows fill and clear now and then.
  case $((round % 4)) in
    0) key "$game" Left Left Left Left ;;
    1) key "$game" Right Right Right Right ;;
    2) key "$game" Up Left ;;
    3) key "$game" Up Up Right ;;
  esac
  xdotool key --delay 15 --repeat 22 Down
  sleep 1.1
done
enabled $item_exit || fail "the game did not end"
shot game_over
# The game earned a place in the (empty) high-score table: a name is asked, then the table shows.
wait_window "High Score" >/dev/null || fail "no name asked for the high-score table"
xdotool type --delay 30 "Player"
xdotool key Return
wait_window "High Scores" >/dev/null || fail "no high-score table after the name"
shot high_scores
xdotool key Return
wait_gone "High Scores" || fail "the high-score table stayed"

# ---- a two-player match for a few seconds, then Stop ----
press "$game" $item_2players $bar
for _ in $(seq 6); do
  xdotool key --delay 30 Left x x a s Down Down d d x x x
  sleep 0.5
done
shot match
press "$game" $item_stop $bar

# ---- back to the main menu and quit ----
press "$game" $item_exit $bar
menu=$(wait_window "ORVEL") || fail "Exit did not return to the main menu (was the game still running?)"
wait_gone "BRIKX" || fail "the game window stayed"
[ "$("$reg" query "$key" joystick)" = off ] || fail "the joystick switch was not stored: $("$reg" query "$key" joystick)"
press "$menu" 165 147                    # "Quit"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$game_pid"
rc=$?
set -e
game_pid=
[ "$rc" = 0 ] || fail "Brikxgame ended with $rc"
echo "play.sh: a one-player game to its end, a match, Exit and Quit: exit code 0"
