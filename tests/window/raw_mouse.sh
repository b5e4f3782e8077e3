#!/bin/sh
# Relative mouse movement from XInput2 raw motion reaches the program's mouse functions.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
start_window Untitled "$1"
wait_geometry "$WID" 640x400
xdotool mousemove --window "$WID" 100 100
sleep 0.5
xdotool mousemove_relative 7 3
MOVED=$(timeout 15 xdotool search --sync --name "^moved " | head -1)
[ -n "$MOVED" ] || fail "no relative movement reached the program"
echo "window title: $(xdotool getwindowname "$MOVED")"
$XPY close "$WID"
wait_exit 15
echo "PASS"
