# Shared parts of the window tests (POSIX sh, sourced): an X server of the test's own, the
# program started with one retry, window lookup, geometry and exit waits.
# Runs the calling script again under its own Xvfb unless it already has one.
if [ -z "$TREVANA_IN_XVFB" ]; then
  TREVANA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi
HERE=$(cd "$(dirname "$0")" && pwd)
XPY="/usr/bin/python3 $HERE/xwindow.py"
WORK=$(mktemp -d)
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$WORK/program.log" ] && { echo "--- program output"; cat "$WORK/program.log"; }
  exit 1
}

# start_window TITLE PROGRAM [ARGS]: starts the program and waits for its visible window
# named TITLE (sets PID and WID). freeglut occasionally fails to open a display that has just
# started: then the program is started once more.
start_window() {
  title=$1; shift
  for attempt in 1 2; do
    "$@" >"$WORK/program.log" 2>&1 &
    PID=$!
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$WID" ] && return 0
    kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; PID=""
    echo "attempt $attempt: no window named $title"; cat "$WORK/program.log"
    sleep 1
  done
  fail "the window $title did not appear"
}

# geometry ID: prints WxH of a window.
geometry() {
  xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'
}

# wait_geometry ID WxH [SECONDS]: waits until the window has that size.
wait_geometry() {
  n=0; limit=$(( ${3:-15} * 10 ))
  while [ "$(geometry "$1")" != "$2" ]; do
    n=$((n + 1)); [ $n -gt $limit ] && fail "window $1 is $(geometry "$1"), expected $2"
    sleep 0.1
  done
}

# wait_exit SECONDS: waits for the program to end and checks its exit code is 0.
wait_exit() {
  n=0; limit=$(( $1 * 10 ))
  while kill -0 "$PID" 2>/dev/null; do
    n=$((n + 1)); [ $n -gt $limit ] && fail "the program did not end within $1 s"
    sleep 0.1
  done
  wait "$PID"; code=$?; PID=""
  [ "$code" -eq 0 ] || fail "exit code $code, expected 0"
}

# focus_window ID: gives the window the keyboard focus (there is no window manager).
focus_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
}

# wait_window_shows EXPECTED.rgb TRIES MESSAGE: takes screenshots of $WID every 0.25 s until one
# equals the raw 8-bit RGB file byte for byte; after TRIES attempts it fails with MESSAGE.
wait_window_shows() {
  n=0
  while :; do
    import -window "$WID" png:"$WORK/window.png" 2>/dev/null &&
      convert "$WORK/window.png" -depth 8 rgb:"$WORK/window.rgb" 2>/dev/null &&
      cmp -s "$WORK/window.rgb" "$1" && return 0
    n=$((n + 1))
    if [ $n -gt "$2" ]; then
      [ -f "$WORK/window.rgb" ] && cmp -l "$WORK/window.rgb" "$1" | wc -l | sed 's/^/differing bytes: /'
      fail "$3"
    fi
    sleep 0.25
  done
}
