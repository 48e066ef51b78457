// Keys as a Linux terminal sends them, through the built program: Ctrl-Z,
// keys that the program does not know, the keypad, and keys that have two codes.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "e2e/console_run.h"

namespace {

using namespace console_test;
using testing_support::Expect;
using testing_support::Millis;
using testing_support::Pump;
using testing_support::Running;
using testing_support::ScreenText;
using testing_support::Send;

const std::string kAckItem = "#START\n#ACK\nNotice\n#END\n";
const std::string kDialogue = "Do you acknowledge this? ";

size_t Count(const std::string& text, char c, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < text.size(); ++i) n += text[i] == c;
  return n;
}

// Ctrl-Z must not stop the run: it arrives as a key and is refused with a
// beep, and the terminal's own suspend character is back after the run.
TEST(ConsoleKeys, CtrlZIsARefusedKey) {
  ConsoleRun run;
  ASSERT_TRUE(run.Start(kAckItem));
  ASSERT_TRUE(Expect(run.S, kDialogue)) << ScreenText(run.S);
  ASSERT_TRUE(testing_support::WaitForKeyMode(run.S));
  struct termios keyMode = testing_support::TerminalSettings(run.S);
  EXPECT_EQ(keyMode.c_cc[VSUSP], _POSIX_VDISABLE);
  Send(run.S, "y\x1a");
  ASSERT_TRUE(Expect(run.S, "y\a")) << ScreenText(run.S);
  Pump(run.S, Millis(200));
  ASSERT_TRUE(Running(run.S)) << ScreenText(run.S);
  Send(run.S, "\r");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  EXPECT_EQ(testing_support::TerminalSettings(run.S).c_cc[VSUSP], 032);
}

// Keys that the program does not know are refused whole with one beep each:
// nothing typed is erased and none of their bytes are typed.
TEST(ConsoleKeys, UnknownKeysAreRefusedWholeAtAResponse) {
  ConsoleRun run;
  ASSERT_TRUE(run.Start(kAckItem));
  ASSERT_TRUE(Expect(run.S, kDialogue)) << ScreenText(run.S);
  size_t from = run.S.Output.size();
  // Shift-Tab, keypad 5 in both forms, Ctrl-@, Shift-F1, Alt-e, F13.
  const std::string keys[] = {"\x1b[Z",
                              "\x1b[E",
                              "\x1bOE",
                              std::string(1, '\0'),
                              "\x1b[1;2P",
                              "\x1b"
                              "e",
                              "\x1b[25~"};
  Send(run.S, "y");
  for (const std::string& key : keys) Send(run.S, key);
  Send(run.S, "es");
  ASSERT_TRUE(Expect(run.S, "es")) << ScreenText(run.S);
  EXPECT_EQ(Count(run.S.Output, '\a', from), 7u) << ScreenText(run.S);
  Send(run.S, "\r");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.find("Incorrect"), std::string::npos) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.substr(from), "y\a\a\a\a\a\a\aes" + Tty("\n\n")) << ScreenText(run.S);
}

// The keypad in application mode: its digits are typed and its Enter submits.
TEST(ConsoleKeys, KeypadDigitsAndEnterAnswerADialogue) {
  ConsoleRun run;
  ASSERT_TRUE(run.Start("#START\n#ACK\n#RESPONSE 4+2\nSum?\n#END\n"));
  ASSERT_TRUE(Expect(run.S, kDialogue)) << ScreenText(run.S);
  Send(run.S, "\x1bOt\x1bOk\x1bOr\x1bOM");
  ASSERT_TRUE(Expect(run.S, "4+2" + Tty("\n\n"))) << ScreenText(run.S);
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
}

// A key that the program does not know answers one page prompt, not several.
TEST(ConsoleKeys, UnknownKeyAnswersOnePagePrompt) {
  std::string news = "#START\n";
  for (int i = 1; i <= 30; ++i) news += "Line " + std::to_string(i) + "\n";
  news += "#END\n";
  ConsoleRun run;
  ASSERT_TRUE(run.Start(news));
  ASSERT_TRUE(Expect(run.S, "Press any key to continue! ")) << ScreenText(run.S);
  Send(run.S, "\x1b[1;2P");
  ASSERT_TRUE(Expect(run.S, "Line 30")) << ScreenText(run.S);
  ASSERT_TRUE(Expect(run.S, "Press any key to continue! ")) << ScreenText(run.S);
  Pump(run.S, Millis(300));
  EXPECT_TRUE(Running(run.S)) << "the sequence answered more than one page\n" << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
}

// After a break message the row shows again what it showed: a page's prompt,
// the wrong-response text, a prompt with UTF-8 characters typed after it.
TEST(ConsoleKeys, ABreakDrawsTheRowAgainAsItWas) {
  const std::string answer = " : Press any key!";
  ConsoleRun run;
  run.Env = {{"LC_ALL", "C.UTF-8"}};
  ASSERT_TRUE(run.Start(
      "#START\nPlain\n#END\n#START\n#ACK\n#PROMPT Antwort?\n#RESPONSE J\xc3\xa4\nNotice\n#END\n"));
  ASSERT_TRUE(Expect(run.S, "Press any key to continue! ")) << ScreenText(run.S);
  Send(run.S, "\x03");
  ASSERT_TRUE(Expect(run.S, answer)) << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(Expect(run.S, BlankRow() + "Press any key to continue! ")) << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(Expect(run.S, "Antwort?")) << ScreenText(run.S);
  Send(run.S, "no\r");
  ASSERT_TRUE(Expect(run.S, "Incorrect response - Press any key to try again!"))
      << ScreenText(run.S);
  Send(run.S, "\x1c");
  ASSERT_TRUE(Expect(run.S, answer)) << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(Expect(run.S, BlankRow() + "Incorrect response - Press any key to try again!"))
      << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(Expect(run.S, BlankRow() + "Antwort?")) << ScreenText(run.S);
  Send(run.S, "J\xc3\xa4");
  ASSERT_TRUE(Expect(run.S, "J\xc3\xa4")) << ScreenText(run.S);
  Send(run.S, "\x03");
  ASSERT_TRUE(Expect(run.S, answer)) << ScreenText(run.S);
  Send(run.S, "k");
  ASSERT_TRUE(Expect(run.S, BlankRow() + "Antwort?J\xc3\xa4")) << ScreenText(run.S);
  Send(run.S, "\r");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
}

}  // namespace
