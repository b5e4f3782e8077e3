#!/bin/sh
# The real window opens at 1,024 x 552 titled "Untitled", then sizes itself to the 640 x 400
# text frame; a close request while the program cannot stop yet (an error box is open) leaves
# the window open, and the shutdown then ends the process with exit code 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
$XPY sizes 60 >"$WORK/sizes.log" 2>&1 &
WATCHER=$!
n=0; until grep -q ready "$WORK/sizes.log"; do n=$((n+1)); [ $n -gt 100 ] && fail "no watcher"; sleep 0.1; done

start_window Untitled "$PROGRAM"
wait_geometry "$WID" 640x400
grep -q "^create $WID 1024 552\$" "$WORK/sizes.log" || { cat "$WORK/sizes.log"; fail "the window was not created at 1024 x 552"; }
grep -q "^configure $WID 640 400\$" "$WORK/sizes.log" || fail "no reshape to 640 x 400"
echo "created 1024x552, then sized to 640x400"

BOX=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #5\$" | head -1)
[ -n "$BOX" ] || fail "no error box"
$XPY close "$WID"
sleep 1.5
xdotool getwindowgeometry "$WID" >/dev/null 2>&1 || fail "the close request destroyed the window"
kill -0 "$PID" 2>/dev/null || fail "the process ended while the program could not stop"
echo "window still open 1.5 s after the close request"
focus_window "$BOX"
xdotool key Return
wait_exit 15
kill "$WATCHER" 2>/dev/null
echo "PASS"
