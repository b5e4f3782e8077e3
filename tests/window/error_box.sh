#!/bin/sh
# The error box is a window named by its caption and answers keys and the mouse: Y continues
# the program, so does a click on Yes; Tab moves the focus to No and Enter answers it, which
# ends the program with exit code 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
start_window Untitled "$PROGRAM"
BOX=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #5\$" | head -1)
[ -n "$BOX" ] || fail "no box named Unhandled Error #5"
focus_window "$BOX"
xdotool key y
BOX2=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #6\$" | head -1)
[ -n "$BOX2" ] || fail "Y did not continue to the second error"
[ -z "$(xdotool search --onlyvisible --name "^Unhandled Error #5\$")" ] || fail "the first box is still open"
# The buttons sit centred at the bottom of the box: Yes (80 pixels wide) left of No, 12 apart.
size=$(geometry "$BOX2"); w=${size%x*}; h=${size#*x}
xdotool mousemove --window "$BOX2" $(( (w - 172) / 2 + 40 )) $(( h - 29 ))
sleep 0.2
xdotool click 1
BOX3=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #9\$" | head -1)
[ -n "$BOX3" ] || fail "a click on Yes did not continue to the third error"
focus_window "$BOX3"
xdotool key Tab
sleep 0.2
xdotool key Return
wait_exit 15
echo "PASS"
