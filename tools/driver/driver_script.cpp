// The driver's script: parsing the commands and running them on the script thread.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "display/input.h"
#include "driver/driver.h"
#include "lifecycle/lifecycle.h"
#include "platform/platform.h"
#include "values/values.h"

using namespace runtime;

// Filled by DriverMain before the runtime starts and read afterwards by the script thread.
DriverOptions driverOptions;
// Holds the parsed commands of a whole-file script. It stays empty in stream mode.
DriverScript driverScript;

// Returns false with `error` set when the frame has too few pixels or the file cannot be written.
bool WriteSnapshotPng(const std::string& path, int32_t width, int32_t height,
                      const std::vector<uint32_t>& pixels, std::string* error);

namespace {

// Each char is cast to unsigned char first, because tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Named keys of `press`: how the window delivers each one.
struct NamedKey {
  const char* name;  // lower case
  int32_t kind;      // 0 character, 1 special, 2 window hook
  int32_t code;
};
// ParseDriverKey searches this table in order after lower-casing the name, so "Enter" and "ENTER"
// both match. "esc" and "escape" give the same key.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 0, 13},       {"esc", 0, 27},         {"escape", 0, 27},  {"backspace", 0, 8},
    {"tab", 0, 9},          {"space", 0, ' '},      {"delete", 0, 127}, {"insert", 1, 108},
    {"home", 1, 106},       {"end", 1, 107},        {"pageup", 1, 104}, {"pagedown", 1, 105},
    {"up", 1, 101},         {"down", 1, 103},       {"left", 1, 100},   {"right", 1, 102},
    {"f1", 1, 1},           {"f2", 1, 2},           {"f3", 1, 3},       {"f4", 1, 4},
    {"f5", 1, 5},           {"f6", 1, 6},           {"f7", 1, 7},       {"f8", 1, 8},
    {"f9", 1, 9},           {"f10", 1, 10},         {"f11", 1, 11},     {"f12", 1, 12},
    {"pause", 2, KeyPause}, {"break", 2, KeyBreak},
};

// GLUT special numbers of the modifier keys the driver holds around a key.
constexpr int32_t kGlutLeftShift = 112;
// These are posted as special events around the key, never as characters.
constexpr int32_t kGlutLeftCtrl = 114;
constexpr int32_t kGlutLeftAlt = 116;

// ---- Failures --------------------------------------------------------------------------

[[noreturn]] void Fail(const DriverCommand& command, const std::string& reason) {
  // Standard output is flushed first, so everything the script printed appears before the failure
  // report.
  std::fflush(stdout);
  std::fprintf(stderr, "trevana-drive: line %d: %s\n", command.line, reason.c_str());
  // The screen at the moment of failure follows the reason. Status 3 separates a failed run from
  // the status 2 of a bad command line or script.
  std::fputs(FormatScreenText(CaptureScreenText()).c_str(), stderr);
  EndProcess(3);
}

// Each wait takes its own deadline from the current time, so the timeout bounds one wait rather
// than the whole script.
int64_t Deadline() {
  return MillisecondClock() + driverOptions.timeoutMs;
}

// ---- Keys -------------------------------------------------------------------------------

std::atomic_ref<uint8_t> BiosByte(uint32_t offset) {
  // The program's thread writes this memory concurrently, so the bytes are read through
  // atomic_ref.
  return std::atomic_ref<uint8_t>(conventionalMemory[offset]);
}
// The buffer counts as empty when these two bytes are equal.
bool KeyboardBufferEmpty() {
  return BiosByte(0x41A).load(std::memory_order_acquire) ==
         BiosByte(0x41C).load(std::memory_order_acquire);
}

// Waits until the presenter has delivered every event and the program has taken every key
// from the BIOS keyboard buffer.
void WaitKeysTaken(const DriverCommand& command) {
  const int64_t deadline = Deadline();
  // Both conditions are needed: an event still queued in the window has not yet become a key in
  // the buffer.
  while (!WindowEventsTaken() || !KeyboardBufferEmpty()) {
    if (MillisecondClock() > deadline)
      Fail(command, "timed out waiting for the program to take a key");
    Sleep(1);
  }
}

// Presses and releases go in the same order, Ctrl, Shift, Alt.
void PostModifiers(int32_t modifiers, bool down) {
  const WindowEventKind kind = down ? WindowEventKind::Special : WindowEventKind::SpecialUp;
  if (modifiers & KeyModifierCtrl) PostWindowEvent({kind, kGlutLeftCtrl, 0});
  if (modifiers & KeyModifierShift) PostWindowEvent({kind, kGlutLeftShift, 0});
  if (modifiers & KeyModifierAlt) PostWindowEvent({kind, kGlutLeftAlt, 0});
}

// Posts the press and release of one key, with its modifiers held around it.
void PostKey(const DriverKey& key) {
  // The modifiers go down before the key and up after its release, so the window sees them held
  // throughout.
  PostModifiers(key.modifiers, true);
  switch (key.kind) {
    case 0: {
      int32_t byte = key.code;
      // Ctrl with a letter gives its control byte: 'c' (99) & 0x1F = 3. Ctrl+Enter gives 10. Shift
      // upper-cases only lower-case letters, so shift+1 stays '1'.
      if ((key.modifiers & KeyModifierCtrl) && std::isalpha(byte))
        byte &= 0x1F;
      else if ((key.modifiers & KeyModifierCtrl) && byte == 13)
        byte = 10;
      else if ((key.modifiers & KeyModifierShift) && std::islower(byte))
        byte = std::toupper(byte);
      PostWindowEvent({WindowEventKind::Keyboard, byte, key.modifiers});
      PostWindowEvent({WindowEventKind::KeyboardUp, byte, key.modifiers});
      break;
    }
    case 1:
      PostWindowEvent({WindowEventKind::Special, key.code, key.modifiers});
      PostWindowEvent({WindowEventKind::SpecialUp, key.code, key.modifiers});
      break;
    default:
      // Hook keys carry 1 for the press and 0 for the release in the third field.
      PostWindowEvent({WindowEventKind::KeyHook, key.code, 1});
      PostWindowEvent({WindowEventKind::KeyHook, key.code, 0});
      break;
  }
  PostModifiers(key.modifiers, false);
}

// Waits for the echo of a typed key to reach the window: the first frame built after the key
// was posted (the program echoes right after it takes the key), once presented. Reports the
// delay since the key was posted.
void ReportLatency(const DriverCommand& command, int64_t posted, uint32_t builtAtPost) {
  // One deadline covers all three waits below: the key is taken, a new frame is built, and that
  // frame is presented.
  const int64_t deadline = Deadline();
  while (!WindowEventsTaken() || !KeyboardBufferEmpty()) {
    if (MillisecondClock() > deadline)
      Fail(command, "timed out waiting for the program to take a key");
    Sleep(1);
  }
  uint32_t target;
  // The first frame count above the one sampled before posting marks the frame that can hold the
  // echo.
  while ((target = framesBuilt.load(std::memory_order_acquire)) == builtAtPost) {
    if (MillisecondClock() > deadline) Fail(command, "timed out waiting for the echo frame");
    Sleep(1);
  }
  // The difference is taken as a signed 32-bit value so wrapping counters still compare. For
  // example, presented 0xFFFFFFFF against target 1 gives -2, so the loop keeps waiting.
  while (static_cast<int32_t>(framesPresentedUpTo.load(std::memory_order_acquire) - target) < 0) {
    if (MillisecondClock() > deadline) Fail(command, "timed out waiting for the echo frame");
    Sleep(1);
  }
  // The delay runs from just before the key was posted until its frame was presented, including
  // the time the program took to read the key.
  std::fprintf(stderr, "latency %lld\n", static_cast<long long>(MillisecondClock() - posted));
}

// With `wait`, each key (the first included) waits until everything earlier is taken. Without it,
// all keys are posted in one batch with no waits and no latency report.
void RunKeys(const DriverCommand& command, bool wait) {
  // Queued keys are typed ahead: they reach the program together.
  if (!wait) BeginWindowEventBatch();
  for (const DriverKey& key : command.keys) {
    if (wait) WaitKeysTaken(command);
    const int64_t posted = MillisecondClock();
    // Sampled before posting, so any frame built after the post counts as the echo.
    const uint32_t builtAtPost = framesBuilt.load(std::memory_order_acquire);
    PostKey(key);
    if (wait && driverOptions.reportLatency) ReportLatency(command, posted, builtAtPost);
  }
  if (!wait) EndWindowEventBatch();
}

// ---- Screen and dialogs --------------------------------------------------------------------

std::string JoinLines(const ScreenText& text) {
  // The command texts come from one script line and hold no newline, so a match never spans two
  // screen rows. Rows lose trailing spaces, so a text ending in a space cannot match at a row's
  // end.
  std::string all;
  for (const std::string& line : text.lines) {
    all += line;
    all += '\n';
  }
  return all;
}

void RunExpect(const DriverCommand& command) {
  const int64_t deadline = Deadline();
  for (;;) {
    // Polled every 10 ms until the deadline. A single capture can itself take about 250 ms when no
    // frames are being built.
    if (JoinLines(CaptureScreenText()).find(command.text) != std::string::npos) return;
    if (MillisecondClock() > deadline)
      Fail(command, "expected text not on the screen: " + command.text);
    Sleep(10);
  }
}

void RunSnapshot(const DriverCommand& command) {
  // Let the builder catch up with what the program has drawn: two frame attempts later every
  // change made before this command is in the newest frame.
  const int64_t deadline = Deadline();
  // The unsigned subtraction keeps the count of two right across a wrap of the counter.
  const uint32_t counter = frameCounter.load(std::memory_order_relaxed);
  while (frameCounter.load(std::memory_order_relaxed) - counter < 2) {
    if (MillisecondClock() > deadline) Fail(command, "timed out waiting for a frame");
    Sleep(2);
  }
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!RequestNewestFrame(&width, &height, &pixels)) Fail(command, "no frame has been built");
  std::string path = command.text;
  // The runtime changed the current folder, so relative paths are joined to the folder the driver
  // started in. Absolute paths are kept as given.
  if (!path.empty() && path[0] != '/' && !driverOptions.startFolder.empty()) {
    path = driverOptions.startFolder + "/" + path;
  }
  std::string error;
  if (!WriteSnapshotPng(path, width, height, pixels, &error)) Fail(command, error);
}

// The text may appear anywhere in either the caption or the body.
bool DialogMatches(const DriverDialog& dialog, const std::string& text) {
  return dialog.caption.find(text) != std::string::npos ||
         dialog.text.find(text) != std::string::npos;
}

void PrintDialog(const DriverDialog& dialog) {
  std::string out = "--- dialog \"" + dialog.caption + "\" ---\n" + dialog.text;
  // A closing newline is added only to a non-empty body that lacks one.
  if (!dialog.text.empty() && dialog.text.back() != '\n') out += '\n';
  out += "--- end ---\n";
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void RunDialog(const DriverCommand& command) {
  const int64_t deadline = Deadline();
  DriverDialog dialog;
  // An open dialog that does not match keeps the loop waiting, perhaps until the timeout.
  while (!OpenDialog(&dialog) || !DialogMatches(dialog, command.text)) {
    if (MillisecondClock() > deadline) Fail(command, "no dialog showing: " + command.text);
    Sleep(5);
  }
  PrintDialog(dialog);
}

void RunAnswer(const DriverCommand& command) {
  const int64_t deadline = Deadline();
  DriverDialog dialog;
  while (!OpenDialog(&dialog)) {
    if (MillisecondClock() > deadline) Fail(command, "no dialog to answer");
    Sleep(5);
  }
  // Only the low four bits of the style are compared. "yes" and "no" need a Yes/No box, and "ok"
  // needs any other box.
  const bool yesNo = (dialog.style & 0xF) == MessageBoxYesNo;
  int answer = MessageBoxAnswerOk;
  if (command.text == "yes" || command.text == "no") {
    if (!yesNo) Fail(command, "the dialog has only OK");
    answer = command.text == "yes" ? MessageBoxAnswerYes : MessageBoxAnswerNo;
  } else if (yesNo) {
    Fail(command, "the dialog asks Yes or No");
  }
  AnswerDialog(dialog.sequence, answer);
  // The answer is taken when the box closes.
  DriverDialog now;
  // The wait ends when no dialog is open or a different one is, so a dialog opened right after
  // this one is not mistaken for it. It shares the deadline of the wait above.
  while (OpenDialog(&now) && now.sequence == dialog.sequence) {
    if (MillisecondClock() > deadline) Fail(command, "the dialog did not close");
    Sleep(2);
  }
}

// Waits until one of the alternatives is on the displayed page or an error dialog is open;
// prints the dialog as `dialog` does, or "--- found N ---" for the first alternative found.
void RunAwait(const DriverCommand& command) {
  const int64_t deadline = Deadline();
  for (;;) {
    DriverDialog dialog;
    // Any open dialog ends the wait before the screen is read, whether or not it contains the
    // texts.
    if (OpenDialog(&dialog)) {
      PrintDialog(dialog);
      return;
    }
    const std::string all = JoinLines(CaptureScreenText());
    // Alternatives are tried in script order. The first one found is reported as a 1-based number,
    // so "a || b" with only b showing prints "--- found 2 ---".
    for (size_t i = 0; i < command.alternatives.size(); ++i) {
      if (all.find(command.alternatives[i]) != std::string::npos) {
        std::printf("--- found %zu ---\n", i + 1);
        std::fflush(stdout);
        return;
      }
    }
    if (MillisecondClock() > deadline) Fail(command, "neither a dialog nor: " + command.text);
    Sleep(10);
  }
}

// Every command blocks the script thread until it has finished or Fail ends the process.
void RunCommand(const DriverCommand& command) {
  switch (command.kind) {
    case DriverCommandKind::Type:
    case DriverCommandKind::Press:
      RunKeys(command, true);
      break;
    case DriverCommandKind::Queue:
      RunKeys(command, false);
      break;
    case DriverCommandKind::Expect:
      RunExpect(command);
      break;
    case DriverCommandKind::Screen:
      std::fputs(FormatScreenText(CaptureScreenText()).c_str(), stdout);
      std::fflush(stdout);
      break;
    case DriverCommandKind::Snapshot:
      RunSnapshot(command);
      break;
    case DriverCommandKind::Dialog:
      RunDialog(command);
      break;
    case DriverCommandKind::Await:
      RunAwait(command);
      break;
    case DriverCommandKind::Answer:
      RunAnswer(command);
      break;
    case DriverCommandKind::Close:
      PostWindowEvent({WindowEventKind::Close, 0, 0});
      break;
    case DriverCommandKind::Sleep:
      // Parsing limits the number to 0 through 86400000, so it fits in uint32_t.
      Sleep(static_cast<uint32_t>(command.number));
      break;
    // Success here means the process ends while this loop sleeps.
    case DriverCommandKind::Exit: {
      // The process ends under this wait when the program finishes.
      const int64_t deadline = Deadline();
      while (MillisecondClock() <= deadline) Sleep(10);
      // Reaching this line means the program outlived the timeout.
      Fail(command, "timed out waiting for the program to end");
    }
  }
}

// --stream: each line is parsed and run as it arrives, so a script can be written while the
// program runs (a generator that reacts to what the driver prints). A line that cannot be
// parsed ends the process with 2, as a bad script file does before the start.
int32_t RunStreamedScript() {
  // Counts every line read, including blank and comment lines, so the numbers match the stream's
  // lines.
  int32_t lineNumber = 0;
  std::string line;
  for (;;) {
    line.clear();
    int c;
    // Reads byte by byte until a newline or EOF, with no limit on length. A '\r' is removed later
    // by ParseDriverLine.
    while ((c = std::fgetc(driverOptions.streamInput)) != EOF && c != '\n')
      line.push_back(static_cast<char>(c));
    // A last line without a newline is still run, and the loop then ends at the EOF check below.
    if (c == EOF && line.empty()) return lineNumber;
    ++lineNumber;
    DriverCommand command;
    bool isCommand = false;
    std::string error;
    if (!ParseDriverLine(line, lineNumber, &command, &isCommand, &error)) {
      std::fflush(stdout);
      std::fprintf(stderr, "trevana-drive: %s: %s\n", driverOptions.streamName.c_str(),
                   error.c_str());
      // The runtime is already running, so the process is ended directly instead of returning a
      // status.
      EndProcess(2);
    }
    if (isCommand) RunCommand(command);
    if (c == EOF) return lineNumber;
  }
}

void ScriptThread() {
  DriverCommand end;
  if (driverOptions.streamInput != nullptr) {
    // The end failure reports the last line read, or the last command's line for a whole-file
    // script, or 0 for an empty one.
    end.line = RunStreamedScript();
  } else {
    for (const DriverCommand& command : driverScript.commands) RunCommand(command);
    end.line = driverScript.commands.empty() ? 0 : driverScript.commands.back().line;
  }
  // A script must outlast the program, for example by ending with `exit`. Running off its end
  // always fails with status 3.
  Fail(end, "the script ended while the program still runs");
}

}  // namespace

// Resets `key` first, so a failed parse leaves no earlier values behind.
bool ParseDriverKey(const std::string& name, DriverKey* key) {
  *key = DriverKey{};
  key->name = name;
  std::string rest = name;
  // Modifier prefixes joined with '+'; a lone "+" (or a trailing "++") is the plus key.
  for (;;) {
    size_t plus = rest.find('+');
    // Stops at a '+' that is first or last. "ctrl+c" yields Ctrl and "c", "+" and "ctrl++" leave
    // "+" as the key, and "shift+" stays whole and fails as an unknown name.
    if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
    std::string modifier = Lower(rest.substr(0, plus));
    if (modifier == "ctrl" || modifier == "control")
      key->modifiers |= KeyModifierCtrl;
    else if (modifier == "shift")
      key->modifiers |= KeyModifierShift;
    else if (modifier == "alt")
      key->modifiers |= KeyModifierAlt;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  // Any single byte is a character key and keeps its case, so "A" types 'A'. Longer names are
  // matched without regard to case.
  if (rest.size() == 1) {
    key->kind = 0;
    key->code = static_cast<uint8_t>(rest[0]);
    return true;
  }
  const std::string lower = Lower(rest);
  for (const NamedKey& named : kNamedKeys) {
    if (lower == named.name) {
      key->kind = named.kind;
      key->code = named.code;
      return true;
    }
  }
  return false;
}

bool ParseDriverLine(const std::string& text, int32_t lineNumber, DriverCommand* out,
                     bool* isCommand, std::string* error) {
  *isCommand = false;
  std::string line = text;
  // Both "\n" and "\r\n" endings are removed, so scripts with either ending parse alike.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t first = line.find_first_not_of(" \t");
  // Blank and '#' lines succeed with `isCommand` false, and `out` is left untouched.
  if (first == std::string::npos || line[first] == '#') return true;
  line = line.substr(first);
  // Only a space ends the command word. "type\tx" is read as the unknown word "type\tx".
  size_t space = line.find(' ');
  std::string word = line.substr(0, space);
  // The raw argument keeps its spaces for type, queue, expect, dialog and await. The other
  // commands use `trimmed`, which lacks trailing blanks.
  std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  std::string trimmed = argument;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  DriverCommand command;
  command.line = lineNumber;
  auto bad = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  if (word == "type" || word == "queue") {
    command.kind = word == "type" ? DriverCommandKind::Type : DriverCommandKind::Queue;
    command.text = argument;
    // The script is UTF-8, like the screen text the driver prints: each character is
    // typed as the code page 437 byte that shows it.
    for (size_t at = 0; at < argument.size();) {
      const unsigned char lead = static_cast<unsigned char>(argument[at]);
      // Sequences of one to three bytes are accepted, and lead bytes of longer sequences are
      // rejected. For example, 0xC3 0xA9 has lead >> 5 == 6, so two bytes give (0x03 << 6) | 0x29
      // = 0xE9.
      const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
      if (length == 0 || at + length > argument.size()) {
        return bad("the text is not valid UTF-8");
      }
      // The lead byte keeps 5 payload bits in a two-byte sequence and 4 in a three-byte one. Each
      // following byte adds 6 bits.
      uint32_t codePoint = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
      for (int k = 1; k < length; ++k) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(argument[at + k]) & 0x3F);
      }
      // ASCII types as itself. Other code points map through Cp437FromUnicode, and a result of 0
      // or less means no byte shows that character.
      const int32_t code =
          codePoint < 0x80 ? static_cast<int32_t>(codePoint) : Cp437FromUnicode(codePoint);
      if (code <= 0) return bad("no code page 437 key types " + argument.substr(at, length));
      DriverKey key;
      key.name = argument.substr(at, length);
      key.code = code;
      command.keys.push_back(key);
      at += length;
    }
  } else if (word == "press") {
    command.kind = DriverCommandKind::Press;
    // Names are split on single spaces, and the empty names left by repeated spaces are skipped. A
    // tab stays part of a name.
    size_t at = 0;
    while (at < trimmed.size()) {
      size_t next = trimmed.find(' ', at);
      if (next == std::string::npos) next = trimmed.size();
      std::string name = trimmed.substr(at, next - at);
      at = next + 1;
      if (name.empty()) continue;
      DriverKey key;
      if (!ParseDriverKey(name, &key)) return bad("unknown key: " + name);
      command.keys.push_back(key);
    }
    if (command.keys.empty()) return bad("press needs a key");
  } else if (word == "expect" || word == "dialog") {
    command.kind = word == "expect" ? DriverCommandKind::Expect : DriverCommandKind::Dialog;
    command.text = argument;
    if (argument.empty()) return bad(word + " needs a text");
  } else if (word == "await") {
    // Alternatives separated by "||", with one space on either side of it.
    command.kind = DriverCommandKind::Await;
    command.text = argument;
    size_t at = 0;
    for (;;) {
      // "Ready || Error" yields "Ready" and "Error". Only one space is stripped on either side of
      // a "||", and "a |||| b" fails on its empty middle alternative.
      const size_t bar = argument.find("||", at);
      std::string alternative = argument.substr(at, bar == std::string::npos ? bar : bar - at);
      if (at > 0 && !alternative.empty() && alternative.front() == ' ') alternative.erase(0, 1);
      if (bar != std::string::npos && !alternative.empty() && alternative.back() == ' ')
        alternative.pop_back();
      if (alternative.empty()) return bad("await needs a text before and after each ||");
      command.alternatives.push_back(alternative);
      if (bar == std::string::npos) break;
      at = bar + 2;
    }
  } else if (word == "screen" || word == "close" || word == "exit") {
    // Trailing blanks are allowed, but any other text after these words is an error.
    if (!trimmed.empty()) return bad(word + " takes no argument");
    command.kind = word == "screen"  ? DriverCommandKind::Screen
                   : word == "close" ? DriverCommandKind::Close
                                     : DriverCommandKind::Exit;
  } else if (word == "snapshot") {
    command.kind = DriverCommandKind::Snapshot;
    command.text = trimmed;
    if (trimmed.empty()) return bad("snapshot needs a file name");
  } else if (word == "answer") {
    command.kind = DriverCommandKind::Answer;
    // Lower-cased so "Yes" or "OK" are accepted. RunAnswer compares against the lower-case forms.
    command.text = Lower(trimmed);
    if (command.text != "yes" && command.text != "no" && command.text != "ok") {
      return bad("answer takes yes, no or ok");
    }
  } else if (word == "sleep") {
    command.kind = DriverCommandKind::Sleep;
    char* stop = nullptr;
    // strtoll skips leading whitespace, so "sleep  100" is accepted.
    long long ms = std::strtoll(trimmed.c_str(), &stop, 10);
    // The whole rest of the line must be the number (a NUL byte inside it ends c_str early).
    if (trimmed.empty() || stop != trimmed.c_str() + trimmed.size() || ms < 0 || ms > 86400000) {
      return bad("sleep takes milliseconds");
    }
    command.number = ms;
  } else {
    return bad("unknown command: " + word);
  }
  *out = std::move(command);
  *isCommand = true;
  return true;
}

bool ParseDriverScript(const std::string& text, DriverScript* script, std::string* error) {
  // Cleared first. On a failure the script keeps the commands parsed before the bad line.
  script->commands.clear();
  size_t pos = 0;
  int32_t lineNumber = 0;
  while (pos < text.size()) {
    // A text ending in '\n' makes no extra empty line, and a last line without '\n' is still
    // parsed.
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    DriverCommand command;
    bool isCommand = false;
    // The error already begins with "line N: " from ParseDriverLine.
    if (!ParseDriverLine(text.substr(pos, end - pos), lineNumber, &command, &isCommand, error)) {
      return false;
    }
    pos = end + 1;
    if (isCommand) script->commands.push_back(std::move(command));
  }
  return true;
}

void StartDriverThread() {
  // A script thread that cannot start ends the process with status 3, the same as a failed
  // command.
  if (!StartThread(ScriptThread)) {
    std::fprintf(stderr, "trevana-drive: cannot start the script thread\n");
    EndProcess(3);
  }
}
