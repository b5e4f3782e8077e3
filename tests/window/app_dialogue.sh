#!/bin/sh
# Runs one whole dialogue on the real window under Xvfb with xdotool keys and compares the
# window at the diagram and at the report, pixel for pixel, with the scripted driver's frames of
# the same dialogue (app_dialogue.drive).
# usage: app_dialogue.sh TREVANA TREVANA_DRIVE
if [ -z "$APP_WINDOW_INNER" ]; then
  APP_WINDOW_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
trevana=$1; drive=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cd "$work" || exit 1

# The reference frames from the driver.
if ! "$drive" --timeout 30 "$here/app_dialogue.drive" > drive.txt 2>&1; then
  echo "driver run failed" >&2; cat drive.txt >&2; exit 1
fi

# Caps Lock may be left on by another test on this server.
xdotool key --clearmodifiers Escape 2>/dev/null
start_program() {
  "$trevana" > program.txt 2>&1 &
  pid=$!
  window=$(timeout 15 xdotool search --sync --name '^Untitled$' 2>/dev/null | head -n 1)
}
start_program
if [ -z "$window" ]; then
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; sleep 1; start_program
fi
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# Waits until the window shows exactly the reference frame FILE (up to 20 s).
wait_for_frame() {
  n=0
  while [ $n -lt 100 ]; do
    import -window "$window" shot.png 2>/dev/null
    diff=$(compare -metric AE shot.png "$1" null: 2>&1)
    [ "$diff" = "0" ] && return 0
    sleep 0.2; n=$((n + 1))
  done
  echo "window never matched $1 (last difference: $diff pixels)" >&2
  cp shot.png "/tmp/app_window_$(basename "$1")"
  return 1
}
# Sends one key and gives the program time to take it.
key() { xdotool key --delay 50 "$@"; sleep 0.4; }
typed() { xdotool type --delay 80 "$1"; sleep 0.4; }

status=0
sleep 1.5
key space
typed 3; key Return
typed 0; key Return; typed 0; key Return
typed 10; key Return; typed 1; key Return
typed 20; key Return; typed 0; key Return
key space
wait_for_frame diagram.png || status=1
key space
typed 1; key Return; typed 0; key Return; typed 100; key Return
key space
key 2
typed 0; key Return; typed 20; key Return; typed 4; key Return
wait_for_frame report.png || status=1
key space
key 4
key space
n=0
while kill -0 "$pid" 2>/dev/null && [ $n -lt 50 ]; do sleep 0.2; n=$((n + 1)); done
if kill -0 "$pid" 2>/dev/null; then
  echo "program did not end after END's key" >&2; status=1
else
  wait "$pid"; code=$?; pid=
  [ "$code" -eq 0 ] || { echo "exit code $code" >&2; status=1; }
fi
exit $status
