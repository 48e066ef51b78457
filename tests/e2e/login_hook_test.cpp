// The login hook of examples/profile.d: it runs the program for an interactive
// login on a terminal and never for a login without one, where a key wait would
// hang scp, cron jobs and scripts. A stand-in program records how it was started
// and then waits for a key, as the real one does at its page prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kHook = std::string(AVISTOR_SOURCE_DIR) + "/examples/profile.d/avistor.sh";

struct ShellRun {
  int ExitCode = -1;
  bool TimedOut = false;
  double Seconds = 0;
  std::string Out;
};

// Sets `options` to run the shell command `shellArgs` (the shell's path first)
// with the environment changes.
void SetShell(testing_support::ChildOptions& options, const std::vector<std::string>& shellArgs,
              const std::map<std::string, std::string>& env) {
  options.Program = shellArgs.at(0);
  options.Args.assign(shellArgs.begin() + 1, shellArgs.end());
  options.SetEnv = env;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sources the hook in `shellArgs` with standard input a pipe that stays open and
// empty: a program that waited for a key there would wait until the time-out.
ShellRun SourceWithOpenPipe(const std::vector<std::string>& shellArgs,
                            const std::map<std::string, std::string>& env) {
  testing_support::RunOptions options;
  SetShell(options, shellArgs, env);
  options.KeepInputOpen = true;
  options.TimeoutSeconds = 15;
  auto start = std::chrono::steady_clock::now();
  testing_support::RunResult r = testing_support::RunProgram(options);
  ShellRun run;
  run.Seconds = SecondsSince(start);
  run.ExitCode = r.ExitCode;
  run.TimedOut = r.TimedOut;
  run.Out = r.Out + r.Err;
  return run;
}

// Sources the hook on a pseudo-terminal; answers the first page prompt.
ShellRun SourceOnTerminal(const std::vector<std::string>& shellArgs,
                          const std::map<std::string, std::string>& env) {
  using testing_support::Millis;
  testing_support::PtyOptions options;
  SetShell(options, shellArgs, env);
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + Millis(30000);
  auto left = [&] {
    return std::max(
        Millis(0), std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now()));
  };
  ShellRun run;
  testing_support::PtySession s;
  if (!StartPty(s, options)) return run;
  if (Expect(s, "Press any key", left())) Send(s, "\r");
  run.TimedOut = !WaitExit(s, left());
  run.Seconds = SecondsSince(start);
  run.ExitCode = s.ExitCode;
  run.Out = s.Output;
  return run;
}

class LoginHook : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir_ + "/users").c_str(), 0777);
    ::mkdir((dir_ + "/log").c_str(), 0777);
    WriteFile(dir_ + "/news.txt", "#START\nHook news item\n#END\n");
    WriteFile(
        dir_ + "/avistor",
        "#!/bin/sh\n"
        "{ [ -t 0 ] && echo tty; printf '%s\\n' \"$USER\" \"$PWD\" \"$@\"; } > \"$0.called\"\n"
        "echo 'Hook news item'; echo 'Press any key'\n"
        "read key\n");
    ::chmod((dir_ + "/avistor").c_str(), 0755);
    env_ = {{"AVISTOR_BIN", dir_ + "/avistor"},
            {"AVISTOR_NEWS", dir_ + "/news.txt"},
            {"AVISTOR_DATA", dir_ + "/users"},
            {"AVISTOR_LOG", dir_ + "/log"},
            {"USER", "hookuser"}};
  }

  std::vector<std::string> Shell(const std::string& shell, bool interactive) const {
    std::vector<std::string> args = {shell};
    if (interactive) args.push_back("-i");
    args.push_back("-c");
    args.push_back(". '" + kHook + "'; echo hook-returned");
    return args;
  }
  // What the stand-in wrote: "tty" when its standard input was a terminal, the
  // user, the working directory, the arguments; one a line.
  std::string Record() const { return dir_ + "/avistor.called"; }

  testing_support::TempDir temp_;
  const std::string dir_ = temp_.Path();
  std::map<std::string, std::string> env_;
};

TEST_F(LoginHook, InteractiveLoginOnTerminalShowsTheNews) {
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    SCOPED_TRACE(shell);
    testing_support::RemoveTree(Record());
    ShellRun run = SourceOnTerminal(Shell(shell, true), env_);
    ASSERT_FALSE(run.TimedOut) << run.Out;
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find("Hook news item"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("hook-returned"), std::string::npos) << run.Out;
    // "--" comes before the news data file, whose path begins with "/".
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(ReadFile(Record()), "tty\nhookuser\n" + std::string(here) + "\n/S32\n/D" + dir_ +
                                      "/users\n/L" + dir_ + "/log\n--\n" + dir_ + "/news.txt\n");
  }
}

// The real program behind the hook: the news reaches the screen and the user's
// record is written to the shared directory.
TEST_F(LoginHook, RealProgramShowsTheNewsAndRecordsIt) {
  env_["AVISTOR_BIN"] = AVISTOR_BINARY;
  ShellRun run = SourceOnTerminal(Shell("/bin/sh", true), env_);
  ASSERT_FALSE(run.TimedOut) << run.Out;
  EXPECT_EQ(run.Out.find("Error"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Hook news item"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("hook-returned"), std::string::npos) << run.Out;
  EXPECT_TRUE(FileExists(dir_ + "/users/hookuser.nws"));
}

TEST_F(LoginHook, UserComesFromLognameWhenUserIsUnset) {
  env_.erase("USER");
  env_["LOGNAME"] = "fromlogname";
  std::vector<std::string> args = {"/usr/bin/env", "-u", "USER"};
  for (const auto& a : Shell("/bin/sh", true)) args.push_back(a);
  ShellRun run = SourceOnTerminal(args, env_);
  ASSERT_FALSE(run.TimedOut) << run.Out;
  EXPECT_EQ(ReadFile(Record()).substr(0, 16), "tty\nfromlogname\n");
}

TEST_F(LoginHook, NoTerminalOrNoInteractiveShellDoesNothingAndReturnsAtOnce) {
  struct Case {
    const char* what;
    bool interactive;
  };
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    for (Case c :
         {Case{"interactive shell, pipe on stdin", true}, Case{"script, pipe on stdin", false}}) {
      SCOPED_TRACE(std::string(shell) + ": " + c.what);
      ShellRun run = SourceWithOpenPipe(Shell(shell, c.interactive), env_);
      ASSERT_FALSE(run.TimedOut) << run.Out;
      EXPECT_EQ(run.ExitCode, 0);
      EXPECT_EQ(run.Out.find("Hook news item"), std::string::npos) << run.Out;
      EXPECT_NE(run.Out.find("hook-returned"), std::string::npos) << run.Out;
      EXPECT_LT(run.Seconds, 3.0);
      EXPECT_FALSE(FileExists(Record()));
    }
  }
}

TEST_F(LoginHook, ScriptOnTerminalDoesNothing) {
  ShellRun run = SourceOnTerminal(Shell("/bin/sh", false), env_);
  ASSERT_FALSE(run.TimedOut) << run.Out;
  EXPECT_EQ(run.Out.find("Hook news item"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("hook-returned"), std::string::npos) << run.Out;
  EXPECT_FALSE(FileExists(Record()));
}

TEST_F(LoginHook, MissingPiecesOnTerminalDoNothing) {
  struct Case {
    const char* variable;
    std::string value;
  };
  for (const Case& c :
       {Case{"AVISTOR_BIN", dir_ + "/no-such-binary"},
        Case{"AVISTOR_NEWS", dir_ + "/no-such-news.txt"},
        Case{"AVISTOR_DATA", dir_ + "/no-such-dir"}, Case{"AVISTOR_LOG", dir_ + "/no-such-dir"}}) {
    SCOPED_TRACE(c.variable);
    auto env = env_;
    env[c.variable] = c.value;
    ShellRun run = SourceOnTerminal(Shell("/bin/sh", true), env);
    ASSERT_FALSE(run.TimedOut) << run.Out;
    EXPECT_EQ(run.Out.find("Hook news item"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("hook-returned"), std::string::npos) << run.Out;
    EXPECT_LT(run.Seconds, 3.0);
    EXPECT_FALSE(FileExists(Record()));
  }
}

}  // namespace
