#!/bin/sh
# A screenshot of the window equals the driver's frame of the same screen pixel for pixel
# (SCREEN 12 at END's prompt, reached by the same keys in both).
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1; DRIVE=$2; SCRIPTS=$3
( cd "$WORK" && "$DRIVE" --timeout 20 "$SCRIPTS/echo_to_end.drive" ) >"$WORK/drive.log" 2>&1 \
  || { cat "$WORK/drive.log"; fail "the driver run failed"; }
convert "$WORK/driver.png" -depth 8 rgb:"$WORK/driver.rgb" || fail "cannot read the driver's frame"

start_window Untitled "$PROGRAM"
wait_geometry "$WID" 640x400
focus_window "$WID"
sleep 0.5
for text in Ada 21.5 "" 7; do
  [ -n "$text" ] && xdotool type --delay 60 "$text"
  xdotool key Return
  sleep 0.4
done
wait_geometry "$WID" 640x480
wait_window_shows "$WORK/driver.rgb" 40 "the window never showed the driver's frame"
echo "window screenshot equals the driver's frame ($(stat -c %s "$WORK/driver.rgb") bytes)"
focus_window "$WID"
xdotool key x
wait_exit 15
echo "PASS"
