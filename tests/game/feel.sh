#!/usr/bin/env bash
# The game's Extras on a real X display of 1920 x 1080: rebound keys, hard drop, the shadow, the
# holding pause, full screen, the pause when the window loses the focus, and the replay of the
# game just played. The game is installed from the package into a temporary prefix and driven
# with xdotool on an X server of its own with a window manager (start_session); the screenshots
# land in build/screenshots/e2e/feel_*.png. Usage: feel.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$build/screenshots/e2e
mkdir -p "$shots"
export SDL_AUDIODRIVER=dummy
export BRIKX_X_SCREEN=1920x1080x24
shot_prefix=$shots/feel_
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"
start_session

reg=$build/bin/brikxreg
key='HKLM\SOFTWARE\Orvel\Brikx'
install_game "$build" "$BRIKX_PREFIX" off
install_dir=$BRIKX_PREFIX/drive_c/Brikx
# The player's choices: hard drop, the shadow and the holding pause on; player 1 plays on J, L,
# I, K (left, right, turn, down), drops on Space and turns back on U. The pause on focus loss is
# on, as the game comes.
extras="$key\\Extras"
for pair in harddrop=on turnback=on shadow=on holdingpause=on 'keys1=k49,k4c,k4a,k4b,k55,k20'; do
  "$reg" set "$extras" "${pair%%=*}" "${pair#*=}"
done

wait_window() { await_window window_of "$1"; }
wait_gone() { wait_for 100 no_window "$1"; }
press() { click "$@"; sleep 0.4; }
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
# The caption "PAUSED" over player 1's well: dark pixels in the middle of the white well.
well_has_dark() {  # WINDOW X Y W H (window coordinates)
  /usr/bin/import -window "$1" png:- 2>/dev/null |
    /usr/bin/convert png:- -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:minima]' info: |
    awk '{ exit !($1 < 0.3) }'
}

cd "$install_dir"
./Brikxgame.exe &
pids+=($!)
menu=$(wait_window "ORVEL") || fail "no main menu"
sleep 0.5
xdotool windowactivate --sync "$menu"
keys Right Return            # the arrow keys reach Start, Enter presses it
game=$(wait_window "BRIKX") || fail "Start did not open the game window"
sleep 0.8
xdotool windowactivate --sync "$game"

# ---- F2 starts a game; rebound keys move, turn and drop; the shadow shows the landing place ----
keys F2
sleep 0.3
keys j j i
shot rebound_shadow
keys l l l k k
keys space
shot hard_drop
keys u
sleep 1.2
shot after_drop

# ---- the holding pause: the turn key does nothing while paused ----
keys ctrl+p
shot paused_before
keys i j j
shot paused_after
cmp -s <(/usr/bin/convert "${shot_prefix}paused_before.png" rgb:-) <(/usr/bin/convert "${shot_prefix}paused_after.png" rgb:-) ||
  fail "a key changed the picture during a holding pause"
keys ctrl+p
sleep 0.5

# ---- full screen: F11; the scene at twice its size, centred on black ----
keys F11
sleep 1.5
shot fullscreen
geometry=$(xdotool getwindowgeometry "$game" | grep -o 'Geometry: [0-9x]*')
[ "$geometry" = "Geometry: 1920x1080" ] || fail "full screen: $geometry"
[ "$(pixel_at "$game" 5 1075)" = "#000000" ] || fail "no black border in full screen"
[ "$(pixel_at "$game" 1915 1075)" = "#000000" ] || fail "no black border on the right"

# ---- the focus goes to another window: the game pauses by itself ----
xmessage -geometry +50+50 "another program" &
pids+=($!)
sleep 1.5
xdotool search --name "xmessage" windowactivate --sync 2>/dev/null || true
sleep 1
shot focus_lost
xdotool windowactivate --sync "$game"
sleep 0.5
# The caption of the Pause item now reads "Continue": the game is paused.
keys ctrl+p                  # continue
sleep 1
keys F11                     # back to the window
sleep 1.5
shot windowed_again

# ---- play the game to its end with hard drops ----
"$reg" set "$extras" replayspeed 4     # read when the window is shown next; the menu says 4x from then
for round in $(seq 120); do
  window_of "High Score" >/dev/null 2>&1 && break
  case $((round % 4)) in
    0) keys j j j j space ;;
    1) keys l l l l space ;;
    2) keys i j space ;;
    3) keys i i l space ;;
  esac
  sleep 0.2
done
wait_window "High Score" >/dev/null || fail "the game did not end in a place in the table"
shot game_over
# Player 1's score as drawn: the counter's box below the menu bar (19 pixels high).
score_box() { /usr/bin/import -window "$game" png:- | /usr/bin/convert - -crop 45x11+228+129 +repage rgb:- | md5sum; }
played_score=$(score_box)
xdotool type --delay 30 "Tester"
xdotool key Return
wait_window "High Scores" >/dev/null || fail "no table after the name"
shot high_scores
xdotool key Return
wait_gone "High Scores" || fail "the table stayed"

# ---- Extras > Replay last game: the same game again, to the same end and score ----
extras_x=592
press "$game" $extras_x 10
keys Up Up Up Up
shot replay_item
keys Return
sleep 2
shot replaying
for _ in $(seq 600); do
  # The replay has ended when "1 Player" is drawn black again (available).
  darkest=$(/usr/bin/import -window "$game" png:- | /usr/bin/convert - -crop "24x14+22+3" -colorspace Gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.25) }' && break
  sleep 0.5
done
shot replay_end
[ "$(score_box)" = "$played_score" ] || fail "the replay ended with another score"
window_of "High Score" >/dev/null 2>&1 && fail "a replay asked for a name"

# ---- a replay stops at any key ----
press "$game" $extras_x 10
keys Up Up Up Up Return
sleep 1.5
keys shift
sleep 0.5
shot replay_stopped
echo "feel.sh: rebound keys, hard drop, shadow, holding pause, full screen, focus-loss pause, replay: all seen"
