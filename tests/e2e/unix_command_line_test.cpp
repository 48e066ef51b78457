// The Unix side of the command line through the built program: the user ID
// kept as typed and found without USER, "--" before news data files whose
// names begin with a prefix character, the note for a file taken as an
// option, --help and --version, and the query mode /Q with its exit codes.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::WriteFile;

class UnixCommandLine : public ::testing::Test {
 protected:
  testing_support::TempDir Dir;
  std::string News() const { return Dir.Path() + "/news.txt"; }

  // A run in the directory, with its user data and error log there; USER and
  // LOGNAME are only what `env` says.
  RunResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                bool asNobody = false) {
    RunOptions o;
    o.Args = {"/D" + Dir.Path(), "/L" + Dir.Path()};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.WorkDir = Dir.Path();
    for (const char* name : {"USER", "LOGNAME"}) {
      if (!env.count(name)) o.UnsetEnv.push_back(name);
    }
    o.SetEnv = std::move(env);
    o.AsNobody = asNobody;
    return RunProgram(o);
  }
};

TEST_F(UnixCommandLine, UserIdKeepsTheCaseItWasTypedIn) {
  WriteFile(News(), "Hello\n");
  RunResult r = Run({"/UjSmith", "news.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(testing_support::DirectoryNames(Dir.Path()),
            (std::vector<std::string>{"jSmith.nws", "jSmith.nws.lock", "news.txt"}));
}

// Without /E, an unset or empty USER gives way to LOGNAME, then to the login
// name of the real user ID; with /E its variable alone counts.
TEST_F(UnixCommandLine, UserIdWithoutUser) {
  WriteFile(News(), "Hello\n");
  struct Case {
    const char* Name;
    std::map<std::string, std::string> Env;
    std::vector<std::string> Options;
    bool AsNobody;
    std::string WantFile;  // empty: the run fails
  };
  const std::vector<Case> cases = {
      {"USER first", {{"USER", "ann"}, {"LOGNAME", "bob"}}, {}, false, "ann.nws"},
      {"LOGNAME when USER is unset", {{"LOGNAME", "bob"}}, {}, false, "bob.nws"},
      {"LOGNAME when USER is empty", {{"USER", ""}, {"LOGNAME", "bob"}}, {}, false, "bob.nws"},
      {"the real user's login name", {}, {}, true, "nobody.nws"},
      {"an empty LOGNAME counts as none", {{"USER", ""}, {"LOGNAME", ""}}, {}, true, "nobody.nws"},
      {"/E names the only variable", {{"LOGNAME", "bob"}}, {"/EUSER"}, false, ""},
      {"/E with its own variable", {{"WHO", "cy"}, {"LOGNAME", "bob"}}, {"/EWHO"}, false, "cy.nws"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& name : testing_support::DirectoryNames(Dir.Path())) {
      if (name != "news.txt") std::remove((Dir.Path() + "/" + name).c_str());
    }
    std::vector<std::string> args = c.Options;
    args.push_back("news.txt");
    RunResult r = Run(args, c.Env, c.AsNobody);
    if (c.WantFile.empty()) {
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_NE(r.Err.find("Error: Unable to get user ID from environment variable 'USER'\n"),
                std::string::npos)
          << r.Err;
    } else {
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      EXPECT_TRUE(FileExists(Dir.Path() + "/" + c.WantFile));
    }
  }
}

// A news data file named by its absolute path after "--" is read; without
// "--" the same argument is an option, and the report notes that it is a file.
TEST_F(UnixCommandLine, DoubleDashBeforeNewsDataFiles) {
  WriteFile(News(), "#START\nFrom an absolute path\n#END\n");
  RunResult r = Run({"/Ujoe", "--", News()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("From an absolute path\n"), std::string::npos) << r.Out;
  EXPECT_TRUE(FileExists(Dir.Path() + "/joe.nws"));

  // The temporary directory's name begins with "/t": an invalid option T.
  r = Run({"/Ujoe", News()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Error: Invalid parameter specified '" + News() + "'\nNote: '" + News() +
                       "' is a file; put -- before news data files whose names begin with "
                       "'/'\n\nPress any key to continue\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Out.find("From an absolute path"), std::string::npos);
}

// A value refused with a warning notes the file too (here /S, as
// /srv/avistor/news.txt would be); a name that is no file gets no note.
TEST_F(UnixCommandLine, RefusedValueOfAFileNameGetsTheNote) {
  WriteFile(Dir.Path() + "/-s-news.txt", "Hello\n");
  WriteFile(News(), "Hello\n");
  RunResult r = Run({"/Ujoe", "-s-news.txt", "news.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Warning: Value specified for Max User ID Length (/S) is too long\n"
                       "Note: '-s-news.txt' is a file; put -- before news data files whose names "
                       "begin with '/'\n\nPress any key to continue\n"),
            std::string::npos)
      << r.Err;
  r = Run({"/Ujoe", "-s-other.txt", "/Znothing", "news.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Warning: Value specified for Max User ID Length (/S) is too long\n\n"),
            std::string::npos);
  EXPECT_EQ(r.Err.find("Note:"), std::string::npos) << r.Err;
}

// --help and --version write to standard output without a screen clear and
// end with exit code 0 at once: on a terminal no key is waited for.
TEST_F(UnixCommandLine, HelpAndVersionOnAPseudoTerminal) {
  const std::string version = "\r\nVersion    : 1.11\r\nCompiled   : ";
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    testing_support::PtySession s;
    ASSERT_TRUE(testing_support::StartProgram(s, {"/Ujoe", arg, "/Znever-read"}));
    ASSERT_TRUE(testing_support::WaitExit(s, testing_support::Millis(5000)))
        << testing_support::ScreenText(s);
    EXPECT_EQ(s.ExitCode, 0);
    EXPECT_EQ(s.Output.rfind(version, 0), 0u) << testing_support::ScreenText(s);
    EXPECT_EQ(s.Output.find("\x1b"), std::string::npos) << "the screen was cleared";
    bool usage = s.Output.find("Usage: AVISTOR [/?BDEFIKLPQRSU] <filespec> [,<filespec>]\r\n") !=
                 std::string::npos;
    EXPECT_EQ(usage, std::string(arg) == "--help") << testing_support::ScreenText(s);
    EXPECT_EQ(s.Output.find("Invalid parameter"), std::string::npos);
  }
}

// /Q decides as a normal run would, then shows nothing and saves nothing: exit
// code 0 with the count when news is due, 2 and no output when none is.
TEST_F(UnixCommandLine, QueryTellsWhetherNewsIsDue) {
  WriteFile(News(), "#START\nFirst\n#END\n#START\n#ACK\nSecond\n#END\n");
  RunResult r = Run({"/Ujoe", "/Q", "news.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "2 news items are due for joe\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_FALSE(FileExists(Dir.Path() + "/joe.nws")) << "the query saved the record";

  // A normal run shows the first item and records it; the second waits for its
  // acknowledgement, which the piped input never gives.
  RunOptions normal;
  normal.Args = {"/D" + Dir.Path(), "/L" + Dir.Path(), "/Ujoe", "news.txt"};
  normal.WorkDir = Dir.Path();
  normal.Input = " y\r";
  ASSERT_EQ(RunProgram(normal).ExitCode, 0);
  const std::string record = ReadFile(Dir.Path() + "/joe.nws");
  r = Run({"-q", "/Ujoe", "news.txt"});
  EXPECT_EQ(r.ExitCode, 2) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadFile(Dir.Path() + "/joe.nws"), record);
  // The same options decide as they would for a normal run.
  r = Run({"/Ujoe", "news.txt", "/I", "/Q"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "2 news items are due for joe\n");
  // A user who opted out has no news.
  WriteFile(Dir.Path() + "/ann.nws", "-1 1\n");
  r = Run({"/Uann", "/Q", "news.txt"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "");
}

// Errors keep exit code 1; their screen reports come without a key wait, also
// those of options before /Q.
TEST_F(UnixCommandLine, QueryErrorsWaitForNoKey) {
  struct Case {
    std::vector<std::string> Args;
    const char* Report;
  };
  const std::vector<Case> cases = {
      {{"/Ujoe", "/Q"}, "Error: No news data files specified\n"},
      {{"/Ujoe", "/Zbad", "/Q", "news.txt"}, "Error: Invalid parameter specified '/Zbad'\n"},
      {{"/Q", "/EMISSING", "news.txt"},
       "Error: Unable to get user ID from environment variable 'MISSING'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Report);
    RunOptions o;
    o.Args = c.Args;
    o.WorkDir = Dir.Path();
    // Input that never ends: a key wait would hang the run.
    o.KeepInputOpen = true;
    o.TimeoutSeconds = 10;
    RunResult r = RunProgram(o);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find(c.Report), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("Press any key"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

// On a terminal the query leaves the terminal's modes alone and shows nothing.
TEST_F(UnixCommandLine, QueryOnATerminalShowsNothing) {
  WriteFile(News(), "#START\n#ACK\nNotice\n#END\n");
  testing_support::PtySession s;
  testing_support::PtyOptions o;
  o.Args = {"/D" + Dir.Path(), "/L" + Dir.Path(), "/Ujoe", "/Q", "news.txt"};
  o.WorkDir = Dir.Path();
  ASSERT_TRUE(testing_support::StartPty(s, o));
  struct termios before = testing_support::TerminalSettings(s);
  ASSERT_TRUE(testing_support::WaitExit(s, testing_support::Millis(5000)))
      << testing_support::ScreenText(s);
  EXPECT_EQ(s.ExitCode, 0);
  EXPECT_EQ(s.Output, "1 news items are due for joe\r\n");
  struct termios after = testing_support::TerminalSettings(s);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_FALSE(FileExists(Dir.Path() + "/joe.nws"));
}

}  // namespace
