// Line input with a scripted keyboard: what is stored, what is echoed, what
// beeps, and the end of input that ends the run.
#include "present/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "support/scripted_console.h"

namespace {

struct Case {
  const char* name;
  std::vector<int> keys;
  std::string want;
  std::string wantEcho;
  int wantBeeps;
};

TEST(GetResponseLine, EditingEchoAndRefusedKeys) {
  const std::vector<Case> cases = {
      {"enter at once", {13}, "", "", 0},
      {"backspace on an empty line", {8, 8, 'a', 13}, "a", "a", 0},
      {"backspace", {'a', 'b', 8, 'c', 13}, "ac", "ab\b \bc", 0},
      {"escape erases all", {'a', 'b', 'c', 27, 'd', 13}, "d", "abc\b \b\b \b\b \bd", 0},
      {"escape on an empty line", {27, 'x', 13}, "x", "x", 0},
      {"printable range", {' ', '~', '!', 13}, " ~!", " ~!", 0},
      {"tab and control keys", {9, 'a', 1, 10, 127, 13}, "a", "a", 4},
      {"codes above 126", {128, 'b', 233, 255, 13}, "b", "b", 3},
      // A key without a character is refused whole; its scan code types nothing.
      {"up arrow", {224, 72, 'y', 13}, "y", "y", 1},
      {"function key", {0, 59, 13}, "", "", 1},
      {"scan code that looks like Enter", {224, 13, 'z', 13}, "z", "z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedConsole scoped;
    scoped.Console.Keys.assign(c.keys.begin(), c.keys.end());
    scoped.Console.Keys.push_back('q');  // must stay unread
    EXPECT_EQ(present::GetResponseLine(255), c.want);
    EXPECT_EQ(scoped.Console.Output, c.wantEcho);
    EXPECT_EQ(scoped.Console.Beeps, c.wantBeeps);
    EXPECT_EQ(scoped.Console.Keys.size(), 1u);
  }
}

TEST(GetResponseLine, TheMaximumEndsTheLineWithoutEnter) {
  testing_support::ScopedConsole scoped;
  scoped.Console.Type(std::string(256, 'k'));
  EXPECT_EQ(present::GetResponseLine(255), std::string(255, 'k'));
  EXPECT_EQ(scoped.Console.Keys.size(), 1u);

  // Erasing makes room again before the maximum is reached.
  scoped.Console.Keys.clear();
  scoped.Console.Keys = {'a', 'b', 8, 'c', 'd'};
  EXPECT_EQ(present::GetResponseLine(3), "acd");
}

// Whether a line was read from `keys` before the input ended.
bool TypeThenEnd(std::vector<int> keys) {
  testing_support::ScopedConsole scoped;
  scoped.Console.Keys.assign(keys.begin(), keys.end());
  return present::GetResponseLine(255).has_value();
}

// The run reports the end and ends with code 1 (see the run sequence tests);
// the line input only says that no line came.
TEST(GetResponseLine, EndOfInputGivesNoLine) {
  EXPECT_FALSE(TypeThenEnd({'a', 'b'}));
  EXPECT_FALSE(TypeThenEnd({}));
  // Input that ends after the first code of a two-code key.
  EXPECT_FALSE(TypeThenEnd({'a', 224}));
}

TEST(WaitForKey, TakesATwoCodeKeyWhole) {
  testing_support::ScopedConsole scoped;
  scoped.Console.Keys = {224, 80, 'x', 0, 59, 'y'};
  present::WaitForKey();
  EXPECT_EQ(scoped.Console.Keys.front(), 'x');
  present::WaitForKey();
  present::WaitForKey();
  EXPECT_EQ(scoped.Console.Keys.front(), 'y');
  scoped.Console.Keys.clear();
  present::WaitForKey();  // end of input counts as the key
  EXPECT_EQ(scoped.Console.KeyReadAt.size(), 6u);
}

}  // namespace
