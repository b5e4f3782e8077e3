#!/bin/sh
# The real window opens at 1,024 x 552 titled "Untitled", then sizes itself to the 640 x 400
# text frame; a close request while an error box is open takes the box down as if answered No
# and ends the process with exit code 0 at once.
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
started=$(date +%s%N)
wait_exit 5
echo "the close request with the box open ended the program in $(( ($(date +%s%N) - started) / 1000000 )) ms"
kill "$WATCHER" 2>/dev/null
echo "PASS"
