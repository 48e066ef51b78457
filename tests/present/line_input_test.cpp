// Line input with a scripted keyboard: what is stored, what is echoed, what
// beeps, and the end of input that ends the run.
#include "present/line_input.h"

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "support/scoped_state.h"
#include "support/scripted_console.h"

namespace {

using testing_support::ScopedLocale;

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
      // Ctrl-U clears the line as Escape does; Ctrl-W takes the last word and
      // the blanks after it.
      {"ctrl-u clears", {'a', 'b', 21, 'c', 13}, "c", "ab\b \b\b \bc", 0},
      {"ctrl-w takes the last word",
       {'a', ' ', 'b', 'c', ' ', 23, 'd', 13},
       "a d",
       "a bc \b \b\b \b\b \bd",
       0},
      {"ctrl-w at the start", {23, 'x', 13}, "x", "x", 0},
      {"ctrl-w over blanks only", {' ', ' ', 23, 13}, "", "  \b \b\b \b", 0},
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

std::vector<int> Bytes(const std::string& text) {
  std::vector<int> keys;
  for (unsigned char c : text) keys.push_back(c);
  return keys;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// In a UTF-8 locale every printable character is typed: echoed whole, counted
// as one, erased whole (over as many columns as it takes).
TEST(GetResponseLine, Utf8CharactersInAUtf8Locale) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  const std::string a = "\xc3\xa4";        // ä
  const std::string sun = "\xe6\x97\xa5";  // 日, two columns
  const std::vector<Case> cases = {
      {"two-byte letter", Join({{'J'}, Bytes(a), {13}}), "J" + a, "J" + a, 0},
      {"backspace takes it whole", Join({{'J'}, Bytes(a), {8, 'a', 13}}), "Ja", "J" + a + "\b \ba",
       0},
      {"wide character erased over two columns", Join({Bytes(sun), {8, 13}}), "",
       sun + "\b\b  \b\b", 0},
      {"escape erases by columns", Join({Bytes(sun), Bytes(a), {27, 13}}), "",
       sun + a + "\b \b\b\b  \b\b", 0},
      {"ctrl-w takes a word of letters", Join({{'x', ' '}, Bytes(a), Bytes(a), {23, 13}}), "x ",
       "x " + a + a + "\b \b\b \b", 0},
      {"a cut-off character is refused, the next key counts", Join({{0xc3}, {'y', 13}}), "y", "y",
       1},
      {"a lone continuation byte is refused", {0xa4, 'y', 13}, "y", "y", 1},
      {"an invalid lead byte is refused", {0xff, 0xc0, 0x80, 13}, "", "", 3},
      {"a control character of two bytes is refused", {0xc2, 0x85, 13}, "", "", 1},
      {"an overlong form is refused", {0xf0, 0x80, 0x80, 0xaf, 13}, "", "", 1},
      {"224 from a script is still a lead code", {0xe0, 0x48, 'z', 13}, "z", "z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedConsole scoped;
    scoped.Console.Keys.assign(c.keys.begin(), c.keys.end());
    scoped.Console.Keys.push_back('q');
    EXPECT_EQ(present::GetResponseLine(255), c.want);
    EXPECT_EQ(scoped.Console.Output, c.wantEcho);
    EXPECT_EQ(scoped.Console.Beeps, c.wantBeeps);
    EXPECT_EQ(scoped.Console.Keys.size(), 1u);
  }
}

// The maximum counts characters, not bytes.
TEST(GetResponseLine, AMultiByteCharacterCountsOnceAgainstTheMaximum) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  testing_support::ScopedConsole scoped;
  scoped.Console.Type("\xc3\xa4\xc3\xb6\xc3\xbcx");
  EXPECT_EQ(present::GetResponseLine(3), "\xc3\xa4\xc3\xb6\xc3\xbc");
  EXPECT_EQ(scoped.Console.Keys.size(), 1u);
}

// Outside a UTF-8 locale codes above 126 stay refused one by one.
TEST(GetResponseLine, HighBytesAreRefusedInTheCLocale) {
  ScopedLocale c("C");
  ASSERT_TRUE(c.Ok);
  testing_support::ScopedConsole scoped;
  scoped.Console.Keys = {0xc3, 0xa4, 'y', 13};
  EXPECT_EQ(present::GetResponseLine(255), "y");
  EXPECT_EQ(scoped.Console.Beeps, 2);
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
