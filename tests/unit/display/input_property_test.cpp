// Random keystroke sequences through INPUT: the variables always end equal to the value of the
// last accepted line, and the screen shows exactly that line.
#include <random>

#include "input_fixture.h"

using namespace runtime;

namespace {

// The editor's outcome as a user sees it, computed independently of the editor's screen
// work: the accepted line after each key.
struct LineModel {
  int32_t targets;
  std::string line;
  // acceptLine(candidate) says whether the whole candidate line is valid.
  template <typename Accept>
  void Key(int key, Accept accept) {
    if (key >= kSpecial) return;  // arrows and function keys are ignored
    if (key == '\b') {
      if (!line.empty()) line.pop_back();
      return;
    }
    if (key == '\t') {
      int spaces = 8 - static_cast<int>(line.size() % 8);
      for (int i = 0; i < spaces; ++i) Key(' ', accept);
      return;
    }
    if (line.size() >= 255) return;
    std::string candidate = line + static_cast<char>(key);
    if (accept(candidate)) line = candidate;
  }
};

// Fields of a line by the quoting rules; false when the line breaks them.
bool ModelFields(const std::string& line, int32_t targets, std::vector<std::string>* fields) {
  fields->assign(1, "");
  enum { Plain, Quoted, Closed } state = Plain;
  for (char c : line) {
    if (c == ',' && state != Quoted) {
      if (static_cast<int32_t>(fields->size()) == targets) return false;
      fields->push_back("");
      state = Plain;
    } else if (c == '"' && state == Quoted) {
      state = Closed;
    } else if (c == '"' && state == Plain && fields->back().empty()) {
      state = Quoted;
    } else if (state == Closed) {
      return false;
    } else {
      fields->back() += c;
    }
  }
  return true;
}

std::vector<int> RandomKeys(std::mt19937& rng, const std::vector<int>& alphabet, int maxLength) {
  std::uniform_int_distribution<int> length(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::vector<int> keys;
  int n = length(rng);
  for (int i = 0; i < n; ++i) keys.push_back(alphabet[pick(rng)]);
  return keys;
}

TEST_F(InputTest, RandomKeysIntoASingle) {
  std::vector<int> alphabet = Keys("0123456789.-+E, \b\tx");
  alphabet.push_back(kLeftArrow);
  alphabet.push_back(kF1Key);
  for (char c : std::string("0001123.")) alphabet.push_back(c);  // more digits than letters
  std::mt19937 rng(20240611);
  for (int round = 0; round < 25; ++round) {
    ScreenStartup();
    std::vector<int> keys = RandomKeys(rng, alphabet, 18);
    LineModel model{1, ""};
    for (int k : keys) {
      model.Key(k, [](const std::string& candidate) {
        std::vector<std::string> fields;
        return ModelFields(candidate, 1, &fields) && CheckFloatField(fields.back(), 32).accepted;
      });
    }
    keys.push_back('\r');
    float x = -1.0f;
    RunInput({InputTarget::Single(&x)}, keys);
    std::string typed;
    for (int k : keys) typed += k >= kSpecial ? '#' : static_cast<char>(k);
    SCOPED_TRACE("keys: " + typed);
    EXPECT_EQ(x, static_cast<float>(CheckFloatField(model.line, 32).value));
    EXPECT_EQ(Row(1), model.line);
  }
}

TEST_F(InputTest, RandomKeysIntoAnIntegerAndAString) {
  std::vector<int> alphabet = Keys("129-&H,\" a\b\b\t");
  std::mt19937 rng(7);
  for (int round = 0; round < 25; ++round) {
    ScreenStartup();
    std::vector<int> keys = RandomKeys(rng, alphabet, 18);
    LineModel model{2, ""};
    auto accept = [](const std::string& candidate) {
      std::vector<std::string> fields;
      if (!ModelFields(candidate, 2, &fields)) return false;
      if (fields.size() == 1) return CheckIntegerField(fields[0], 16, false).accepted;
      return true;
    };
    for (int k : keys) model.Key(k, accept);
    keys.push_back('\r');
    int16_t n = -5;
    BasicString* s = NewStringCopy("zz", 2, false);
    RunInput({InputTarget::Integer(&n), InputTarget::String(s)}, keys);
    std::vector<std::string> fields;
    ASSERT_TRUE(ModelFields(model.line, 2, &fields));
    std::string typed(keys.begin(), keys.end());
    SCOPED_TRACE("keys: " + typed);
    EXPECT_EQ(n, static_cast<int16_t>(CheckIntegerField(fields[0], 16, false).integerBits));
    EXPECT_EQ(Text(s), fields.size() > 1 ? fields[1] : "");
    EXPECT_EQ(Row(1), model.line.substr(0, model.line.find_last_not_of(' ') + 1));
    FreeString(s);
  }
}

}  // namespace
