#!/bin/sh
# The error box is a window named by its caption and answers keys: Y continues the program;
# Tab moves the focus to No and Enter answers it, which ends the program with exit code 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
start_window Untitled "$PROGRAM"
BOX=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #5\$" | head -1)
[ -n "$BOX" ] || fail "no box named Unhandled Error #5"
focus_window "$BOX"
xdotool key y
BOX2=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #9\$" | head -1)
[ -n "$BOX2" ] || fail "Y did not continue to the second error"
[ -z "$(xdotool search --onlyvisible --name "^Unhandled Error #5\$")" ] || fail "the first box is still open"
focus_window "$BOX2"
xdotool key Tab
sleep 0.2
xdotool key Return
wait_exit 15
echo "PASS"
