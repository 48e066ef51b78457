// A run stopped and continued (Ctrl-Z and fg, or SIGSTOP and SIGCONT) gives
// the terminal its own settings while stopped and takes key mode back after.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "support/process_runner.h"
#include "support/pty_harness.h"

namespace {

using namespace testing_support;

bool KeyMode(const struct termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

class StopContinue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    WriteFile(dir_ + "/news.txt", "Hello from the news\n");
    PtyOptions options;
    options.Args = {"/I", "/Ujoe", "news.txt"};
    options.WorkDir = dir_;
    ASSERT_TRUE(StartPty(s_, options));
    ASSERT_TRUE(Expect(s_, "Press any key to continue! ")) << ScreenText(s_);
    ASSERT_TRUE(WaitForKeyMode(s_)) << ScreenText(s_);
  }
  void TearDown() override { RemoveTree(dir_); }

  // After the run goes on, one key without Enter answers the page prompt.
  void ExpectKeyModeAndFinish() {
    Pump(s_, Millis(200));
    EXPECT_TRUE(KeyMode(TerminalSettings(s_)));
    size_t before = s_.Output.size();
    Send(s_, "k");
    ASSERT_TRUE(WaitExit(s_, Millis(5000))) << ScreenText(s_);
    EXPECT_EQ(s_.ExitCode, 0);
    EXPECT_FALSE(KeyMode(TerminalSettings(s_)));
    EXPECT_EQ(s_.Output.find('k', before), std::string::npos) << "the key was echoed";
  }

  std::string dir_;
  PtySession s_;
};

TEST_F(StopContinue, SettingsChangedWhileStoppedAreUndoneOnContinue) {
  SendSignal(s_, SIGSTOP);
  Pump(s_, Millis(100));
  // What a shell does while the job is stopped: its own line-editing settings.
  struct termios shell = TerminalSettings(s_);
  shell.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(::tcsetattr(s_.Slave, TCSANOW, &shell), 0);
  SendSignal(s_, SIGCONT);
  ExpectKeyModeAndFinish();
}

TEST_F(StopContinue, TerminalStopSignalLeavesTheRunWorking) {
  // On this test terminal the process group is orphaned, so the stop itself is
  // discarded; the handler must still come back with key mode on.
  SendSignal(s_, SIGTSTP);
  ExpectKeyModeAndFinish();
}

}  // namespace
