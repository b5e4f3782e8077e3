#!/bin/sh
# Full screen keeping the frame's aspect: the window covers the 1280 x 1024 screen and shows the
# 640 x 400 frame scaled by two between black bars above and below (rows 112 to 911), equal to
# the driver's frame placed there.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1; DRIVE=$2; SCRIPTS=$3
( cd "$WORK" && "$DRIVE" --timeout 20 "$SCRIPTS/fullscreen_end.drive" ) >"$WORK/drive.log" 2>&1 \
  || { cat "$WORK/drive.log"; fail "the driver run failed"; }
convert "$WORK/fullscreen.png" -filter point -resize 200% -background black -gravity north \
  -splice 0x112 -extent 1280x1024 -depth 8 rgb:"$WORK/expected.rgb" \
  || fail "cannot place the driver's frame"

start_window Untitled "$PROGRAM"
wait_geometry "$WID" 1280x1024
wait_window_shows "$WORK/expected.rgb" 40 "the full-screen window does not show the letterboxed frame"
echo "full screen shows the frame scaled by two between bars"
focus_window "$WID"
xdotool key x
wait_exit 15
echo "PASS"
