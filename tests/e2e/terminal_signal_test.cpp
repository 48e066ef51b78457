// A run on a terminal ended by a signal from outside (SIGTERM or SIGHUP from a
// closed session or a shutdown, SIGUSR1, a timer's SIGALRM, a CPU limit...)
// while it waits at a page prompt: the terminal gets its settings back, the
// user data file is left as it was, since the run never reached its save, and
// nothing is left beside it. SIGPIPE and SIGXFSZ do not end the run at all.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

struct Case {
  const char* name;
  int signal;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The settings a new terminal starts with, as the harness makes its terminals.
struct termios FreshTerminalSettings() {
  int master = -1, slave = -1;
  struct termios t {};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &t);
    ::close(master);
    ::close(slave);
  }
  return t;
}

bool SameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TerminalSignal : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSignal, EndsWithTerminalRestoredAndRecordUntouched) {
  const Case c = GetParam();
  testing_support::TempDir temp;
  const std::string& dir = temp.Path();
  WriteFile(dir + "/news.txt", "#START\nAn item that waits at its page prompt.\n#END\n");
  const std::string record = dir + "/SIGNALED.nws";
  const std::string old = "   1234567      1\n";
  WriteFile(record, old);
  const struct termios before = FreshTerminalSettings();
  ASSERT_TRUE((before.c_lflag & ICANON) && (before.c_lflag & ECHO));

  testing_support::PtyOptions options;
  options.Args = {"/USIGNALED", "news.txt"};
  options.WorkDir = dir;
  testing_support::PtySession s;
  ASSERT_TRUE(StartPty(s, options));
  ASSERT_TRUE(Expect(s, "Press any key to continue")) << ScreenText(s);
  EXPECT_FALSE(TerminalSettings(s).c_lflag & (ICANON | ECHO))
      << "the page prompt reads keys in key mode";

  SendSignal(s, c.signal);
  ASSERT_TRUE(WaitExit(s)) << c.name << " did not end the run: " << ScreenText(s);
  EXPECT_EQ(s.Signal, c.signal) << "exit code " << s.ExitCode;
  EXPECT_TRUE(SameSettings(before, TerminalSettings(s)))
      << "terminal settings not restored after " << c.name;
  EXPECT_EQ(ReadFile(record), old);
  EXPECT_EQ(testing_support::DirectoryNames(dir),
            (std::vector<std::string>{"SIGNALED.nws", "news.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP},
                                           Case{"SIGUSR1", SIGUSR1}, Case{"SIGUSR2", SIGUSR2},
                                           Case{"SIGALRM", SIGALRM}, Case{"SIGVTALRM", SIGVTALRM},
                                           Case{"SIGPROF", SIGPROF}, Case{"SIGPOLL", SIGPOLL},
                                           Case{"SIGXCPU", SIGXCPU}, Case{"SIGPWR", SIGPWR},
                                           Case{"SIGRTMIN", SIGRTMIN}, Case{"SIGRTMAX", SIGRTMAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGPIPE and SIGXFSZ are ignored: the run goes on at its prompt, and after
// the key it saves and ends normally with the terminal as it was.
TEST(IgnoredSignal, PipeAndFileSizeSignalsDoNotEndTheRun) {
  testing_support::TempDir temp;
  const std::string& dir = temp.Path();
  WriteFile(dir + "/news.txt", "#START\nAn item that waits at its page prompt.\n#END\n");
  const struct termios before = FreshTerminalSettings();
  testing_support::PtyOptions options;
  options.Args = {"/UIGNORING", "news.txt"};
  options.WorkDir = dir;
  testing_support::PtySession s;
  ASSERT_TRUE(StartPty(s, options));
  ASSERT_TRUE(Expect(s, "Press any key to continue")) << ScreenText(s);
  SendSignal(s, SIGPIPE);
  SendSignal(s, SIGXFSZ);
  testing_support::Pump(s, testing_support::Millis(200));
  EXPECT_FALSE(s.Exited) << "ended by the signal " << s.Signal;
  Send(s, "k");
  ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
  EXPECT_EQ(s.ExitCode, 0);
  EXPECT_TRUE(SameSettings(before, TerminalSettings(s)));
  EXPECT_EQ(ReadFile(dir + "/IGNORING.nws").size(), 18u);
}

}  // namespace
