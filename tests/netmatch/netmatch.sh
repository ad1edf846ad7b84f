#!/usr/bin/env bash
# A network match between two copies of the game on one X display, each with a prefix of its
# own: one started with --host on a free port, the other with --join on the loopback, driven by
# xdotool keys. First a match played to its end (the joiner drops its pieces to the top): both
# windows then show the same two wells, each its own on the left, with "YOU WIN!" over the
# host's and "GAME OVER!" over the joiner's; before the joiner came, a client sent the host
# random bytes and was let go. Then a second match whose joiner is killed: the host says so in
# its own words within 5 seconds, with nobody winning, and plays on. Then a third whose joiner
# stalls (stopped, then let go on): both sides say the connection was lost, and neither shows
# "YOU WIN!". Screenshots land in build/screenshots/netmatch. Usage: netmatch.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$build/screenshots/netmatch
mkdir -p "$shots"
rm -f "$shots"/*.png
export SDL_AUDIODRIVER=dummy
# Discovery asks only this machine; nothing else is spoken to.
export BRIKX_DISCOVERY_TARGETS=127.0.0.1
# Wide enough for the two game windows side by side.
export BRIKX_X_SCREEN=1320x600x24
shot_prefix=$shots/
source "$(dirname "${BASH_SOURCE[0]}")/../xdriver.sh"
start_session

reg=$build/bin/brikxreg
key='HKLM\SOFTWARE\Orvel\Brikx'
host_prefix=$session/host
joiner_prefix=$session/joiner
install_game "$build" "$host_prefix" off
install_game "$build" "$joiner_prefix" off

# A port nobody listens on.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((30000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Whether the process PID still runs, in words for a failure.
running() { kill -0 "$1" 2>/dev/null && echo "it runs" || echo "it has ended"; }

# start PREFIX ARGUMENT: the game of PREFIX with ARGUMENT, its output in the session's
# PREFIX-NAME.log; sets started_pid.
start() {
  local log
  log=$session/$(basename "$1").log
  fail_logs+=("$log")
  (cd "$1/drive_c/Brikx" && BRIKX_PREFIX=$1 exec ./Brikxgame.exe "$2") >>"$log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
}
# The visible window named NAME of the process PID, or nothing.
window_of_pid() { search_windows --all --onlyvisible --pid "$1" --name "^$2\$" | head -1; }
gone() { [ -z "$(window_of_pid "$1" "$2")" ]; }
wait_window_of() { await_window window_of_pid "$1" "$2"; }
key() {  # WINDOW KEY...
  local w=$1; shift
  xdotool windowactivate --sync "$w" 2>/dev/null || true
  xdotool key --delay 15 "$@"
}
# The well of the game window WINDOW on side left|right, as a picture FILE: the wells lie at 102
# and 429 of the client area, which starts below the menu bar.
well() {
  local height bar x
  height=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  bar=$((height - 481))
  [ "$2" = left ] && x=102 || x=429
  /usr/bin/import -window "$1" png:- | /usr/bin/convert - -crop "110x231+$x+$((bar + 90))" +repage "$3"
}
# Whether no game runs in the game window WINDOW: "1 Player" (at 34 of its menu bar) is enabled,
# its caption drawn black rather than grey.
idle() {
  local darkest
  darkest=$(/usr/bin/import -window "$1" png:- | /usr/bin/convert - -crop "24x14+22+3" -colorspace Gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.25) }'
}
black_pixels() { /usr/bin/convert "$1" -fill white +opaque '#000000' -fill black -opaque '#000000' -negate -format '%[fx:round(mean*w*h)]' info:; }
# A host and a joiner of a new match on a free port, the match started: sets port, host_pid,
# host, joiner_pid and joiner. WHICH names the match in a failure.
start_match() {
  port=$(free_port) || fail "no free port"
  start "$host_prefix" "--host=$port"
  host_pid=$started_pid
  host=$(wait_window_of "$host_pid" BRIKX) || fail "no game window at --host"
  wait_for 100 listening "$port" || fail "the host does not listen on $port"
  start "$joiner_prefix" "--join=127.0.0.1:$port"
  joiner_pid=$started_pid
  joiner=$(wait_window_of "$joiner_pid" BRIKX) || fail "no game window at --join ($(running "$joiner_pid"))"
  wait_for 100 gone "$host_pid" "Host a network match" || fail "the $1 match did not start"
}

# ---- a match to its end ----
port=$(free_port) || fail "no free port"
start "$host_prefix" "--host=$port"
host_pid=$started_pid
host=$(wait_window_of "$host_pid" BRIKX) || fail "no game window at --host"
wait_window_of "$host_pid" "Host a network match" >/dev/null || fail "no hosting dialog at --host"
wait_for 100 listening "$port" || fail "the host does not listen on $port"
sleep 0.5
shot 01_hosting

# Noise first: the host lets that client go and goes on waiting.
head -c 4000 /dev/urandom >"/dev/tcp/127.0.0.1/$port" 2>/dev/null || true
sleep 0.5
listening "$port" || fail "the host stopped listening after a client sent noise"
shot 02_after_noise

start "$joiner_prefix" "--join=127.0.0.1:$port"
joiner_pid=$started_pid
joiner=$(wait_window_of "$joiner_pid" BRIKX) || fail "no game window at --join ($(running "$joiner_pid"))"
wait_for 100 gone "$host_pid" "Host a network match" || fail "the hosting dialog stayed"
wait_for 100 gone "$joiner_pid" "Join a network match" || fail "the join dialog stayed"
listening "$port" && fail "the host still listens once the match runs"
# Side by side, so both are seen at once.
xdotool windowmove "$host" 0 0 2>/dev/null || true
xdotool windowmove "$joiner" 660 0 2>/dev/null || true
sleep 1
shot 03_match_started

# The host steers its pieces to the left; the joiner drops every piece in the middle.
for round in $(seq 60); do
  key "$host" Left Left Left Left
  key "$joiner" $(printf 'Down %.0s' $(seq 22))
  sleep 0.6
  [ "$round" = 6 ] && shot 04_match_playing
  kill -0 "$host_pid" 2>/dev/null || fail "the host's game ended"
  kill -0 "$joiner_pid" 2>/dev/null || fail "the joiner's game ended"
  idle "$host" && idle "$joiner" && break
done
idle "$host" && idle "$joiner" || fail "the match did not end"
sleep 1.5
shot 05_match_over

well "$host" left "$session/host_left.png"
well "$host" right "$session/host_right.png"
well "$joiner" left "$session/joiner_left.png"
well "$joiner" right "$session/joiner_right.png"
cp "$session"/host_*.png "$session"/joiner_*.png "$shots/"
same() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
same "$session/host_left.png" "$session/joiner_right.png" || fail "the joiner does not show the host's well as it is"
same "$session/host_right.png" "$session/joiner_left.png" || fail "the host does not show the joiner's well as it is"
win=$(black_pixels "$session/host_left.png")
over=$(black_pixels "$session/host_right.png")
[ "$win" -gt 20 ] && [ "$over" -gt "$win" ] || fail "no 'YOU WIN!' over the host's well and 'GAME OVER!' over the joiner's ($win, $over)"

kill "$host_pid" "$joiner_pid"
wait "$host_pid" "$joiner_pid" 2>/dev/null || true

# ---- the joiner's game killed during a match ----
start_match second
sleep 2
kill -KILL "$joiner_pid"
killed_at=$(date +%s%N)
notice=$(wait_window_of "$host_pid" "Network match") ||
  fail "the host said nothing of the lost player"
said_in_ms=$(( ($(date +%s%N) - killed_at) / 1000000 ))
[ "$said_in_ms" -le 5000 ] || fail "the host took $said_in_ms ms to say the player was gone"
echo "the host told of the lost player after $said_in_ms ms"
sleep 0.3
shot 06_player_gone
# Still usable: the notice goes with Enter, and a one-player game starts and runs.
key "$notice" Return
wait_for 50 gone "$host_pid" "Network match" || fail "the notice did not close"
xdotool mousemove --window "$host" 34 10 click 1
sleep 2.5
well "$host" left "$session/a.png"
sleep 1.5
well "$host" left "$session/b.png"
same "$session/a.png" "$session/b.png" && fail "the host's window no longer plays after the lost connection"
shot 07_playing_on
kill "$host_pid"
wait "$host_pid" 2>/dev/null || true

# ---- the joiner stalls during a match ----
start_match third
xdotool windowmove "$host" 0 0 2>/dev/null || true
xdotool windowmove "$joiner" 660 0 2>/dev/null || true
sleep 2
kill -STOP "$joiner_pid"
host_notice=$(wait_window_of "$host_pid" "Network match") || fail "the host said nothing of the stalled player"
kill -CONT "$joiner_pid"
joiner_notice=$(wait_window_of "$joiner_pid" "Network match") || fail "the stalled side said nothing once it woke"
sleep 0.5
shot 08_stall_both_lost
# The notices go with Enter, so that the wells behind them can be read.
key "$host_notice" Return
key "$joiner_notice" Return
wait_for 50 gone "$host_pid" "Network match" || fail "the host's notice did not close"
wait_for 50 gone "$joiner_pid" "Network match" || fail "the joiner's notice did not close"
sleep 0.3
shot 09_stall_no_winner
well "$host" left "$session/stall_host.png"
well "$joiner" left "$session/stall_joiner.png"
cp "$session"/stall_*.png "$shots/"
# "YOU WIN!" over a well is black letters on white: neither side shows it.
for side in host joiner; do
  [ "$(black_pixels "$session/stall_$side.png")" -lt 20 ] || fail "the $side shows a message over its well after the stall"
done
echo "netmatch: passed"
