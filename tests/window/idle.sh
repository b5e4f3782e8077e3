#!/bin/sh
# While the program waits in INPUT, the whole process uses under 5% of one core with the real
# window under Xvfb (CPU time from /proc over 5 s).
. "$(cd "$(dirname "$0")" && pwd)/window_lib.sh"
PROGRAM=$1
start_window Untitled "$PROGRAM"
wait_geometry "$WID" 640x400
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks "$PID"); t0=$(date +%s.%N)
sleep 5
after=$(ticks "$PID"); t1=$(date +%s.%N)
percent=$(awk -v a="$after" -v b="$before" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { printf "%.2f", (a - b) / hz / (t1 - t0) * 100 }')
echo "idle CPU while INPUT waits (real window, Xvfb): $percent% of one core"
$XPY close "$WID"
wait_exit 15
limit=${TREVANA_IDLE_LIMIT:-5}
awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p < l) }' || fail "idle CPU $percent% is not below $limit%"
echo "PASS"
