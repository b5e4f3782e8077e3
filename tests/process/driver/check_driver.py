#!/usr/bin/env python3
"""Process tests of the scripted driver: runs a program under it and checks the outcome.

usage: check_driver.py CASE PROGRAM SCRIPTS_DIR

CASE is one of:
  flow      echo_flow.drive: screen text and snapshot pixels in SCREEN 0 and SCREEN 12
  codes     exit codes: timeout 3, bad script 2, missing script 2, script ending early 3
  idle      CPU time of the whole process while the program waits in INPUT (< 2% of a core)
  latency   key press to echo frame delays (median and 95th percentile; reported only)
  stream    --stream: each line runs as it arrives (a reply comes before standard input
            ends), await answers with the first text found, a bad line gives 2 and the end
            of the input while the program runs gives 3
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zlib

BLACK = (0x00, 0x00, 0x00)
BLUE = (0x00, 0x00, 0xAA)
GREY = (0xAA, 0xAA, 0xAA)
YELLOW = (0xFF, 0xFF, 0x55)
LIGHT_RED = (0xFF, 0x55, 0x55)
WHITE = (0xFF, 0xFF, 0xFF)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def read_png(path):
    """Decodes an 8-bit RGB, non-interlaced PNG (what the driver writes) to rows of tuples."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 2, "expected 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def colours(rows, x0, y0, x1, y1):
    return {rows[y][x] for y in range(y0, y1) for x in range(x0, x1)}


def run(program, script, cwd, timeout_s="15", extra=()):
    started = time.monotonic()
    proc = subprocess.run([program, "--timeout", timeout_s, *extra, script], cwd=cwd,
                          capture_output=True, text=True, timeout=120)
    print(proc.stdout)
    print(proc.stderr, file=sys.stderr)
    print(f"exit code {proc.returncode} after {time.monotonic() - started:.2f} s")
    return proc


def screens(out):
    return re.findall(r"^--- screen (\S+) mode (\d+) ---\n(.*?)^--- end ---$", out,
                      re.MULTILINE | re.DOTALL)


def case_flow(program, scripts, work):
    proc = run(program, os.path.join(scripts, "echo_flow.drive"), work)
    check(proc.returncode == 0, f"exit code {proc.returncode}, expected 0")
    found = screens(proc.stdout)
    check(len(found) == 2, f"{len(found)} screens printed, expected 2")
    if len(found) == 2:
        size, mode, body = found[0]
        lines = body.split("\n")[:-1]
        check(size == "80x25" and mode == "0", f"text screen header {size} mode {mode}")
        check(lines[:6] == ["Driver test", "Name? Adaß", "Hello, Adaß", "Number? 21.5",
                            "Twice 43", "Enter for graphics?"], f"text screen lines {lines[:6]}")
        check(len(lines) == 25 and all(l == "" for l in lines[6:]), "rows 7 to 25 empty")
        size, mode, body = found[1]
        lines = body.split("\n")[:-1]
        check(size == "80x30" and mode == "12", f"graphics screen header {size} mode {mode}")
        check(len(lines) == 30, f"{len(lines)} graphics rows")
        if len(lines) == 30:
            check(lines[19] == " " * 29 + "Graphics text", f"row 20 reads {lines[19]!r}")
            check(lines[20].startswith("Value? 7"), f"row 21 reads {lines[20]!r}")
            check(lines[21].startswith("Got 7"), f"row 22 reads {lines[21]!r}")

    w, h, rows = read_png(os.path.join(work, "text.png"))
    check((w, h) == (640, 400), f"text snapshot is {w}x{h}")
    if (w, h) == (640, 400):
        title = colours(rows, 0, 0, 88, 16)
        check(title == {BLUE, YELLOW}, f"'Driver test' cells show {title}")
        prompt = colours(rows, 0, 16, 48, 32)
        check(prompt == {BLACK, GREY}, f"'Name? ' cells show {prompt}")
        check(colours(rows, 0, 200, 640, 400) == {BLACK}, "the lower half is empty")
    w, h, rows = read_png(os.path.join(work, "graphics.png"))
    check((w, h) == (640, 480), f"graphics snapshot is {w}x{h}")
    if (w, h) == (640, 480):
        # The diagonal (the last text row is blanked by END's prompt by now).
        check(rows[0][0] == YELLOW and rows[240][320] == YELLOW, "the diagonal is yellow")
        check(colours(rows, 100, 100, 200, 150) == {LIGHT_RED}, "the filled box is light red")
        check(rows[99][99] == BLACK and rows[120][201] == BLACK, "outside the box is black")
        text = colours(rows, 232, 304, 336, 320)
        check(text == {BLACK, WHITE}, f"'Graphics text' cells show {text}")


def case_codes(program, scripts, work):
    proc = run(program, os.path.join(scripts, "never.drive"), work, timeout_s="2")
    check(proc.returncode == 3, f"timed-out expect gave {proc.returncode}, expected 3")
    check("--- screen 80x25 mode 0 ---" in proc.stderr, "the screen follows the reason")
    check("Name?" in proc.stderr, "the screen shows the program's text")
    for name in ("bad_command.drive", "bad_key.drive", "missing.drive"):
        proc = run(program, os.path.join(scripts, name), work)
        check(proc.returncode == 2, f"{name} gave {proc.returncode}, expected 2")
    proc = run(program, os.path.join(scripts, "ends_early.drive"), work)
    check(proc.returncode == 3, f"a script ending early gave {proc.returncode}, expected 3")
    check("--- screen" in proc.stdout + proc.stderr, "the screen is printed")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def case_idle(program, scripts, work):
    proc = subprocess.Popen([program, "--timeout", "30", os.path.join(scripts, "idle_input.drive")],
                            cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for line in proc.stdout:
        if line.startswith("--- end ---"):
            break
    hz = os.sysconf("SC_CLK_TCK")
    before, t0 = cpu_ticks(proc.pid), time.monotonic()
    time.sleep(5)
    after, elapsed = cpu_ticks(proc.pid), time.monotonic() - t0
    percent = (after - before) / hz / elapsed * 100
    print(f"idle CPU while INPUT waits (headless): {percent:.2f}% of one core over {elapsed:.1f} s")
    proc.communicate(timeout=60)
    check(proc.returncode == 0, f"exit code {proc.returncode}")
    limit = float(os.environ.get("TREVANA_IDLE_LIMIT", "2.0"))
    check(percent < limit, f"idle CPU {percent:.2f}% is not below {limit}%")


def case_latency(program, scripts, work):
    proc = run(program, os.path.join(scripts, "latency.drive"), work, extra=("--latency",))
    check(proc.returncode == 0, f"exit code {proc.returncode}")
    samples = sorted(int(m) for m in re.findall(r"^latency (\d+)$", proc.stderr, re.MULTILINE))
    check(len(samples) >= 50, f"{len(samples)} latency samples")
    if samples:
        median = samples[len(samples) // 2]
        p95 = samples[min(len(samples) - 1, int(len(samples) * 0.95))]
        print(f"key press to echo frame: median {median} ms, 95th percentile {p95} ms "
              f"over {len(samples)} keys")


def start_stream(program, work):
    return subprocess.Popen([program, "--timeout", "10", "--stream", "-"], cwd=work,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, bufsize=1)


def send(proc, line):
    proc.stdin.write(line + "\n")
    proc.stdin.flush()


def case_stream(program, scripts, work):
    # The driver answers each line while its standard input is still open: the reply to
    # `await` arrives before the next line is written.
    proc = start_stream(program, work)
    send(proc, "await Nothing like this || Name?")
    check(proc.stdout.readline() == "--- found 2 ---\n", "await names the second text")
    send(proc, "type Ada")
    send(proc, "press Enter")
    send(proc, "await Hello, Ada")
    check(proc.stdout.readline() == "--- found 1 ---\n", "await sees the echoed name")
    send(proc, "screen")
    check(proc.stdout.readline().startswith("--- screen 80x25"), "screen prints at once")
    for line in ["type 21.5", "press Enter", "expect Enter for graphics?", "press Enter",
                 "expect Value?", "type 7", "press Enter", "expect Press any key to continue",
                 "press x", "exit"]:
        send(proc, line)
    out, err = proc.communicate(timeout=60)
    check(proc.returncode == 0, f"streamed session gave {proc.returncode}, expected 0: {err}")

    # A bad line in the middle of a running session: 2 with the line's number.
    proc = start_stream(program, work)
    send(proc, "expect Name?")
    send(proc, "# a comment")
    send(proc, "frobnicate")
    out, err = proc.communicate(timeout=60)
    check(proc.returncode == 2, f"a bad streamed line gave {proc.returncode}, expected 2")
    check("-: line 3: unknown command: frobnicate" in err, f"the message names the line: {err}")
    for bad in ["await", "await A ||", "await || B", "await A ||  || B", "sleep 5\0x",
                "sleep 5x", "sleep -1"]:
        proc = start_stream(program, work)
        out, err = proc.communicate(bad + "\n", timeout=60)
        check(proc.returncode == 2, f"'{bad}' gave {proc.returncode}, expected 2")

    # The input ends while the program waits: 3 with the screen, as a script file ending early.
    proc = start_stream(program, work)
    out, err = proc.communicate("expect Name?\n", timeout=60)
    check(proc.returncode == 3, f"the end of a streamed script gave {proc.returncode}, expected 3")
    check("--- screen" in err, "the screen is printed")


def main():
    case, program, scripts = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as work:
        {"flow": case_flow, "codes": case_codes, "idle": case_idle,
         "latency": case_latency, "stream": case_stream}[case](program, scripts, work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
