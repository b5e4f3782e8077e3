#!/bin/sh
# The window follows the frame: 640 x 400 for the text screen (snapping back after the user
# resizes it), 640 x 480 once the program has switched to SCREEN 12. The text that gets it
# there is typed with xdotool into INPUT. A close request then ends the process with 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
start_window Untitled "$PROGRAM"
wait_geometry "$WID" 640x400
xdotool windowsize "$WID" 800 600
wait_geometry "$WID" 640x400
echo "snapped back to 640x400 after a resize to 800x600"
focus_window "$WID"
sleep 0.5
xdotool type --delay 60 "Ada"
xdotool key Return
sleep 0.3
xdotool type --delay 60 "21.5"
xdotool key Return
sleep 0.3
xdotool key Return
wait_geometry "$WID" 640x480
echo "resized to 640x480 for SCREEN 12"
$XPY close "$WID"
wait_exit 15
echo "PASS"
