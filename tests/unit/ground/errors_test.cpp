// Runtime errors: recording, the dialog texts, the critical errors.
#include <csignal>
#include <thread>

#include "ground_test_support.h"
#include "platform/platform.h"

using namespace runtime;

namespace {

using ErrorsTest = CoreTest;

// A later error in the same statement does not overwrite the first. eventPending is set so that
// the statement check will notice the error.
TEST_F(ErrorsTest, FirstErrorOfAStatementWins) {
  RaiseError(9);
  RaiseError(6);
  EXPECT_EQ(errorState.pendingError.load(), 9u);
  EXPECT_EQ(eventPending.load(), 1);
  EXPECT_TRUE(ErrorPending());
}

// INT32_MIN is included, so the most negative number is mapped to 5 too.
TEST_F(ErrorsTest, ZeroAndNegativeNumbersBecomeIllegalFunctionCall) {
  for (int32_t n : {0, -3, INT32_MIN}) {
    errorState.pendingError.store(0);
    RaiseError(n);
    EXPECT_EQ(errorState.pendingError.load(), 5u) << n;
  }
}

// Unhandled errors end with a Continue? question and use the caption "Unhandled Error #n". 300,
// 305 and 313 are captioned as critical and ask nothing. Numbers without a text (15, 299, 314)
// read "Unprintable error". The line is printed in full as unsigned: 4294967295.
TEST_F(ErrorsTest, DialogTextAndCaption) {
  struct Case {
    uint32_t n;
    uint32_t line;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {9, 206, "Line:206\nSubscript out of range\nContinue?", "Unhandled Error #9"},
      {5, 0, "Line:0\nIllegal function call\nContinue?", "Unhandled Error #5"},
      {15, 12, "Line:12\nUnprintable error\nContinue?", "Unhandled Error #15"},
      {299, 1, "Line:1\nUnprintable error\nContinue?", "Unhandled Error #299"},
      {262, 3, "Line:3\nFunction unavailable in VAPOR\nContinue?", "Unhandled Error #262"},
      {300, 7, "Line:7\nMemory region out of range", "Critical Error #300"},
      {305, 40, "Line:40\nSource memory has been freed", "Critical Error #305"},
      {313, 4294967295u, "Line:4294967295\nSource and destination memory have been freed",
       "Critical Error #313"},
      {314, 2, "Line:2\nUnprintable error\nContinue?", "Unhandled Error #314"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorDialogText(c.n, c.line), c.text) << c.n;
    EXPECT_EQ(ErrorDialogCaption(c.n), c.caption) << c.n;
  }
}

// Messages are compared letter for letter; 0 and gaps in the list such as 11, 60 and 77 read
// "Unprintable error".
TEST_F(ErrorsTest, MessagesLetterForLetter) {
  struct Case {
    uint32_t n;
    const char* message;
  };
  const Case cases[] = {
      {1, "NEXT without FOR"},         {3, "RETURN without GOSUB"},
      {11, "Unprintable error"},       {14, "Out of string space"},
      {37, "Argument-count mismatch"}, {50, "FIELD overflow"},
      {60, "Unprintable error"},       {69, "Communication-buffer overflow"},
      {75, "Path/File access error"},  {76, "Path not found"},
      {77, "Unprintable error"},       {258, "Invalid handle"},
      {309, "Memory not initialized"}, {0, "Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ErrorMessage(c.n), c.message) << c.n;
}

// FindCriticalError returns true, and fills the box, only for numbers that are critical when
// raised. Out-of-memory numbers 502 to 518 get the suffix n - 500, so 510 gives #10, while 257
// gets #1. 501 and 519 lie outside and are not critical.
TEST_F(ErrorsTest, CriticalList) {
  struct Case {
    int32_t n;
    const char* caption;  // null: not critical when raised
    const char* text;
  };
  const Case cases[] = {
      {11, "Critical Error", "Division by zero"},
      {256, "Critical Error", "Out of stack space"},
      {257, "Critical Error #1", "Out of memory"},
      {259, "Critical Error", "Cannot find dynamic library file"},
      {260, "Critical Error", "Sub/Function does not exist in dynamic library"},
      {261, "Critical Error", "Sub/Function does not exist in dynamic library"},
      {263, "Critical Error", "Paths/Filename illegal in VAPOR"},
      {270, "Critical Error", "_GL command called outside of SUB _GL's scope"},
      {271, "Critical Error", "END/SYSTEM called within SUB _GL's scope"},
      {502, "Critical Error #2", "Out of memory"},
      {510, "Critical Error #10", "Out of memory"},
      {518, "Critical Error #18", "Out of memory"},
      {258, nullptr, nullptr},
      {262, nullptr, nullptr},
      {305, nullptr, nullptr},
      {501, nullptr, nullptr},
      {519, nullptr, nullptr},
      {9, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    CriticalErrorBox box{};
    bool critical = FindCriticalError(c.n, &box);
    EXPECT_EQ(critical, c.caption != nullptr) << c.n;
    // The texts are read only when both the result and the expectation say critical, so a mismatch
    // is reported once above and a null caption is never compared.
    if (critical && c.caption != nullptr) {
      EXPECT_STREQ(box.caption, c.caption) << c.n;
      EXPECT_STREQ(box.text, c.text) << c.n;
    }
  }
}

// A Yes answer and a box that failed to show both clear the error and leave stopRequested at 0.
// The box has Yes/No buttons and is system-modal.
TEST_F(ErrorsTest, ReportAnsweredYesClearsTheErrorAndContinues) {
  for (int answer : {MessageBoxAnswerYes, MessageBoxFailed}) {
    RaiseError(9);
    errorState.errorLine = 206;
    QueueMessageBoxAnswer(answer);
    ReportError();
    EXPECT_EQ(errorState.pendingError.load(), 0u);
    EXPECT_EQ(stopRequested.load(), 0);
    MessageBoxRecord box = LastMessageBox();
    EXPECT_EQ(box.caption, "Unhandled Error #9");
    EXPECT_EQ(box.text, "Line:206\nSubscript out of range\nContinue?");
    EXPECT_EQ(box.style, MessageBoxYesNo | MessageBoxSystemModal);
  }
}

// The threadsafe style makes the child re-run the test binary for this test alone. A critical
// raise shows its box at once, and the box goes to stderr where the pattern matches it, before the
// process exits with 0. 503 is captioned #3 under the n - 500 rule.
TEST_F(ErrorsTest, CriticalRaiseShowsItsBoxAndExitsZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RaiseError(503), ::testing::ExitedWithCode(0),
              "\\[message box \"Critical Error #3\"\\] Out of memory");
  EXPECT_EXIT(RaiseError(256), ::testing::ExitedWithCode(0),
              "\\[message box \"Critical Error\"\\] Out of stack space");
}

// 305 is only recorded at the raise. ReportError then shows it as critical, with the line, and
// exits with 0.
TEST_F(ErrorsTest, MemoryBlockErrorIsReportedAsCriticalAndExitsZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RaiseError(305);  // recorded, not critical when raised
  EXPECT_EQ(errorState.pendingError.load(), 305u);
  errorState.errorLine = 40;
  EXPECT_EXIT(ReportError(), ::testing::ExitedWithCode(0),
              "\\[message box \"Critical Error #305\"\\] Line:40\nSource memory has been freed\n");
}

// The hardware trap is what is tested, so the sanitizer's own check stays out of the way.
__attribute__((no_sanitize("integer-divide-by-zero"))) int DivideByZero(int a, int b) {
  volatile int dividend = a;  // kept from being folded at compile time
  volatile int divisor = b;
  volatile int quotient = dividend / divisor;  // stored, so the division must happen
  return quotient;
}

// The handler is installed inside the child, so only the child's fault handling changes. The trap
// becomes critical error 11's box followed by exit 0.
TEST_F(ErrorsTest, IntegerDivisionByZeroIsCriticalError11) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallArithmeticFaultHandler();
        DivideByZero(1, 0);
      },
      ::testing::ExitedWithCode(0), "\\[message box \"Critical Error\"\\] Division by zero");
}

// After No, the program thread parks instead of returning. The child waits up to about 5000 ms for
// bit 0 of threadsDone and exits with 7 only if threadsDone is exactly 1 and a stop was requested.
// Otherwise it exits with 1, and stderr must show error 6's "Overflow".
TEST_F(ErrorsTest, AnswerNoStopsTheProgramAndParks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The program thread parks for good; the child checks the hand-over to the shutdown.
  EXPECT_EXIT(
      {
        RaiseError(6);
        QueueMessageBoxAnswer(MessageBoxAnswerNo);
        std::thread program([] { ReportError(); });
        program.detach();
        for (int i = 0; i < 5000 && (threadsDone.load() & 1u) == 0; ++i) Sleep(1);
        EndProcess((threadsDone.load() == 1u && stopRequested.load() == 1) ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "Overflow");
}

}  // namespace
