#!/usr/bin/env bash
# The window is placed where it was left: first run at the default place,
# moved and resized, closed, started again.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

start_display
INI="$XDG_CONFIG_HOME/Nolvik/Kerfa.ini"
fail() { echo "FAIL: $*"; [[ -f "$INI" ]] && cat "$INI"; exit 1; }

# Starts the program and checks that its window shows at "left top" with
# the client size "width height".
start_at() {
  "$BUILD/kerfa" >>"$XDG_RUNTIME_DIR/log" 2>&1 &
  APP_PID=$!
  WID=$(wait_window Kerfa)
  wait_until placed "$1" "$2" ||
    fail "window at $(window_origin "$WID") sized $(window_size "$WID"), not $1 sized $2"
}
# The window is at "left top" with the client size "width height".
placed() {
  [[ "$(window_origin "$WID")" == "$1" && "$(window_size "$WID")" == "$2" ]]
}

# First run: left 20, top 20, 640 x 480 widened to the minimum of 694
# (the outer size; the client area is 8 x 27 smaller).
start_at "20 20" "686 453"
xdotool windowmove "$WID" 150 120
xdotool windowsize "$WID" 800 560
wait_until placed "150 120" "800 560" || fail "the window was not moved and sized"
close_window "$WID"
wait_exit "$APP_PID"
APP_PID=
for line in Left=150 Top=120 Width=808 Height=587 WindowState=0; do
  grep -qx "$line" "$INI" || fail "no $line"
done

start_at "150 120" "800 560"
echo "PASS: the window comes back where it was left"
