#!/bin/sh
# With resizing allowed and nearest-pixel scaling, the window keeps the frame's aspect when the
# program starts, and a window resized by the user to twice the frame shows every frame pixel
# as a 2 x 2 block (the texture path), equal to the driver's frame scaled by two.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1; DRIVE=$2; SCRIPTS=$3
( cd "$WORK" && "$DRIVE" --timeout 20 "$SCRIPTS/scaled_end.drive" ) >"$WORK/drive.log" 2>&1 \
  || { cat "$WORK/drive.log"; fail "the driver run failed"; }
convert "$WORK/scaled.png" -filter point -resize 200% -depth 8 rgb:"$WORK/expected.rgb" \
  || fail "cannot scale the driver's frame"

start_window Untitled "$PROGRAM"
wait_geometry "$WID" 1024x639
echo "the window took the frame's aspect: 1024x639 (1024 / 1.6f cut toward zero)"
xdotool windowmove "$WID" 0 0
xdotool windowsize "$WID" 1280 800
wait_geometry "$WID" 1280x800
wait_window_shows "$WORK/expected.rgb" 40 "the stretched window does not show the frame scaled by two"
echo "the 1280x800 window equals the driver's frame scaled by two"
$XPY close "$WID"
wait_exit 15
echo "PASS"
