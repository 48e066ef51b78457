// The termination handlers are put in place only when first needed, and the
// break guard's key wait, which can put the terminal into key mode from a
// signal handler before any prompt did, is one such moment: a SIGTERM that
// ends the run there still gives the terminal its settings back. A termination
// signal before anything needed the handlers ends the run by that signal too.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process.h"

namespace {

bool InKeyMode(int fd) {
  struct termios t {};
  return ::tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON);
}

// Starts a child whose standard input is a new terminal; the child runs
// `body` and then waits. Returns the child's pid, or -1.
template <typename Body>
pid_t StartOnTerminal(int& master, int& slave, Body body) {
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, STDIN_FILENO);
    ::close(master);
    body();
    for (;;) ::pause();
  }
  return pid;
}

int EndAndWait(pid_t pid, int signal) {
  ::kill(pid, signal);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(TerminationHandlers, BreakKeyWaitThenSigtermRestoresTheTerminal) {
  int master = -1, slave = -1;
  pid_t pid = StartOnTerminal(master, slave, [] {
    platform::InstallTerminationHandlers();
    platform::SignalSafeWaitKey();
  });
  ASSERT_GT(pid, 0);
  bool keyMode = false;
  for (int i = 0; i < 500 && !keyMode; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    keyMode = InKeyMode(slave);
  }
  ASSERT_TRUE(keyMode) << "the key wait did not enter key mode";
  EXPECT_EQ(EndAndWait(pid, SIGTERM), SIGTERM);
  EXPECT_FALSE(InKeyMode(slave)) << "the terminal was left in key mode";
  ::close(master);
  ::close(slave);
}

TEST(TerminationHandlers, SignalBeforeAnyNeedEndsByThatSignal) {
  for (int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
    int master = -1, slave = -1;
    pid_t pid = StartOnTerminal(master, slave, [] { platform::InstallTerminationHandlers(); });
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(EndAndWait(pid, signal), signal);
    EXPECT_FALSE(InKeyMode(slave));
    ::close(master);
    ::close(slave);
  }
}

}  // namespace
