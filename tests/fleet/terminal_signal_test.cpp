// A run on a terminal ended by SIGTERM or SIGHUP (a closed session, a shutdown)
// while it waits at a page prompt: the terminal gets its settings back and the
// user data file is left as it was, since the run never reached its save.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/process_runner.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

struct Case {
  const char* name;
  int signal;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TerminalSignal : public ::testing::TestWithParam<Case> {};

bool SameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST_P(TerminalSignal, EndsWithTerminalRestoredAndRecordUntouched) {
  const Case c = GetParam();
  const std::string dir = testing_support::MakeTempDir();
  WriteFile(dir + "/news.txt", "#START\nAn item that waits at its page prompt.\n#END\n");
  const std::string record = dir + "/SIGNALED.nws";
  const std::string old = "   1234567      1\n";
  WriteFile(record, old);

  int master = -1, slave = -1;
  struct winsize ws = {25, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  struct termios before;
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_TRUE((before.c_lflag & ICANON) && (before.c_lflag & ECHO));

  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    if (::login_tty(slave) != 0 || ::chdir(dir.c_str()) != 0) _exit(127);
    ::execl(AVISTOR_BINARY, AVISTOR_BINARY, "/USIGNALED", "news.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent keeps the slave open, so that the terminal's settings can still
  // be read after the program has ended.

  std::string screen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (screen.find("Press any key to continue") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    struct pollfd p = {master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t r = ::read(master, buf, sizeof buf);
    if (r > 0) screen.append(buf, static_cast<size_t>(r));
  }
  ASSERT_NE(screen.find("Press any key to continue"), std::string::npos) << screen;
  struct termios during;
  ASSERT_EQ(::tcgetattr(slave, &during), 0);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO)) << "the page prompt reads keys in key mode";

  ASSERT_EQ(::kill(pid, c.signal), 0);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 1000 && done == 0; ++i) {
    done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) {
      // Drain the screen so that the program never blocks on a full terminal.
      char buf[4096];
      struct pollfd p = {master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) (void)!::read(master, buf, sizeof buf);
    }
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << c.name << " did not end the run";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
      << "status " << status << "; the run should end by " << c.name;

  struct termios after;
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(SameSettings(before, after)) << "terminal settings not restored after " << c.name;
  EXPECT_EQ(ReadFile(record), old);
  ::close(master);
  ::close(slave);
  testing_support::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
