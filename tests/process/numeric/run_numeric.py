#!/usr/bin/env python3
"""Runs a process test of the waits and RANDOMIZE under the scripted driver.

usage: run_numeric.py PROGRAM SCRIPT [--stdout REGEX]... [--range NAME LOW HIGH]...
                      [--close-within MS] [--first-screen-lacks TEXT]

--stdout REGEX            the driver's output must match
--range NAME LOW HIGH     the screen shows NAME=value with LOW <= value <= HIGH
--close-within MS         the process ends within MS milliseconds of the end of the first
                          `screen` output (the script closes the window right after it)
--first-screen-lacks TEXT the first `screen` output does not contain TEXT
"""
import argparse
import re
import subprocess
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("script")
    ap.add_argument("--stdout", action="append", default=[])
    ap.add_argument("--range", nargs=3, action="append", default=[])
    ap.add_argument("--close-within", type=float)
    ap.add_argument("--first-screen-lacks")
    args = ap.parse_args()

    proc = subprocess.Popen([args.program, "--timeout", "30", args.script],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines = []
    screen_end = None
    for line in proc.stdout:
        lines.append(line)
        if screen_end is None and line.startswith("--- end ---"):
            screen_end = time.monotonic()
    proc.wait(timeout=120)
    ended = time.monotonic()
    err = proc.stderr.read()
    out = "".join(lines)
    print(out)
    print(err, file=sys.stderr)

    ok = True

    def fail(message):
        nonlocal ok
        print("FAIL: " + message)
        ok = False

    if proc.returncode != 0:
        fail(f"exit code {proc.returncode}, expected 0")
    for pattern in args.stdout:
        if not re.search(pattern, out, re.MULTILINE):
            fail(f"output does not match {pattern!r}")
    for name, low, high in args.range:
        found = re.search(rf"^{re.escape(name)}=(-?[0-9.]+)", out, re.MULTILINE)
        if not found:
            fail(f"{name} not shown")
            continue
        value = float(found.group(1))
        print(f"{name} = {value} (allowed {low} to {high})")
        if not float(low) <= value <= float(high):
            fail(f"{name} = {value} is outside {low} to {high}")
    if args.close_within is not None:
        if screen_end is None:
            fail("no screen before the close")
        else:
            delay = (ended - screen_end) * 1000
            print(f"close request to process end: {delay:.1f} ms")
            if delay > args.close_within:
                fail(f"the process took {delay:.1f} ms to end after the close")
    if args.first_screen_lacks is not None:
        screens = re.findall(r"^--- screen .*?^--- end ---$", out, re.MULTILINE | re.DOTALL)
        if not screens or args.first_screen_lacks in screens[0]:
            fail(f"the first screen shows {args.first_screen_lacks!r}")
    for finding in ("WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "runtime error:"):
        if finding in err:
            fail(f"sanitizer finding: {finding}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
