#!/bin/sh
# One whole dialogue of the analysis program on the real window under Xvfb, keys from xdotool:
# the window at the diagram and at the report equals, pixel for pixel, the scripted driver's
# frames of the same dialogue (app_dialogue.drive); END's key ends the program with exit code 0.
# usage: app_dialogue.sh TREVANA TREVANA_DRIVE
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1; DRIVE=$2

( cd "$WORK" && "$DRIVE" --timeout 30 "$HERE/app_dialogue.drive" ) >"$WORK/drive.log" 2>&1 \
  || { cat "$WORK/drive.log"; fail "the driver run failed"; }
for frame in diagram report; do
  convert "$WORK/$frame.png" -depth 8 rgb:"$WORK/$frame.rgb" || fail "cannot read the driver's $frame frame"
done

# wait_for_frame NAME: waits until the window shows the driver's frame NAME (up to 20 s).
wait_for_frame() {
  wait_window_shows "$WORK/$1.rgb" 80 "the window never showed the driver's $1 frame"
  echo "window equals the driver's $1 frame"
}
# keys KEY...: one key at a time, with time for the program to take it.
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.15; done; }
# entry TEXT: a typed value ended with Enter.
entry() { xdotool type --delay 60 "$1"; sleep 0.1; keys Return; }

start_window Untitled "$PROGRAM"
wait_geometry "$WID" 640x400
focus_window "$WID"
sleep 0.5
keys space
sleep 0.3
entry 3
for value in 0 0 10 1 20 0; do entry "$value"; done
sleep 0.3
keys space
wait_geometry "$WID" 640x480
wait_for_frame diagram
keys space
sleep 0.3
for value in 1 0 100; do entry "$value"; done
sleep 0.3
keys space
sleep 0.3
keys 2
sleep 0.3
for value in 0 20 4; do entry "$value"; done
wait_for_frame report
keys space
sleep 0.3
keys 4
sleep 0.5
keys space
wait_exit 15
echo "PASS"
