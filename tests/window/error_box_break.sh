#!/bin/sh
# Ctrl+Break typed into the error box, or into the program's window while the box is open,
# takes the box down as if answered No and ends the program with exit code 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
for target in box window; do
  start_window Untitled "$PROGRAM"
  BOX=$(timeout 20 xdotool search --sync --onlyvisible --name "^Unhandled Error #5\$" | head -1)
  [ -n "$BOX" ] || fail "no error box"
  if [ "$target" = box ]; then focus_window "$BOX"; else focus_window "$WID"; fi
  started=$(date +%s%N)
  xdotool key ctrl+Break
  wait_exit 5
  echo "Ctrl+Break in the $target ended the program in $(( ($(date +%s%N) - started) / 1000000 )) ms"
done
echo "PASS"
