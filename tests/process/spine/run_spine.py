#!/usr/bin/env python3
"""Runs a core process test under the scripted driver and checks its outcome.

usage: run_spine.py PROGRAM SCRIPT [--code N] [--stdout REGEX]... [--same-screens]
                    [--idle-cpu PERCENT]

--stdout REGEX     the driver's output must match (a screen or dialog printed by the script
                   proves the program was still running at that point)
--same-screens     the first two `screen` outputs must be equal (the program stood still)
--idle-cpu P       after the first `screen` output, the process's CPU time over 5 s must stay
                   below P percent of one core (read from /proc/<pid>/stat); a second 5 s
                   window is measured when the first is over, so that a moment of load from
                   outside the test does not count as the program's own cost
"""
import argparse
import os
import re
import subprocess
import sys
import time


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime (fields 14 and 15)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("script")
    ap.add_argument("--code", type=int, default=0)
    ap.add_argument("--stdout", action="append", default=[])
    ap.add_argument("--same-screens", action="store_true")
    ap.add_argument("--idle-cpu", type=float)
    args = ap.parse_args()

    started = time.monotonic()
    proc = subprocess.Popen([args.program, "--timeout", "30", args.script],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out_lines = []
    if args.idle_cpu is not None:
        # Read until the first screen block has ended: the prompt is up and waiting.
        for line in proc.stdout:
            out_lines.append(line)
            if line.startswith("--- end ---"):
                break
        hz = os.sysconf("SC_CLK_TCK")
        percent = None
        for window in range(2):
            before = cpu_ticks(proc.pid)
            t0 = time.monotonic()
            time.sleep(5)
            after = cpu_ticks(proc.pid)
            elapsed = time.monotonic() - t0
            measured = (after - before) / hz / elapsed * 100
            print(f"idle CPU while END waits: {measured:.2f}% of one core over {elapsed:.1f} s")
            percent = measured if percent is None else min(percent, measured)
            if percent < args.idle_cpu:
                break
    rest, err = proc.communicate(timeout=120)
    out = "".join(out_lines) + rest
    print(out)
    print(err, file=sys.stderr)
    print(f"exit code {proc.returncode} after {time.monotonic() - started:.2f} s")
    ok = True
    if proc.returncode != args.code:
        print(f"FAIL: exit code {proc.returncode}, expected {args.code}")
        ok = False
    for pattern in args.stdout:
        if not re.search(pattern, out, re.MULTILINE):
            print(f"FAIL: output does not match {pattern!r}")
            ok = False
    # The process ends with _exit, so a sanitizer cannot turn its findings into an exit code.
    for finding in ("WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "runtime error:"):
        if finding in err:
            print(f"FAIL: sanitizer finding: {finding}")
            ok = False
    if args.same_screens:
        screens = re.findall(r"^--- screen .*?^--- end ---$", out, re.MULTILINE | re.DOTALL)
        if len(screens) < 2 or screens[0] != screens[1]:
            print("FAIL: the program did not stand still between the two screens")
            ok = False
    if args.idle_cpu is not None and percent >= args.idle_cpu:
        print(f"FAIL: idle CPU {percent:.2f}% is not below {args.idle_cpu}%")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
