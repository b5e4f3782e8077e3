#!/usr/bin/env python3
"""Key-storm soak of the analysis program through the scripted driver.

Runs trevana-drive --stream and writes its script while the program runs: random sessions
through every screen (banner, influence line, diagram, vehicle, the three methods, report, the
option menu: new position, new vehicle, restart, end) with junk keys that INPUT refuses,
typed-ahead bursts, counts above 50 that raise error 9 (answered Yes or No), Pause and a key,
close requests and Break / Ctrl+Break at random moments. A model of the dialogue says what each
step must show next; the driver's `await` reports the screen text or an error dialog, and the
soak checks it. Every session that ends must end with exit code 0; a driver timeout (exit 3) is
a hang. The driver's resident memory (VmRSS) is sampled every second.

One long session (most of the run) avoids the ending keys: restarts, new vehicles, long tables,
error dialogs answered Yes. Its memory must stay flat: after the warm-up (--warmup seconds, and
at least until the option menu first shows, when every screen has been through) the lowest
VmRSS of any 10 s may exceed the highest such floor of the warm-up by at most
--memory-limit-mb. (Frames in flight and INPUT's snapshots of the page come and go within
seconds; a leak lifts the floor and keeps it lifted.)

A failing session's script (replayable with `trevana-drive SCRIPT`), the driver's messages and
the screen are kept in --keep. The seed is printed; --seed replays the same run.

usage: soak.py DRIVE [--seconds S | --minutes M] [--seed N] [--keep DIR] [--long-share F]
               [--warmup S] [--memory-limit-mb M] [--memory check|report] [--timeout S]
"""
import argparse
import collections
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# ---- Keys --------------------------------------------------------------------------------

# Keys that put something in the keyboard buffer: each ends a "Press any key" wait.
DISMISS_KEYS = ["Space", "Enter", "Esc", "Tab", "Backspace", "Delete", "Home", "Up", "F1",
                "F10", "alt+x", "ctrl+a", "shift+F1", "a", "q", "Z", "7", "e", "E", "4", "."]
# Keys that INPUT refuses or ignores in a number field whatever was typed before them (no
# digits, sign, point, exponent letter, quote, nor "&", which starts a hexadecimal field).
INPUT_JUNK_KEYS = ["F1", "F5", "F12", "Up", "Down", "Left", "Right", "Home", "End", "PageUp",
                   "PageDown", "Insert", "Delete", "Esc", "Tab", "Space", "alt+x", "shift+F1",
                   "ctrl+a", "ctrl+b", "a", "x", "Q", "z", "!", "*", "/", ",", ";", "?", "=",
                   "(", "$"]
# The printable ones, for typed-ahead bursts (`queue`).
QUEUE_JUNK = "abcfghijklmnopqrstuvwxyzABCFGHKXYZ!#$%'()*/:;<=>?@[]^_`{|}~ ,"
# Keys that the menus discard (anything but 1 to 4).
MENU_JUNK_KEYS = ["Space", "Enter", "Esc", "F2", "Down", "alt+x", "5", "0", "9", "e", "x", "E"]
# Plain keys that end a pause (a modifier would end it by itself).
RESUME_KEYS = ["Space", "x", "5", "F3", "Enter", "e"]

# Dialog lines allowed in each phase when a count above 50 is in play.
PHASE_LINES = {
    "points": set(range(244, 256)),
    "diagram": set(range(280, 296)),
    "vehicle": set(range(204, 215)),
    "method1": set(range(142, 159)) | set(range(167, 184)),
    "travel": set(range(114, 132)) | set(range(161, 165)) | set(range(167, 184)),
}
MAX_DIALOGS_PER_PHASE = 3000


class SessionFailure(Exception):
    pass


class SessionEnded(Exception):
    """The session ended as the model said it would (exit code checked)."""


# ---- One driver process --------------------------------------------------------------------

class Driver:
    def __init__(self, drive, timeout, workdir, stats):
        self.timeout = timeout
        self.stats = stats
        self.script = []
        self.stderr = []
        self.replies = queue.Queue()
        # A fixed mmap threshold: glibc otherwise raises it after the first large block is
        # freed, and from then on keeps page-sized blocks (screen pages, frames, INPUT's
        # snapshots) in the heap: a one-time step of several MB at a random moment that would
        # hide or fake a leak. Fixed, every large block goes back to the system when freed.
        env = dict(os.environ, MALLOC_MMAP_THRESHOLD_="65536")
        self.proc = subprocess.Popen([drive, "--timeout", str(timeout), "--stream", "-"],
                                     cwd=workdir, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1,
                                     errors="replace")
        self.rss = []  # (monotonic time, kB)
        self.alive = True
        threading.Thread(target=self._read_stdout, daemon=True).start()
        threading.Thread(target=self._read_stderr, daemon=True).start()
        threading.Thread(target=self._sample, daemon=True).start()

    def _read_stdout(self):
        block = None
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            if block is not None:
                if line == "--- end ---":
                    self.replies.put(block)
                    block = None
                else:
                    block[2].append(line)
                continue
            m = re.match(r'^--- found (\d+) ---$', line)
            if m:
                self.replies.put(("found", int(m.group(1)), []))
                continue
            m = re.match(r'^--- dialog "(.*)" ---$', line)
            if m:
                block = ("dialog", m.group(1), [])
                continue
            if line.startswith("--- screen"):
                block = ("screen", line, [])
        self.replies.put(("eof", 0, []))

    def _read_stderr(self):
        for line in self.proc.stderr:
            self.stderr.append(line)

    def _sample(self):
        path = "/proc/%d/status" % self.proc.pid
        while self.proc.poll() is None:
            try:
                with open(path) as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            self.rss.append((time.monotonic(), int(line.split()[1])))
                            break
            except OSError:
                break
            time.sleep(1.0)

    def send(self, line):
        self.script.append(line)
        if line.split(" ", 1)[0] in ("type", "queue"):
            self.stats["keys"] += len(line.split(" ", 1)[1])
        elif line.startswith("press "):
            self.stats["keys"] += len(line.split()[1:])
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            self.fail_from_exit("the driver ended while a line was written")

    def reply(self):
        try:
            kind, first, lines = self.replies.get(timeout=self.timeout + 60)
        except queue.Empty:
            raise SessionFailure("no answer from the driver within %d s (hang)" %
                                 (self.timeout + 60))
        if kind == "eof":
            self.fail_from_exit("the driver ended before answering")
        return kind, first, lines

    def fail_from_exit(self, what):
        try:
            code = self.proc.wait(timeout=self.timeout + 30)
        except subprocess.TimeoutExpired:
            code = None
        raise SessionFailure("%s (exit code %s)" % (what, code))

    def finish(self):
        """Sends `exit` and waits for the program's end: exit code 0 is required."""
        self.send("exit")
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            code = self.proc.wait(timeout=self.timeout + 60)
        except subprocess.TimeoutExpired:
            raise SessionFailure("the program did not end (hang)")
        self.stats["exit codes"][code] += 1
        if code != 0:
            raise SessionFailure("exit code %d, expected 0" % code)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass


# ---- The dialogue model --------------------------------------------------------------------

def number_text(rng, low, high, decimals=True):
    """A number INPUT accepts as typed: optional sign, no leading zeros, up to 2 decimals."""
    value = rng.randint(low, high)
    text = str(value)
    if decimals and rng.random() < 0.4:
        text += "." + str(rng.randint(0, 99)).zfill(rng.choice([1, 2]))[:2]
    if text.startswith("-") and text[1:] in ("0", "0.0", "0.00"):
        text = text[1:]
    return text


def str_of_integer(n):
    return (" %d" % n) if n >= 0 else "%d" % n


class Session:
    def __init__(self, driver, rng, long_run, deadline, stats):
        self.d = driver
        self.rng = rng
        self.long = long_run
        self.deadline = deadline
        self.stats = stats
        self.point_rows = 0
        self.axle_rows = 0
        self.axle_index = 0  # the axle count rounded as an index (the vehicle length's)
        self.point_index = 0  # the point count rounded as an index (the diagram's last point)
        self.rounds = 0
        self.first_menu_at = None  # when the option menu first showed: every screen seen
        self.max_rounds = rng.randint(1, 4)

    # -- helpers --

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, seq):
        return self.rng.choice(seq)

    def end_now(self, how):
        self.stats["ends"][how] += 1
        self.d.finish()
        raise SessionEnded(how)

    def interrupt(self):
        """Close, Break or Ctrl+Break (sometimes while paused): the program must end with 0."""
        if self.chance(0.2):
            self.d.send("press Pause")
        how = self.pick(["close", "press Break", "press ctrl+Break"])
        self.d.send(how)
        self.end_now(how.replace("press ", ""))

    def maybe_interrupt(self, p=0.04):
        if not self.long and self.chance(p):
            self.interrupt()

    def maybe_pause(self):
        if self.chance(0.08):
            self.d.send("press Pause")
            if self.chance(0.5):
                self.d.send("sleep %d" % self.rng.randint(5, 120))
            self.stats["pauses"] += 1
            self.d.send("press " + self.pick(RESUME_KEYS))

    def errors_possible(self):
        return (self.point_rows > 50 or self.axle_rows > 50 or not 0 <= self.axle_index <= 50
                or not 0 <= self.point_index <= 50)

    def await_screen(self, texts, phase=None):
        """Waits for one of texts; error dialogs on the way are checked and answered."""
        dialogs = 0
        while True:
            self.d.send("await " + " || ".join(texts))
            kind, first, lines = self.d.reply()
            if kind == "found":
                return texts[first - 1]
            if kind != "dialog":
                raise SessionFailure("unexpected reply %s" % kind)
            dialogs += 1
            text = "\n".join(lines)
            m = re.search(r"Line:(\d+)", text)
            line = int(m.group(1)) if m else -1
            allowed = PHASE_LINES.get(phase, set()) if self.errors_possible() else set()
            if first != "Unhandled Error #9" or "Subscript out of range" not in text or \
                    line not in allowed:
                raise SessionFailure("unexpected dialog in %s: %r %r" % (phase, first, text))
            if dialogs > MAX_DIALOGS_PER_PHASE:
                raise SessionFailure("more than %d dialogs in %s" % (MAX_DIALOGS_PER_PHASE,
                                                                      phase))
            self.stats["dialogs"] += 1
            if not self.long and self.chance(0.05):
                # The box taken down by the shutdown, or answered No: the program ends.
                how = self.pick(["answer no", "answer no", "close", "press Break",
                                 "press ctrl+Break"])
                self.d.send(how)
                self.end_now("dialog: " + how)
            self.d.send("answer yes")

    def dismiss(self):
        self.maybe_pause()
        self.d.send("press " + self.pick(DISMISS_KEYS))

    def type_value(self, text):
        """Types a value into INPUT with refused keys mixed in, then Enter."""
        if self.chance(0.3):
            # Typed ahead: the whole field with printable junk, then Enter.
            chars = []
            for c in text:
                if self.chance(0.2):
                    chars.append(self.pick(QUEUE_JUNK))
                chars.append(c)
            if chars:
                self.d.send("queue " + "".join(chars[:14]) if len(chars) <= 14 else
                            "type " + "".join(chars))
        else:
            if self.chance(0.1):
                self.d.send("press Backspace")
            if self.chance(0.1):
                self.d.send("type 7")
                self.d.send("press Backspace")
            for c in text:
                if self.chance(0.15):
                    self.d.send("press " + self.pick(INPUT_JUNK_KEYS))
                self.d.send("type " + c)
            if self.chance(0.15):
                self.d.send("press " + self.pick(INPUT_JUNK_KEYS))
            if text and text[0] != "0" and text.lstrip("-").isdigit() and len(text) < 5 and \
                    text != "-" and self.chance(0.2):
                self.d.send("type 3")
                self.d.send("press Backspace")
        if not self.long and self.chance(0.01):
            self.interrupt()  # in the middle of an INPUT
        self.d.send("press Enter")

    def count_text(self, big_allowed):
        if big_allowed and self.chance(0.12 if self.long else 0.1):
            return str(self.rng.randint(51, 52))
        r = self.rng.random()
        if r < 0.05:
            return self.pick(["0", "", "-2", "0.5"])
        if r < 0.1:
            return self.pick(["1.5", "2.5", "3.7"])
        if self.long and self.chance(0.25):
            return str(self.rng.randint(10, 30))
        return str(self.rng.randint(1, 6))

    @staticmethod
    def rows_of(count_text):
        value = float(count_text) if count_text not in ("", "-") else 0.0
        return int(value) if value >= 1 else 0

    # -- screens --

    def banner(self):
        self.await_screen(["(user accepts responsibity)"])
        self.d.send("expect Press any key to Continue")
        self.maybe_interrupt()
        count = self.count_text(big_allowed=True)
        if self.chance(0.2) and count:
            # Typed ahead: the key that ends the banner and the count in one burst.
            self.d.send("queue " + self.pick("xq7 ") + count)
            self.d.send("press Enter")
            self.await_screen(["Position      X             Y"])
        else:
            self.dismiss()
            self.await_screen([" Enter number of coordinates to define the I.L. Diagram:"])
            self.maybe_interrupt()
            self.type_value(count)
        return lambda: self.points(count)

    def points(self, count):
        self.point_rows = self.rows_of(count)
        # A negative count makes the diagram reach ilX(count): error 9 there is expected.
        self.point_index = round(float(count)) if count not in ("", "-") else 0  # ties to even
        x = self.rng.randint(-5, 5)
        for _ in range(min(self.point_rows, 50)):
            x += self.rng.randint(1, 8)
            self.type_value(str(x))
            self.type_value(self.pick(["", "0", number_text(self.rng, -3, 3)]))
        self.await_screen(["Press any key to Continue"], "points")
        self.maybe_interrupt()
        self.dismiss()
        self.await_screen(["Influence Line Diagram"], "diagram")
        self.await_screen(["Press any key to Continue"], "diagram")
        self.maybe_interrupt()
        return self.vehicle

    def vehicle(self):
        count = self.count_text(big_allowed=True)
        if self.chance(0.2) and count:
            self.d.send("queue " + self.pick("xq7 ") + count)
            self.d.send("press Enter")
            self.await_screen(["Axle No.      X(m)          P(kN)"])
        else:
            self.dismiss()
            self.await_screen(["Enter Number of Axles to Define the Vehicle:"])
            self.maybe_interrupt()
            self.type_value(count)
        return self.axles(count)

    def axles(self, count):
        # The axle rows for a count already typed, then the vehicle's summary.
        self.axle_rows = self.rows_of(count)
        self.axle_index = round(float(count)) if count else 0  # ties to even, as BASIC
        weight = 0
        for _ in range(min(self.axle_rows, 50)):
            self.type_value(number_text(self.rng, 0, 12))
            load = self.rng.randint(-10, 300)
            weight += load
            self.type_value(str(load))
        self.await_screen(["Centriod will be used as Reference for Vehicle Position"], "vehicle")
        # Junk refused by INPUT leaves the loads as typed: the weight shows it.
        self.d.send("expect Total Vehicle Weight        = %s  kN" % str_of_integer(weight))
        self.await_screen(["Press any key to Continue"], "vehicle")
        self.maybe_interrupt()
        return lambda: self.methods(dismiss_first=True)

    def choose(self, option):
        """At a menu (ReadOption): discarded keys, maybe typed ahead, then the option."""
        self.maybe_pause()
        if self.chance(0.2):
            self.d.send("queue " + "".join(self.pick("xyz59 e0!") for _ in
                                           range(self.rng.randint(1, 5))) + option)
            return
        for _ in range(self.rng.choice([0, 0, 1, 2])):
            self.d.send("press " + self.pick(MENU_JUNK_KEYS))
        self.d.send("press " + option)

    def methods(self, dismiss_first):
        if dismiss_first:
            self.dismiss()
        self.await_screen(["(3) Vehicle at defined location"])
        self.maybe_interrupt()
        big = self.errors_possible()
        weights = [1, 1, 2, 1] if not big else [0, 1, 2, 1]
        method = self.rng.choices(["1", "2", "3", "4"], weights)[0]
        self.choose(method)
        if method == "1":
            table_end_phase = "method1"
        else:
            table_end_phase = "travel"
            if method == "2":
                self.await_screen(["Enter start postion of first axle ?"])
                start = self.rng.randint(-20, 30)
                self.type_value(str(start))
                self.await_screen(["Enter finish postion of first axle ?"])
                self.type_value(str(start + self.rng.randint(1, 60)))
                self.await_screen(["Enter number of increments"])
                top = 3 if big else (150 if self.long and self.chance(0.3) else 12)
                self.type_value(str(self.rng.randint(1, top)))
            else:
                self.await_screen(["Enter postion of first axle ?"])
                self.type_value(number_text(self.rng, -10, 40))
        if not self.long and self.chance(0.03):
            self.interrupt()  # while the table is printed
        self.maybe_pause()
        self.await_screen(["Press any key to Continue"], table_end_phase)
        self.d.send("expect Max Effect =")
        self.d.send("expect with vehicle centroid =")
        return self.report

    def report(self):
        self.maybe_interrupt()
        self.rounds += 1
        if not self.long and self.chance(0.15):
            # Two keys typed ahead: the first ends the wait, an "e" seen by the loop test
            # ends the program; if it comes too late the menu discards it.
            self.d.send("queue " + self.pick("xe ") + "e")
            if self.await_screen(["Press any key to continue", "4. End"]) == \
                    "Press any key to continue":
                self.d.send("press " + self.pick(DISMISS_KEYS))
                self.end_now("typed-ahead e")
            return self.menu
        if self.chance(0.1):
            self.d.send("queue " + self.pick("xe ") + self.pick("xz!"))
        else:
            self.dismiss()
        return self.menu

    def menu(self):
        self.await_screen(["4. End"])
        if self.first_menu_at is None:
            self.first_menu_at = time.monotonic()
        self.maybe_interrupt()
        if self.long:
            done = time.monotonic() >= self.deadline
            option = "4" if done else self.rng.choices(["1", "2", "3"], [4, 3, 1])[0]
            if self.errors_possible() and option == "1":
                option = "3"  # the extra points or axles would fill every table with dialogs
        else:
            done = self.rounds >= self.max_rounds
            option = self.rng.choices(["1", "2", "3", "4"], [3, 3, 1, 6 if done else 1])[0]
        self.choose(option)
        if option == "1":
            return lambda: self.methods(dismiss_first=False)
        elif option == "2":
            self.await_screen(["Enter Number of Axles to Define the Vehicle:"])
            self.d.send("press Backspace")  # Backspace on an empty field does nothing
            return self.type_value_and_axles
        elif option == "3":
            self.stats["restarts"] += 1
            self.point_rows = self.axle_rows = self.axle_index = self.point_index = 0
            return self.banner
        else:
            self.await_screen(["Press any key to continue"])
            self.maybe_pause()
            self.d.send("press " + self.pick(DISMISS_KEYS))
            self.end_now("end")

    def type_value_and_axles(self):
        # New vehicle: the count typed at its prompt, then the rows as in the first vehicle.
        count = self.count_text(big_allowed=True)
        self.type_value(count)
        return self.axles(count)

    def run(self):
        # Each screen returns the next one (a loop, not recursion: the long session goes
        # through hundreds of rounds).
        step = self.banner
        try:
            while step is not None:
                step = step()
        except SessionEnded:
            return


# ---- The run -------------------------------------------------------------------------------

def memory_report(samples):
    if not samples:
        return "no samples"
    values = [kb for _, kb in samples]
    return "start %.1f MB, peak %.1f MB, end %.1f MB (%d samples)" % (
        values[0] / 1024, max(values) / 1024, values[-1] / 1024, len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("drive", help="path of trevana-drive")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--minutes", type=float, default=None, help="overrides --seconds")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", default=os.path.join(tempfile.gettempdir(),
                                                       "trevana-soak-failures"))
    parser.add_argument("--long-share", type=float, default=0.7,
                        help="share of the run taken by the long session")
    parser.add_argument("--warmup", type=float, default=60,
                        help="seconds of the long session before its memory must stay flat")
    parser.add_argument("--memory-limit-mb", type=float, default=2.0)
    parser.add_argument("--memory", choices=["check", "report"], default="check")
    parser.add_argument("--timeout", type=float, default=30, help="the driver's wait bound")
    parser.add_argument("--rss-log", default=None,
                        help="writes every sample: session, seconds into it, VmRSS kB")
    args = parser.parse_args()
    if args.minutes is not None:
        args.seconds = args.minutes * 60

    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print("soak: seed %d, %.0f s (replay with --seed %d)" % (seed, args.seconds, seed),
          flush=True)
    stats = {"keys": 0, "exit codes": collections.Counter(), "ends": collections.Counter(),
             "dialogs": 0, "pauses": 0, "restarts": 0, "sessions": 0}
    workdir = tempfile.mkdtemp(prefix="trevana-soak-")
    drive = os.path.abspath(args.drive)
    started = time.monotonic()
    end_at = started + args.seconds
    failures = []
    short_rss = []
    long_rss = []
    index = 0
    long_done = False
    try:
        while True:
            now = time.monotonic()
            long_run = not long_done
            if not long_run and now >= end_at:
                break
            rng = random.Random("%d-%d" % (seed, index))
            driver = Driver(drive, args.timeout, workdir, stats)
            deadline = now + args.seconds * args.long_share if long_run else end_at
            session = Session(driver, rng, long_run, deadline, stats)
            stats["sessions"] += 1
            t0 = time.monotonic()
            try:
                session.run()
            except SessionFailure as failure:
                path = os.path.join(args.keep, "soak-%d-session-%d" % (seed, index))
                os.makedirs(args.keep, exist_ok=True)
                driver.kill()
                time.sleep(0.2)
                with open(path + ".drive", "w") as f:
                    f.write("# soak seed %d session %d%s: %s\n" % (
                        seed, index, " (long)" if long_run else "", failure))
                    f.write("\n".join(driver.script) + "\n")
                with open(path + ".stderr", "w") as f:
                    f.write("".join(driver.stderr))
                failures.append("session %d%s: %s (script %s.drive, screen %s.stderr)" % (
                    index, " (long)" if long_run else "", failure, path, path))
                print("FAIL " + failures[-1], flush=True)
                sys.stdout.write("".join(driver.stderr[-40:]))
            finally:
                driver.kill()
            (long_rss if long_run else short_rss).extend(driver.rss)
            if args.rss_log:
                with open(args.rss_log, "a") as f:
                    for t, kb in driver.rss:
                        f.write("%d %.1f %d\n" % (index, t - t0, kb))
            if long_run:
                long_done = True
                print("long session: %.0f s, %d lines, memory %s" % (
                    time.monotonic() - t0, len(driver.script), memory_report(driver.rss)),
                    flush=True)
                if driver.rss:
                    # The working set is whole once every screen has been through (the graphics
                    # page and INPUT's snapshots of it): the warm-up lasts until then at least.
                    warm_end = max(t0 + args.warmup, session.first_menu_at or t0)
                    # The level a leak raises: the lowest sample of the last 10 s. Frames in
                    # flight and INPUT's page snapshots come and go within seconds; leaked
                    # memory stays and lifts this floor.
                    floor = [(t, min(kb for u, kb in driver.rss if t - 10 <= u <= t))
                             for t, _ in driver.rss if t - t0 >= 10]
                    warm = [kb for t, kb in floor if t <= warm_end]
                    after = [kb for t, kb in floor if t > warm_end]
                    if warm and after:
                        growth = (max(after) - max(warm)) / 1024
                        print("long session: after the first %.0f s its 10 s floor grew by "
                              "%.2f MB (limit %.1f MB)" % (warm_end - t0, growth,
                                                           args.memory_limit_mb), flush=True)
                        if args.memory == "check" and growth > args.memory_limit_mb:
                            failures.append("long session memory grew by %.2f MB" % growth)
                    elif args.memory == "check":
                        print("long session: too short for the memory check", flush=True)
            index += 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    print("soak: %d sessions in %.0f s, %d keys sent, %d error dialogs answered, %d pauses, "
          "%d restarts" % (stats["sessions"], time.monotonic() - started, stats["keys"],
                           stats["dialogs"], stats["pauses"], stats["restarts"]))
    print("exit codes: " + ", ".join("%s x%d" % (k, v) for k, v in
                                     sorted(stats["exit codes"].items(), key=str)))
    print("ends: " + ", ".join("%s x%d" % (k, v) for k, v in sorted(stats["ends"].items())))
    print("memory, long session: " + memory_report(long_rss))
    print("memory, short sessions: " + memory_report(short_rss))
    for failure in failures:
        print("FAIL " + failure)
    print("soak: %s (seed %d)" % ("FAILED" if failures else "passed", seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
