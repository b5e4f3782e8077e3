#!/usr/bin/python3
# Measures the whole process's CPU use while the analysis program waits for the user: at the
# banner's key wait, in INPUT, at the diagram's key wait, at the method menu, at the option menu
# and at END. The script (idle_waits.drive.in) prints the screen when it reaches each wait and
# then sleeps 9.5 s; this harness reads the process's CPU ticks from /proc over 4 s of that
# sleep (8 s when the first window is over the limit).
# usage: idle_waits.py TREVANA_DRIVE [LIMIT]  (fails when a wait uses LIMIT% of one core or
# more; 2 by default. Sanitizer builds pass a high limit, since they slow every wake-up.)
import os
import subprocess
import sys
import time

LIMIT_PERCENT = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
here = os.path.dirname(os.path.abspath(__file__))
ticks_per_second = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_second  # utime + stime

proc = subprocess.Popen([sys.argv[1], "--timeout", "30", os.path.join(here, "idle_waits.drive.in")],
                        stdout=subprocess.PIPE, text=True)
waits = ["banner", "INPUT", "diagram", "method menu", "option menu", "END"]
results = []
screen_title = None
for line in proc.stdout:
    if line.startswith("--- screen"):
        screen_title = line.strip()
    elif line.startswith("--- end ---") and len(results) < len(waits):
        time.sleep(0.5)
        # A second 4 s window is measured when the first is over the limit, so that a moment
        # of load from outside the program does not count as its own cost.
        percent = None
        for window in range(2):
            c0, t0 = cpu_seconds(proc.pid), time.monotonic()
            time.sleep(4.0)
            c1, t1 = cpu_seconds(proc.pid), time.monotonic()
            measured = 100.0 * (c1 - c0) / (t1 - t0)
            percent = measured if percent is None else min(percent, measured)
            if percent < LIMIT_PERCENT:
                break
        results.append((waits[len(results)], percent))
code = proc.wait()
failed = code != 0 or len(results) != len(waits)
for name, percent in results:
    print("%-12s %5.2f%% of one core" % (name, percent))
    if percent >= LIMIT_PERCENT:
        failed = True
if code != 0:
    print("driver exit code %d" % code)
sys.exit(1 if failed else 0)
