// Text beyond ASCII through the built program on a terminal in a UTF-8
// locale: responses with other letters, the line-editing keys, a news file
// that begins with a byte-order mark, and the help pages of a small terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/console_run.h"
#include "e2e/screen_model.h"

namespace {

using namespace console_test;
using testing_support::Expect;
using testing_support::Millis;
using testing_support::ScreenText;
using testing_support::Send;

// "Jä" is typed, echoed whole and accepted; the list is shown as "JÄ".
TEST(ConsoleText, AResponseWithANonAsciiLetterIsTypedAndAccepted) {
  ConsoleRun run;
  run.Env = {{"LC_ALL", "C.UTF-8"}};
  ASSERT_TRUE(run.Start("#START\n#ACK\n#RESPONSE J\xc3\xa4\nNotice\n#END\n"));
  ASSERT_TRUE(Expect(run.S, "The correct response(s) are: 'J\xc3\x84'")) << ScreenText(run.S);
  ASSERT_TRUE(Expect(run.S, "Do you acknowledge this? ")) << ScreenText(run.S);
  // A wrong letter first, erased with Backspace as one character.
  Send(run.S, "J\xc3\xb6\x7f\xc3\xa4\r");
  ASSERT_TRUE(Expect(run.S, "J\xc3\xb6\b \b\xc3\xa4" + Tty("\n\n"))) << ScreenText(run.S);
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.find("Incorrect"), std::string::npos) << ScreenText(run.S);
}

// Ctrl-U clears the response, Ctrl-W takes its last word.
TEST(ConsoleText, CtrlUAndCtrlWEditTheResponse) {
  ConsoleRun run;
  ASSERT_TRUE(run.Start("#START\n#ACK\n#RESPONSE yes it is\nNotice\n#END\n"));
  ASSERT_TRUE(Expect(run.S, "Do you acknowledge this? ")) << ScreenText(run.S);
  auto erased = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\b \b";
    return out;
  };
  Send(run.S, "no way\x15");
  ASSERT_TRUE(Expect(run.S, "no way" + erased(6))) << ScreenText(run.S);
  Send(run.S, "yes it was\x17is\r");
  ASSERT_TRUE(Expect(run.S, "yes it was" + erased(3) + "is" + Tty("\n\n"))) << ScreenText(run.S);
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.find("Incorrect"), std::string::npos) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.find("\a"), std::string::npos) << "an editing key beeped";
}

// An editor that writes a byte-order mark before #START: the directive still
// counts, so the item needs its acknowledgement.
TEST(ConsoleText, ANewsFileWithAByteOrderMarkReadsItsFirstDirective) {
  ConsoleRun run;
  ASSERT_TRUE(run.Start("\xef\xbb\xbf#START\n#ACK\nMarked notice\n#END\n"));
  ASSERT_TRUE(Expect(run.S, kClear + Tty("Marked notice\n"))) << ScreenText(run.S);
  ASSERT_TRUE(Expect(run.S, "Do you acknowledge this? ")) << ScreenText(run.S);
  EXPECT_EQ(run.S.Output.find("#START"), std::string::npos) << ScreenText(run.S);
  Send(run.S, "y\r");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
}

// On a 12-row terminal the manual's pages get extra breaks: no text scrolls
// off before a break, and every page's first line is seen.
TEST(ConsoleText, TheManualOnASmallTerminalKeepsEveryPageTop) {
  ConsoleRun run;
  run.Rows = 12;
  testing_support::PtyOptions options;
  options.Args = {"/??"};
  options.WorkDir = run.Dir;
  options.Rows = 12;
  ASSERT_TRUE(testing_support::StartPty(run.S, options));
  ASSERT_TRUE(Expect(run.S, "Press any key!")) << ScreenText(run.S);
  Send(run.S, " ");
  ASSERT_TRUE(Expect(run.S, "Press A Key! ")) << ScreenText(run.S);
  size_t fed = run.S.Output.size();
  Send(run.S, "q");
  ScreenModel screen(12, 80);
  int breaks = 0;
  bool sawOverview = false, sawOptions = false, sawEnhancements = false;
  auto look = [&] {
    for (const std::string& line : screen.Lines()) {
      sawOverview |= line == "OVERVIEW:";
      sawOptions |= line == "COMMAND LINE OPTIONS:";
      sawEnhancements |= line == "POSSIBLE ENHANCEMENTS:";
    }
  };
  // The break's own line end is part of what the screen must hold.
  while (Expect(run.S, "Press any key!\r\n", Millis(3000))) {
    screen.Feed(std::string_view(run.S.Output).substr(fed, run.S.ExpectFrom - fed));
    fed = run.S.ExpectFrom;
    EXPECT_EQ(screen.ScrolledSinceErase, 0) << testing::PrintToString(screen.Rows());
    look();
    ++breaks;
    Send(run.S, " ");
  }
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  screen.Feed(std::string_view(run.S.Output).substr(fed));
  EXPECT_EQ(screen.ScrolledSinceErase, 0) << testing::PrintToString(screen.Rows());
  look();
  EXPECT_TRUE(sawOverview && sawOptions && sawEnhancements);
  // Nineteen page breaks and the extra ones of the pages that do not fit.
  EXPECT_GT(breaks, 19);
}

}  // namespace
