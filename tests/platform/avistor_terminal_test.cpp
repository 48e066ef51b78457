// The built program on a pseudo-terminal and on a pipe: the key waits of the
// screen error reports, the terminal settings it leaves behind on every way
// out, and the break keys during a key wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/process_runner.h"
#include "support/pty_harness.h"

namespace {

using testing_support::Expect;
using testing_support::Millis;
using testing_support::PtySession;
using testing_support::Pump;
using testing_support::Running;
using testing_support::ScreenText;
using testing_support::Send;
using testing_support::WaitExit;

constexpr const char* kFirstReport = "Error: Invalid parameter specified '/Z'";
constexpr const char* kSecondReport = "Use /? option for a list of valid parameters";
constexpr const char* kPressAnyKey = "Press any key to continue";
constexpr Millis kStillWaiting{300};

bool InLineMode(const PtySession& s) {
  struct termios t = testing_support::TerminalSettings(s);
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool InKeyMode(const PtySession& s) {
  struct termios t = testing_support::TerminalSettings(s);
  return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

// Starts `avistor /Z x` and waits for the first report's key prompt.
void StartAtFirstReport(PtySession& s) {
  ASSERT_TRUE(testing_support::StartProgram(s, {"/Z", "x"}));
  ASSERT_TRUE(Expect(s, kFirstReport)) << ScreenText(s);
  ASSERT_TRUE(Expect(s, kPressAnyKey)) << ScreenText(s);
  ASSERT_TRUE(testing_support::WaitForKeyMode(s)) << ScreenText(s);
}

TEST(AvistorOnTerminal, ErrorReportsWaitForAKeyEachAndRestoreTheTerminal) {
  PtySession s;
  StartAtFirstReport(s);
  Pump(s, kStillWaiting);
  ASSERT_TRUE(Running(s)) << "did not wait for a key\n" << ScreenText(s);
  EXPECT_TRUE(InKeyMode(s));
  EXPECT_EQ(s.Output.find(kSecondReport), std::string::npos);

  Send(s, "#");
  ASSERT_TRUE(Expect(s, kSecondReport)) << ScreenText(s);
  ASSERT_TRUE(Expect(s, kPressAnyKey)) << ScreenText(s);
  Pump(s, kStillWaiting);
  ASSERT_TRUE(Running(s)) << "the second report did not wait\n" << ScreenText(s);

  Send(s, "@");
  ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
  EXPECT_EQ(s.ExitCode, 1);
  EXPECT_TRUE(InLineMode(s)) << "terminal left without line mode and echo";
  EXPECT_EQ(s.Output.find_first_of("#@"), std::string::npos) << "keys were echoed\n"
                                                             << ScreenText(s);
}

TEST(AvistorOnTerminal, KeysTypedAheadAnswerTheWaitsInTurn) {
  // Typed before the program needs any key: the switch into key mode keeps them.
  PtySession early;
  ASSERT_TRUE(testing_support::StartProgram(early, {"/Z", "x"}));
  Send(early, "#@");
  ASSERT_TRUE(WaitExit(early)) << ScreenText(early);
  EXPECT_EQ(early.ExitCode, 1);
  EXPECT_TRUE(InLineMode(early));

  // Typed during the first wait: the second key answers the second report
  // without being shown.
  PtySession during;
  StartAtFirstReport(during);
  Send(during, "#@");
  ASSERT_TRUE(WaitExit(during)) << ScreenText(during);
  EXPECT_EQ(during.ExitCode, 1);
  EXPECT_NE(during.Output.find(kSecondReport), std::string::npos) << ScreenText(during);
  EXPECT_EQ(during.Output.find_first_of("#@"), std::string::npos) << ScreenText(during);
}

TEST(AvistorOnTerminal, ACursorKeyOrALoneEscapeIsOneKeyAtAReport) {
  // Up is two codes, 224 and 72, taken whole by the first report's wait: its
  // scan code must not answer the second report.
  // Shift-Tab and Ctrl-@ (a NUL byte) are one key without a character each.
  const std::string keys[] = {"\x1b[A", "\x1b", "\x1b[Z", std::string(1, '\0')};
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    PtySession s;
    StartAtFirstReport(s);
    Send(s, key);
    ASSERT_TRUE(Expect(s, kSecondReport)) << ScreenText(s);
    Pump(s, kStillWaiting);
    EXPECT_TRUE(Running(s)) << "one key press answered both reports\n" << ScreenText(s);
    Send(s, "k");
    ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
    EXPECT_EQ(s.ExitCode, 1);
  }
}

TEST(AvistorOnTerminal, TerminationSignalsRestoreTheTerminalAndEndByThatSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    PtySession s;
    StartAtFirstReport(s);
    ASSERT_TRUE(InKeyMode(s));
    testing_support::SendSignal(s, signal);
    ASSERT_TRUE(WaitExit(s)) << strsignal(signal) << "\n" << ScreenText(s);
    EXPECT_EQ(s.Signal, signal) << "exit code " << s.ExitCode;
    EXPECT_TRUE(InLineMode(s)) << strsignal(signal);
    // Nothing else of the run: the key wait did not return into the next report.
    EXPECT_EQ(s.Output.find(kSecondReport), std::string::npos) << ScreenText(s);
  }
}

TEST(AvistorOnTerminal, ABreakDuringAKeyWaitTakesItsOwnKey) {
  PtySession s;
  StartAtFirstReport(s);
  Send(s, "\x03");  // Ctrl-C through the terminal: ISIG is still on
  ASSERT_TRUE(Expect(s, "You didn't really think that would work did you? : Press any key!"))
      << ScreenText(s);
  // A cursor key answers the break message as one key: none of its codes
  // reaches the interrupted wait, and no key is invented when the read resumes.
  Send(s, "\x1b[B");
  Pump(s, kStillWaiting);
  ASSERT_TRUE(Running(s)) << ScreenText(s);
  EXPECT_EQ(s.Output.find(kSecondReport), std::string::npos) << ScreenText(s);
  Send(s, "#");
  ASSERT_TRUE(Expect(s, kSecondReport)) << ScreenText(s);
}

TEST(AvistorOnTerminal, ABreakDuringTheBreakMessageComesAfterIt) {
  PtySession s;
  StartAtFirstReport(s);
  Send(s, "\x1c");  // Ctrl-\ is Ctrl-Break
  ASSERT_TRUE(Expect(s, "You didn't really think that would work did you?")) << ScreenText(s);
  Send(s, "\x03");
  Pump(s, kStillWaiting);
  EXPECT_EQ(s.Output.find("Persistent, aren't you?"), std::string::npos)
      << "the second break interrupted the first\n"
      << ScreenText(s);
  Send(s, "#");
  EXPECT_TRUE(Expect(s, "Persistent, aren't you? : Press any key!")) << ScreenText(s);
}

TEST(AvistorOnTerminal, TheFifthBreakEndsTheRunWithTheTerminalRestored) {
  PtySession s;
  StartAtFirstReport(s);
  const char* messages[] = {"You didn't really think", "Persistent, aren't you?",
                            "Can't you take no for an answer!", "Did you say something.",
                            "All right, if you insist.  Bye  "};
  int n = 0;
  for (const char* message : messages) {
    Send(s, n++ % 2 ? "\x1c" : "\x03");
    ASSERT_TRUE(Expect(s, message)) << ScreenText(s);
    Send(s, "#");
  }
  // Before the error log's name is formed its record is a screen report, with
  // the key wait of every screen report.
  ASSERT_TRUE(Expect(s, "Warning: News presentation was ended by the user after five breaks"))
      << ScreenText(s);
  ASSERT_TRUE(Expect(s, kPressAnyKey)) << ScreenText(s);
  Send(s, "#");
  ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
  EXPECT_EQ(s.ExitCode, 0);
  EXPECT_TRUE(InLineMode(s));
}

TEST(AvistorOnPipe, EndOfInputAnswersTheReportWaits) {
  testing_support::RunOptions options;
  options.Args = {"/Z", "x"};
  options.TimeoutSeconds = 10;
  testing_support::RunResult r = testing_support::RunProgram(options);
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 1);
  size_t first = r.Err.find(kFirstReport);
  size_t second = r.Err.find(kSecondReport);
  ASSERT_NE(first, std::string::npos) << r.Err;
  ASSERT_NE(second, std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(kPressAnyKey, first), std::string::npos);
  EXPECT_NE(r.Err.find(kPressAnyKey, second), std::string::npos);
}

TEST(PtyHarness, RunsTheChildAsNobodyWhenAsked) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change user";
  PtySession s;
  testing_support::PtyOptions options;
  options.Program = "/usr/bin/id";
  options.Args = {"-u"};
  options.AsNobody = true;
  ASSERT_TRUE(testing_support::StartPty(s, options));
  ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
  EXPECT_EQ(s.ExitCode, 0);
  EXPECT_NE(s.Output.find("65534"), std::string::npos) << ScreenText(s);
}

}  // namespace
