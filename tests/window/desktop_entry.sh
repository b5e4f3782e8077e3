#!/bin/sh
# The installed program started as the menu starts it: make install into a scratch DESTDIR,
# the Exec line of the installed desktop entry run with that bin folder on PATH opens the
# window titled "Untitled" at the 640 x 400 text frame, the process is the installed
# program, and a close request ends it with exit code 0.
# usage: desktop_entry.sh BUILD_DIR
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
BUILD=$(cd "$1" && pwd)
DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr > "$WORK/install.log" 2>&1 \
  || { cat "$WORK/install.log"; fail "cmake --install failed"; }
ENTRY="$WORK/root/usr/share/applications/trevana.desktop"
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY" | head -1)
[ -n "$EXEC" ] || fail "the desktop entry has no Exec line"
# Field codes (%f, %u, ...) stand for files the menu would pass: none here.
EXEC=$(echo "$EXEC" | sed 's/ *%[A-Za-z]//g')
echo "Exec line: $EXEC"

cd "$WORK" || fail "no scratch folder"
# shellcheck disable=SC2086  # the Exec line is split into words as the menu splits it
start_window Untitled env PATH="$WORK/root/usr/bin:$PATH" $EXEC
wait_geometry "$WID" 640x400
[ "$(readlink "/proc/$PID/exe")" = "$WORK/root/usr/bin/trevana" ] \
  || fail "the window belongs to $(readlink "/proc/$PID/exe"), not the installed trevana"
echo "the installed trevana opened its window"
$XPY close "$WID"
wait_exit 15
echo "PASS"
