#!/bin/sh
# The Pause key from the real keyboard (seen by the X11 key hook) pauses the program; the next
# key only ends the pause and is not delivered, the keys after it are.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
start_window Untitled "$1"
wait_geometry "$WID" 640x400
focus_window "$WID"
xdotool key Pause
sleep 0.3
xdotool key a
sleep 0.3
xdotool key b
GOT=$(timeout 15 xdotool search --sync --name "^got b\$" | head -1)
[ -n "$GOT" ] || fail "the key after the pause-ending key did not arrive alone (title: $(xdotool getwindowname "$WID"))"
echo "after Pause, a ended the pause and b arrived: $(xdotool getwindowname "$WID")"
xdotool key q
sleep 0.5
xdotool key x
wait_exit 15
echo "PASS"
