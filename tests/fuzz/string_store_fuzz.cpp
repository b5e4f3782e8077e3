// The string store driven by the fuzzer's bytes: variables (heap, conventional, fixed-length),
// temporaries, assignments, concatenation, the string functions, releases, statement
// cleanups and forced compactions, against a model of every live string's text. After each
// step the store's own invariants hold (StringStoreCheck) and every string holds its text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "values/string_functions.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

// Copies exactly length bytes from the string's text, so zero bytes inside the text and the lack
// of a terminator make no difference; Verify compares every modelled string through it.
std::string Text(const BasicString* s) {
  return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

// Keeps expected_ as the text each live BasicString must hold, and variables_ and temporaries_ as
// the pointers a step may choose from; Step runs one store operation and updates the model to
// match, and Verify then compares the store against it.
class Model {
 public:
  explicit Model(FuzzedDataProvider* in) : in_(in) {}

  void Step() {
    // Pick(19) yields 0 to 18, so case 18 falls into the default INSTR/LEN branch.
    switch (Pick(19)) {
      case 0: {  // a heap variable
        // The check is greater than 60, so up to 61 variables can exist.
        if (variables_.size() > 60) break;
        BasicString* s = NewString(0, false);
        expected_[s] = "";
        variables_.push_back(s);
        break;
      }
      case 1: {  // a conventional variable
        if (variables_.size() > 60) break;
        BasicString* s = NewConventionalString(0, false);
        expected_[s] = "";
        variables_.push_back(s);
        break;
      }
      case 2: {  // a fixed-length variable over storage of its own
        if (variables_.size() > 60) break;
        // Each fixed variable gets its own inner vector of 0 to 19 bytes; moving a vector when
        // fixedStorage_ grows keeps its buffer, so the pointer handed to NewFixedString stays
        // valid.
        fixedStorage_.emplace_back(static_cast<size_t>(Pick(20)), uint8_t('f'));
        auto& storage = fixedStorage_.back();
        BasicString* s =
            NewFixedString(storage.data(), static_cast<int32_t>(storage.size()), false);
        // A fixed-length string always holds its full length, so its starting text is the storage
        // bytes.
        expected_[s] = std::string(storage.begin(), storage.end());
        variables_.push_back(s);
        break;
      }
      case 3: {  // a heap temporary, now and then a big one so that the heap compacts and grows
        // One pick in eight asks for up to 199,999 bytes; the rest ask for up to 199.
        const size_t length = Pick(8) == 0 ? static_cast<size_t>(Pick(200000)) : Pick(200);
        std::string t = Bytes(length);
        AddTemporary(NewStringCopy(t.data(), static_cast<int32_t>(t.size()), true), t);
        break;
      }
      case 4: {
        static const char* const literals[] = {"", "A", "literal text", "\xff\x01"};
        const char* l = literals[Pick(4)];
        AddTemporary(NewLiteralString(l), l);
        break;
      }
      case 5: {  // a conventional temporary
        // Counts every modelled string, variables included, to cap how many conventional
        // temporaries pile up.
        if (expected_.size() > 300) break;
        std::string t = Bytes(static_cast<size_t>(Pick(60)));
        BasicString* s = NewConventionalString(static_cast<uint32_t>(t.size()), true);
        std::memcpy(s->text, t.data(), t.size());
        AddTemporary(s, t);
        break;
      }
      case 6:
      case 7: {  // assignment
        if (variables_.empty()) break;
        BasicString* d = AnyVariable();
        BasicString* s = AnySource();
        if (s == d) break;
        // The source's text is read before AssignString, because a temporary source is consumed by
        // the assignment.
        std::string value = Contents(s);
        if (d->fixedLength) {
          // A fixed destination keeps its size: shorter text is padded with spaces and longer text
          // is cut, so a fixed size of 5 given "ab" holds "ab   ".
          value.resize(expected_[d].size(), ' ');
        } else if (d->inConventional && value.size() > 200) {
          break;  // keeps the live text of the 64 KB data block bounded
        }
        // Read before the call, since a consumed temporary's fields cannot be relied on
        // afterwards; Forget then drops it from the model.
        const bool consumed = s->temporary;
        FUZZ_CHECK(AssignString(d, s) == d);
        expected_[d] = value;
        if (consumed) Forget(s);
        break;
      }
      case 8: {  // concatenation
        BasicString* l = AnySource();
        BasicString* r = AnySource();
        // The same variable on both sides is allowed, as variables are not consumed.
        if (l == r && l->temporary) break;  // a temporary is consumed once
        std::string lt = Contents(l), rt = Contents(r);
        if (lt.size() + rt.size() > 300000) break;
        BasicString* result = ConcatStrings(l, r);
        // When one side is empty the store hands back the other operand itself, so no new
        // temporary appears and the model keeps both entries; otherwise the temporary operands are
        // consumed and the result is a new temporary holding lt + rt.
        if (rt.empty()) {
          FUZZ_CHECK(result == l);
        } else if (lt.empty()) {
          FUZZ_CHECK(result == r);
        } else {
          if (IsTemporary(l)) Forget(l);
          if (IsTemporary(r)) Forget(r);
          AddTemporary(result, lt + rt);
        }
        break;
      }
      case 9: {  // a variable goes out of scope
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        FreeString(s);
        Forget(s);
        break;
      }
      case 10: {  // end of a statement: cleanup to a mark
        // The mark is 1 to TemporaryMark(); when TemporaryMark() is 1 the only choice is 1 and
        // every temporary is released.
        const uint32_t mark = static_cast<uint32_t>(1 + Pick(static_cast<int>(TemporaryMark())));
        std::vector<BasicString*> released;
        // The released set is collected from temporaryIndex before CleanupTemporaries runs, so the
        // model forgets exactly those strings.
        for (BasicString* t : temporaries_) {
          if (t->temporaryIndex >= mark) released.push_back(t);
        }
        CleanupTemporaries(mark);
        for (BasicString* t : released) Forget(t);
        break;
      }
      case 11: {  // a string FUNCTION hands its result variable back as a temporary
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        // Only non-fixed variables are turned into temporaries; the string keeps its expected text
        // and just moves lists.
        if (s->fixedLength) break;
        MakeTemporary(s);
        std::erase(variables_, s);
        temporaries_.push_back(s);
        break;
      }
      case 12:  // forced compactions
        if (Pick(2)) {
          // Either the text heap is compacted with an argument of 0 to 999, or the conventional
          // data block is.
          CompactTextHeap(static_cast<uint32_t>(Pick(1000)));
        } else {
          CompactDataBlock(0);
        }
        break;
      case 13: {  // LEFT$ / RIGHT$ of a variable
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        const std::string t = Contents(s);
        // n runs from 0 to two past the length, so counts longer than the text are tried and k
        // clamps them.
        const int32_t n = Pick(static_cast<int>(t.size()) + 3);
        const bool left = Pick(2) == 0;
        BasicString* r = left ? LeftFunction(s, n) : RightFunction(s, n);
        const size_t k = std::min(t.size(), static_cast<size_t>(n));
        // A function may return its source unchanged; Result then checks the source's text rather
        // than adding a temporary.
        Result(s, r, left ? t.substr(0, k) : t.substr(t.size() - k));
        break;
      }
      case 14: {  // MID$ of a variable, with and without a length
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        const std::string t = Contents(s);
        // p runs from 1 to three past the length; a start past the end expects an empty result.
        const int32_t p = 1 + Pick(static_cast<int>(t.size()) + 3);
        const int32_t n = Pick(static_cast<int>(t.size()) + 3);
        // With passed 0 the length is ignored and the expected text runs to the end of the string.
        const int32_t passed = Pick(2);
        BasicString* r = MidFunction(s, p, n, passed);
        const size_t start = static_cast<size_t>(p - 1);
        std::string want =
            start < t.size() ? t.substr(start, passed ? static_cast<size_t>(n) : std::string::npos)
                             : std::string();
        Result(s, r, want);
        break;
      }
      case 15: {  // UCASE$ / LCASE$ / LTRIM$ / RTRIM$ of a variable
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        std::string t = Contents(s);
        BasicString* r = nullptr;
        switch (Pick(4)) {
          case 0:
            r = UcaseFunction(s);
            for (char& c : t) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            break;
          case 1:
            r = LcaseFunction(s);
            for (char& c : t) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            break;
          case 2:
            r = LtrimFunction(s);
            // For a text of only spaces find_first_not_of gives npos, and the min turns that into
            // the whole length, so everything is erased; "  ab" loses two bytes.
            t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
            break;
          default:
            r = RtrimFunction(s);
            // For a text of only spaces npos + 1 wraps to 0, so the whole text is erased.
            t.erase(t.find_last_not_of(' ') + 1);
            break;
        }
        Result(s, r, t);
        break;
      }
      case 16: {  // SPACE$ / STRING$
        const int32_t n = Pick(300);
        const int32_t code = Pick(256);
        if (Pick(2)) {
          AddTemporary(SpaceFunction(n), std::string(static_cast<size_t>(n), ' '));
        } else {
          AddTemporary(StringFunction(n, code),
                       std::string(static_cast<size_t>(n), static_cast<char>(code)));
        }
        break;
      }
      case 17: {  // MID$ statement: replaces bytes inside a variable, never changing its length
        if (variables_.empty()) break;
        BasicString* d = AnyVariable();
        std::string& t = expected_[d];
        if (t.empty()) break;
        // count is limited to the bytes left from p and, when passed, to n: "hello" with p 4,
        // replacement "XYZ" and n 1 gives count 1 and "helXo".
        const int32_t p = 1 + Pick(static_cast<int>(t.size()));
        const int32_t n = Pick(40);
        const int32_t passed = Pick(2);
        const std::string r = Bytes(static_cast<size_t>(Pick(30)));
        MidStatement(d, p, n, passed,
                     NewStringCopy(r.data(), static_cast<int32_t>(r.size()), true));
        size_t count = std::min(r.size(), t.size() - static_cast<size_t>(p - 1));
        if (passed) count = std::min(count, static_cast<size_t>(n));
        t.replace(static_cast<size_t>(p - 1), count, r.substr(0, count));
        break;
      }
      default: {  // INSTR / LEN read without releasing variables
        if (variables_.empty()) break;
        BasicString* s = AnyVariable();
        BasicString* f = AnyVariable();
        const std::string st = Contents(s), ft = Contents(f);
        FUZZ_CHECK(LenFunction(s) == static_cast<int32_t>(st.size()));
        // The result is checked only for a non-empty search text; an empty one is left unmodelled.
        const int32_t found = InstrFunction(1, s, f, 0);
        const size_t at = st.find(ft);
        if (!ft.empty()) {
          FUZZ_CHECK(found == (at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1));
        }
        break;
      }
    }
    // No operation here is meant to raise an error, so any pending error fails the run.
    FUZZ_CHECK(!ErrorPending());
  }

  void Verify() {
    // The store's own description of the first broken invariant is printed before failing.
    const char* why = StringStoreCheck();
    if (why != nullptr) std::fprintf(stderr, "store check: %s\n", why);
    FUZZ_CHECK(why == nullptr);
    for (const auto& [s, text] : expected_) FUZZ_CHECK(Text(s) == text);
  }

 private:
  // For n of 1 or less nothing is consumed; once the input runs out FuzzedDataProvider returns the
  // low end, so later picks give 0.
  int Pick(int n) { return n <= 1 ? 0 : in_->ConsumeIntegralInRange<int>(0, n - 1); }
  std::string Bytes(size_t length) {
    // At most 16 input bytes are taken per text, and longer lengths are padded with 'x'.
    std::string t = in_->ConsumeBytesAsString(std::min<size_t>(length, 16));
    t.resize(length, 'x');  // long texts are padded: the bytes decide the steps, not the text
    return t;
  }
  bool IsTemporary(BasicString* s) {
    return std::find(temporaries_.begin(), temporaries_.end(), s) != temporaries_.end();
  }
  void AddTemporary(BasicString* s, const std::string& text) {
    // Every string added as a temporary must carry the store's temporary flag.
    FUZZ_CHECK(s->temporary);
    expected_[s] = text;
    temporaries_.push_back(s);
  }
  // A function's result over a variable source: a new temporary with the expected text (or
  // the source itself when nothing changed).
  void Result(BasicString* source, BasicString* r, const std::string& text) {
    if (r == source) {
      FUZZ_CHECK(Contents(source) == text);
      return;
    }
    AddTemporary(r, text);
  }
  // Removes the pointer from the model and from whichever list holds it.
  void Forget(BasicString* s) {
    expected_.erase(s);
    std::erase(temporaries_, s);
    std::erase(variables_, s);
  }
  BasicString* AnyVariable() {
    return variables_[static_cast<size_t>(Pick(static_cast<int>(variables_.size())))];
  }
  BasicString* AnySource() {
    // With k of 0 to 4 a temporary is chosen if any exist, with 5 to 8 a variable, otherwise a
    // shared constant: odd k gives EmptyString and even k SpaceString.
    const int k = Pick(10);
    if (k < 5 && !temporaries_.empty())
      return temporaries_[static_cast<size_t>(Pick(static_cast<int>(temporaries_.size())))];
    if (k < 9 && !variables_.empty()) return AnyVariable();
    return k % 2 ? EmptyString : SpaceString;
  }
  std::string Contents(BasicString* s) {
    // The shared constants are never entered in expected_, and at() fails on any other pointer the
    // model does not know.
    if (s == EmptyString) return "";
    if (s == SpaceString) return " ";
    return expected_.at(s);
  }

  FuzzedDataProvider* in_;
  std::map<BasicString*, std::string> expected_;
  std::vector<BasicString*> variables_;
  std::vector<BasicString*> temporaries_;
  std::vector<std::vector<uint8_t>> fixedStorage_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The pending error is cleared and the store restarted for each input, so every run begins with
  // no strings.
  errorState.pendingError.store(0);
  StringStoreStartup();
  FuzzedDataProvider in(data, size);
  Model model(&in);
  for (int step = 0; step < 400 && in.remaining_bytes() > 0; ++step) {
    model.Step();
    model.Verify();
  }
  // Cleaning up to mark 1 releases every remaining temporary, which must bring the mark back to 1.
  CleanupTemporaries(1);
  FUZZ_CHECK(TemporaryMark() == 1u);
  FUZZ_CHECK(StringStoreCheck() == nullptr);
  return 0;
}
