#!/bin/sh
# The title a program sets reaches the window, and Ctrl+Break from the real keyboard (the
# Pause key with Ctrl, seen by the X11 key hook) ends the program with exit code 0.
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
TITLED=$1; ECHO=$2
start_window "Trevana title test" "$TITLED"
echo "the window carries the program's title"
$XPY close "$WID"
wait_exit 15

start_window Untitled "$ECHO"
wait_geometry "$WID" 640x400
focus_window "$WID"
xdotool key ctrl+Pause
wait_exit 15
echo "Ctrl+Break ended the program"
echo "PASS"
