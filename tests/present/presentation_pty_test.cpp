// The whole presentation end to end: the built program on an 80x25
// pseudo-terminal, with real keys, break characters, the clock and the
// terminal settings it leaves behind.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_harness.h"
#include "support/text.h"

namespace {

using namespace testing_support;
using std::chrono::steady_clock;

const std::string kClear = "\x1b[2J\x1b[H";
const std::string kBlank(79, ' ');
const std::string kBlankRow = "\r" + kBlank + "\r";


std::string PlainItem(const std::string& tag, int lines) {
  std::string text = "#START\n";
  for (int i = 1; i <= lines; ++i) text += tag + " line " + std::to_string(i) + "\n";
  return text + "#END\n";
}

// A temporary directory for the news file, the user data file and the error log.
struct PtyRun : ::testing::Test {
  std::string Dir;
  std::string News;
  std::string UserFile;
  PtySession S;
  void SetUp() override {
    Dir = MakeTempDir();
    News = Dir + "/news.txt";
    UserFile = Dir + "/Tester.nws";
  }
  void TearDown() override { RemoveTree(Dir); }
  bool Start(const std::string& news, std::vector<std::string> args = {}) {
    WriteFile(News, news);
    // A name that begins with "/" would be read as an option: the run works in Dir.
    args.insert(args.begin(), {"/D" + Dir, "/L" + Dir, "/UTester"});
    args.push_back("news.txt");
    PtyOptions options;
    options.Args = args;
    options.WorkDir = Dir;
    return StartPty(S, options);
  }
  // The dialogue's opening rows for `responses` shown as `shown` and `prompt`.
  static std::string Dialogue(const std::string& shown, const std::string& prompt) {
    return Tty("\nThe correct response(s) are: '" + shown + "'\n") + kBlankRow + prompt;
  }
  void ExpectCleanEnd(int code) {
    ASSERT_TRUE(WaitExit(S)) << ScreenText(S);
    EXPECT_EQ(S.ExitCode, code) << ScreenText(S);
    // Canonical mode with echo, as the terminal was before the run.
    struct termios t = TerminalSettings(S);
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);
    EXPECT_TRUE(t.c_iflag & ICRNL);
  }
};

double SecondsSince(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// A key pressed as soon as the page shows is answered only when the clock has
// moved two seconds past the page start: between one and two seconds later.
TEST_F(PtyRun, PlainItemWithItsPagePromptAndTheEnforcedWait) {
  ASSERT_TRUE(Start(PlainItem("News", 3)));
  const std::string page = kClear + Tty("News line 1\nNews line 2\nNews line 3\n\n") +
                           Tty("\nPress any key to continue! ");
  ASSERT_TRUE(Expect(S, page)) << ScreenText(S);
  auto shown = steady_clock::now();
  Send(S, "k");
  ASSERT_TRUE(Expect(S, Tty("\n\n\n\n\n"))) << ScreenText(S);
  double waited = SecondsSince(shown);
  EXPECT_GE(waited, 0.9);
  EXPECT_LE(waited, 2.2);
  ExpectCleanEnd(0);
  EXPECT_EQ(S.Output, page + Tty("\n\n\n\n\n"));
  EXPECT_TRUE(FileExists(UserFile));
}

// Keys typed ahead during the first pass answer its next page prompt, but are
// not echoed, and those left over never reach a dialogue.
TEST_F(PtyRun, ItemOfExactly23LinesAndTypeAhead) {
  ASSERT_TRUE(Start(PlainItem("Long", 23) + PlainItem("Next", 1) + "#START\n#ACK\nNotice\n#END\n"));
  std::string first;
  for (int i = 1; i <= 23; ++i) first += "Long line " + std::to_string(i) + "\n";
  ASSERT_TRUE(Expect(S, kClear + Tty(first) + Tty("\nPress any key to continue! ")))
      << ScreenText(S);
  Send(S, "kzzz");
  // The separator of the 23-line item opens the next page; the first z answers it.
  ASSERT_TRUE(Expect(S, kClear + Tty("\nNext line 1\n\n\n\nPress any key to continue! ")))
      << ScreenText(S);
  ASSERT_TRUE(Expect(S, Tty("\n\n\n") + kClear + Tty("Notice\n") +
                            Dialogue("YES,Y,SURE", "Do you acknowledge this? ")))
      << ScreenText(S);
  Send(S, "y\r");
  ASSERT_TRUE(Expect(S, "y" + Tty("\n\n"))) << ScreenText(S);
  ExpectCleanEnd(0);
  EXPECT_EQ(S.Output.find('z'), std::string::npos) << ScreenText(S);
  EXPECT_EQ(S.Output.find("Incorrect"), std::string::npos) << ScreenText(S);
}

TEST_F(PtyRun, AcknowledgedItemsWithTheirDialogues) {
  ASSERT_TRUE(
      Start(PlainItem("Plain", 1) +
            "#START\n#ACK\nFirst notice\n#END\n"
            "#START\n#ACK\n#PROMPT Read it?\n#RESPONSE Yes it is,Done\nSecond notice\n#END\n"));
  ASSERT_TRUE(Expect(S, kClear + Tty("Plain line 1\n\n\n\n\nPress any key to continue! ")))
      << ScreenText(S);
  Send(S, "k");
  ASSERT_TRUE(Expect(S, Tty("\n\n\n") + Tty("\n") + kClear + Tty("First notice\n") +
                            Dialogue("YES,Y,SURE", "Do you acknowledge this? ")))
      << ScreenText(S);
  const std::string wrong =
      kBlankRow + "Incorrect response - Press any key to try again!" + kBlankRow;
  // A near miss, then the listed response in mixed case.
  Send(S, "ye\r");
  ASSERT_TRUE(Expect(S, "ye" + wrong.substr(0, wrong.size() - kBlankRow.size()))) << ScreenText(S);
  Send(S, "x");
  ASSERT_TRUE(Expect(S, kBlankRow + "Do you acknowledge this? ")) << ScreenText(S);
  Send(S, "sUrE\r");
  ASSERT_TRUE(Expect(S, "sUrE" + Tty("\n") + kClear + Tty("Second notice\n") +
                            Dialogue("YES IT IS,DONE", "Read it?")))
      << ScreenText(S);
  // One blank too many, then the universal response.
  Send(S, "yes  it is\r");
  ASSERT_TRUE(Expect(S, wrong.substr(0, wrong.size() - kBlankRow.size()))) << ScreenText(S);
  Send(S, "\r");
  ASSERT_TRUE(Expect(S, kBlankRow + "Read it?")) << ScreenText(S);
  Send(S, "Kelpo\r");
  ASSERT_TRUE(Expect(S, "Kelpo" + Tty("\n\n"))) << ScreenText(S);
  ExpectCleanEnd(0);
}

// Backspace (the terminal's erase key), a lone Escape, and a beep on standard
// error for Tab and for an arrow key, whose sequence types nothing.
TEST_F(PtyRun, LineEditingOnTheTerminal) {
  ASSERT_TRUE(Start("#START\n#ACK\nNotice\n#END\n"));
  ASSERT_TRUE(Expect(S, Dialogue("YES,Y,SURE", "Do you acknowledge this? "))) << ScreenText(S);
  Send(S, "ab\x7f");
  ASSERT_TRUE(Expect(S, "ab\b \b")) << ScreenText(S);
  Send(S, "cd\x1b");
  ASSERT_TRUE(Expect(S, "cd\b \b\b \b\b \b")) << ScreenText(S);
  Send(S, "\t");
  ASSERT_TRUE(Expect(S, "\a")) << ScreenText(S);
  Send(S, "\x1b[A");
  ASSERT_TRUE(Expect(S, "\a")) << ScreenText(S);
  // Ctrl-S and Ctrl-Q are refused keys too, not flow control that holds the output.
  Send(S, "\x13");
  ASSERT_TRUE(Expect(S, "\a", Millis(2000))) << ScreenText(S);
  Send(S, "\x11");
  ASSERT_TRUE(Expect(S, "\a", Millis(2000))) << ScreenText(S);
  // Had the arrow typed an H or Escape not cleared the line, "y" would be refused.
  Send(S, "y\r");
  ASSERT_TRUE(Expect(S, "y" + Tty("\n\n"))) << ScreenText(S);
  ExpectCleanEnd(0);
  EXPECT_EQ(S.Output.find("Incorrect"), std::string::npos) << ScreenText(S);
}

const char* const kBreakMessages[] = {
    "You didn't really think that would work did you?",
    "Persistent, aren't you?",
    "Can't you take no for an answer!",
    "Did you say something.",
    "All right, if you insist.  Bye  ",
};

std::string BreakAnswer(int index) {
  return kBlankRow + kBreakMessages[index] + " : Press any key!";
}

// A break in the middle of a typed response: the row shows again what it
// showed, the item's own prompt and the characters typed, and what was typed
// before the break still counts.
TEST_F(PtyRun, BreakDuringTheDialogueKeepsTheTypedText) {
  ASSERT_TRUE(Start("#START\n#ACK\n#PROMPT Item prompt:\nNotice\n#END\n", {"/PDefault prompt> "}));
  ASSERT_TRUE(Expect(S, Dialogue("YES,Y,SURE", "Item prompt:"))) << ScreenText(S);
  Send(S, "ye");
  ASSERT_TRUE(Expect(S, "ye")) << ScreenText(S);
  Send(S, "\x03");
  ASSERT_TRUE(Expect(S, BreakAnswer(0))) << ScreenText(S);
  Send(S, "q");
  ASSERT_TRUE(Expect(S, kBlankRow + "Item prompt:ye")) << ScreenText(S);
  Send(S, "s\r");
  ASSERT_TRUE(Expect(S, "s" + Tty("\n\n"))) << ScreenText(S);
  ExpectCleanEnd(0);
  EXPECT_EQ(S.Output.find("Default prompt> "), std::string::npos) << ScreenText(S);
}

// Four breaks of both kinds are survived; the fifth ends the run with code 0
// after its key, without saving: the user data file stays byte for byte.
TEST_F(PtyRun, FifthBreakEndsTheRunWithoutSaving) {
  const std::string before = "12345 1\n";
  WriteFile(UserFile, before);
  ASSERT_TRUE(Start("#START\n#ACK\nNotice\n#END\n"));
  ASSERT_TRUE(Expect(S, Dialogue("YES,Y,SURE", "Do you acknowledge this? "))) << ScreenText(S);
  // Ctrl-C, Ctrl-\ and Ctrl-C answered one by one; the fourth comes while the
  // third still waits for its key and is answered after it.
  const char* breaks[] = {"\x03", "\x1c", "\x03"};
  for (int i = 0; i < 3; ++i) {
    Send(S, breaks[i]);
    ASSERT_TRUE(Expect(S, BreakAnswer(i))) << ScreenText(S);
    if (i < 2) {
      Send(S, "k");
      ASSERT_TRUE(Expect(S, kBlankRow + "Do you acknowledge this? ")) << ScreenText(S);
    }
  }
  Send(S, "\x1c");
  Pump(S, Millis(200));
  Send(S, "k");
  ASSERT_TRUE(Expect(S, kBlankRow + "Do you acknowledge this? " + BreakAnswer(3))) << ScreenText(S);
  Send(S, "k");
  ASSERT_TRUE(Expect(S, kBlankRow + "Do you acknowledge this? ")) << ScreenText(S);
  EXPECT_TRUE(Running(S));
  Send(S, "\x03");
  ASSERT_TRUE(Expect(S, BreakAnswer(4))) << ScreenText(S);
  Pump(S, Millis(200));
  EXPECT_TRUE(Running(S));
  Send(S, "k");
  ExpectCleanEnd(0);
  EXPECT_EQ(ReadFile(UserFile), before);
  // The run ends on a fresh line, and the error log tells who skipped the
  // acknowledgement.
  EXPECT_EQ(S.Output.substr(S.ExpectFrom), kBlankRow + "Do you acknowledge this? " + Tty("\n"))
      << ScreenText(S);
  std::string log = ReadFile(Dir + "/AVISTOR.log");
  EXPECT_NE(log.find(", User ID = Tester\nWarning: News presentation was ended by the user after "
                     "five breaks\n\n"),
            std::string::npos)
      << log;
}

// An error that ends the run after a key wait leaves the terminal as it was.
TEST_F(PtyRun, ErrorEndRestoresTheTerminal) {
  PtyOptions options;
  options.Args = {"/Z", "news.txt"};
  options.WorkDir = Dir;
  ASSERT_TRUE(StartPty(S, options));
  ASSERT_TRUE(Expect(S, "Error: Invalid parameter specified '/Z'")) << ScreenText(S);
  ASSERT_TRUE(Expect(S, "Press any key to continue")) << ScreenText(S);
  Send(S, "k");
  ASSERT_TRUE(Expect(S, "Press any key to continue")) << ScreenText(S);
  Send(S, "k");
  ExpectCleanEnd(1);
}

// The README's example news data file as a first-time user sees it.
TEST_F(PtyRun, ExampleNewsFileForAFirstTimeUser) {
  std::string example = ReadFile(std::string(AVISTOR_SOURCE_DIR) + "/examples/news.txt");
  ASSERT_FALSE(example.empty());
  ASSERT_TRUE(Start(example));
  ASSERT_TRUE(Expect(S, kClear + Tty("Welcome to the new login news.\n\n"
                                     "Messages in this file are shown once to each user, then "
                                     "never again.\n\n")))
      << ScreenText(S);
  ASSERT_TRUE(Expect(S, Tty("08:00 to 12:00.  This notice is shown at your next three logins.\n"
                            "\n\n\nPress any key to continue! ")))
      << ScreenText(S);
  Send(S, " ");
  ASSERT_TRUE(Expect(S, kClear + Tty("Passwords must be changed every month."))) << ScreenText(S);
  ASSERT_TRUE(
      Expect(S, Dialogue("YES,DONE", "Have you changed your password this month (Yes or Done)?")))
      << ScreenText(S);
  Send(S, "no\r");
  ASSERT_TRUE(Expect(S, "Incorrect response - Press any key to try again!")) << ScreenText(S);
  Send(S, " ");
  Send(S, "Done\r");
  ASSERT_TRUE(Expect(S, "Done" + Tty("\n\n"))) << ScreenText(S);
  ExpectCleanEnd(0);
  EXPECT_TRUE(FileExists(UserFile));
}

// With piped input that ends before an accepted response, the item stays due:
// the run ends with code 1 and an error record, and nothing is saved.
TEST(PipedDialogue, EndOfInputBeforeAnAcceptedResponse) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/news.txt", "#START\n#ACK\nNotice\n#END\n");
  WriteFile(dir + "/Tester.nws", "1 1\n");
  RunOptions options;
  options.Args = {"/D" + dir, "/L" + dir, "/UTester", "news.txt"};
  options.WorkDir = dir;
  options.Input = "nope\r k";
  RunResult r = RunProgram(options);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Incorrect response - Press any key to try again!"), std::string::npos);
  EXPECT_NE(ReadFile(dir + "/AVISTOR.log")
                .find("Error: Keyboard input ended before an accepted response was typed\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/Tester.nws"), "1 1\n");
  RemoveTree(dir);
}

}  // namespace
