// End-to-end checks of the run sequence and the command line through piped
// standard input: exit codes, screen reports, start-up trace lines, user ID and
// file names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/process_runner.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;

// Runs the whole program as a separate process and checks its exit code and captured output. Each
// test gets its own temporary directory, made in SetUp and removed in TearDown, and Run starts the
// program there with the given arguments and environment. Most checks search stderr, which carries
// both the screen reports and the trace lines; the latter need a debug argument such as /DEBUG=10.
class RunSequence : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }
  void TearDown() override { testing_support::RemoveTree(dir_); }

  RunResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    RunOptions o;
    o.Args = std::move(args);
    o.WorkDir = dir_;
    o.SetEnv = std::move(env);
    // Gives the run a known user unless the test has chosen one, so the results don't depend on
    // the account that runs the tests.
    if (!o.SetEnv.count("USER")) o.SetEnv["USER"] = "tester";
    return RunProgram(o);
  }

  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping occurrences would be
    // counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::string dir_;
};

TEST_F(RunSequence, UsageWithoutArgumentsOrWithDebugArgumentsOnly) {
  // Debug arguments don't count as arguments, so a command line with nothing else still gets the
  // usage text. It goes to stdout, and stderr stays empty even at level 10.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, std::vector<std::string>{"/DEBUG=10", "-debug"}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Out.find("Usage: AVISTOR [/?BDEFIKLPQRSU] <filespec> [,<filespec>]\n"),
              std::string::npos);
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(RunSequence, StartupTraceLinesAtLevelTen) {
  RunResult r = Run({"/DEBUG=10", "/Ujoe", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  const std::string want =
      "Scanning command line parameter '/Ujoe'\n"
      "Scanning command line parameter 'missing.txt'\n"
      "Default PromptLine 'Do you acknowledge this? '\n"
      "Default PromptResponse 'Yes,Y,Sure'\n"
      "Acknowledge Required: True\n"
      "Using environment variable 'USER' to find user ID\n"
      "User Data File Name 'joe.nws'\n"
      "Max User ID Length = 8\n"
      "Using user id 'joe'\n"
      "Ignore Processed: False\n"
      "Using file 'AVISTOR.log' for error log\n\n";
  // Compares only the beginning, since the run may write more after these lines. Their order and
  // the empty line at the end are part of the check.
  EXPECT_EQ(r.Err.substr(0, want.size()), want);
}

TEST_F(RunSequence, TracePrefixAtLevelFifty) {
  RunResult r = Run({"/B", "-DEBUG=50", "news.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  // The file name takes exactly 12 characters: run.cpp is padded with spaces, while
  // command_line.cpp in the next pattern is cut to command_line.
  std::regex prefixed(R"(File: run\.cpp     , Line: +\d+- Ignore Processed: True\n)");
  EXPECT_TRUE(std::regex_search(r.Err, prefixed)) << r.Err;
  std::regex scan(R"(File: command_line, Line: +\d+- Scanning command line parameter '/B'\n)");
  EXPECT_TRUE(std::regex_search(r.Err, scan)) << r.Err;
  // Every line that is not empty carries the prefix.
  std::regex line(R"(File: .{12}, Line: {0,3}\d+- .*)");
  size_t start = 0;
  // Walks stderr line by line. Text after the last newline is checked as well: find then returns
  // npos, substr takes the rest, and the loop ends.
  while (start < r.Err.size()) {
    size_t end = r.Err.find('\n', start);
    std::string text = r.Err.substr(start, end - start);
    if (!text.empty()) {
      EXPECT_TRUE(std::regex_match(text, line)) << text;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The single /B both ignores the processed list, as the first pattern shows, and turns the
  // acknowledgement off.
  EXPECT_NE(r.Err.find("Acknowledge Required: False\n"), std::string::npos);
}

TEST_F(RunSequence, DebugFromTheEnvironmentHasNoEffect) {
  // InitDebugLevel called directly falls back to this variable, but the program as a whole must
  // stay silent unless a debug argument is given.
  RunResult r = Run({"/Ujoe", "missing.txt"}, {{"DEBUG", "50"}});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
}

TEST_F(RunSequence, InvalidParameterReportsTwiceOnTheScreenAndEndsWithOne) {
  for (const char* bad : {"/Z", "-F", "@9", "/", ""}) {
    // An error log directory given first still leaves the reports on the screen.
    RunResult r = Run({"/L.", "news.txt", bad});
    // The scan fails on the bad argument although a valid file name came before it, and the run
    // ends with code 1.
    EXPECT_EQ(r.ExitCode, 1) << bad;
    std::string first = std::string("Error: Invalid parameter specified '") + bad + "'\n\n";
    EXPECT_NE(r.Err.find(first), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("\n\n\n     Use /? option for a list of valid parameters\n\n"
                         "Press any key to continue\n"),
              std::string::npos)
        << r.Err;
    // Two reports are expected, the error itself and the hint about /?, each with its own time
    // line and key prompt.
    EXPECT_EQ(Count(r.Err, "Press any key to continue\n"), 2u);
    EXPECT_EQ(Count(r.Err, "\n\nTime = "), 2u);
    // The user ID is empty in this line because the run ends during the argument scan, before an
    // ID has been found.
    EXPECT_TRUE(std::regex_search(
        r.Err, std::regex(R"(^\n\nTime = \d\d:\d\d:\d\d, Date = \d\d/\d\d/\d\d, User ID = \n)")))
        << r.Err;
    // The /L. argument was accepted before the error, yet no log file may appear in the working
    // directory.
    EXPECT_FALSE(testing_support::FileExists(dir_ + "/AVISTOR.log"));
  }
}

TEST_F(RunSequence, NoNewsDataFiles) {
  RunResult r = Run({"/Ujoe", "/I"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Error: No news data files specified\n\nPress any key to continue\n"),
            std::string::npos);
}

TEST_F(RunSequence, UserIdFromTheEnvironmentKeepsItsCaseAndIsCut) {
  // MixedCaseName has 13 characters and the default limit is 8, so the ID becomes MixedCas. The
  // cut brings a warning but doesn't end the run.
  RunResult r = Run({"/DEBUG=10", "missing.txt"}, {{"USER", "MixedCaseName"}});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("Warning: Truncated user ID 'MixedCaseName' to 8 characters\n"),
            std::string::npos);
  EXPECT_NE(r.Err.find("Using user id 'MixedCas'\n"), std::string::npos);
  EXPECT_NE(r.Err.find("User Data File Name 'MixedCas.nws'\n"), std::string::npos);

  // A limit of 0 cuts the ID to nothing, and the user data file is then named by its extension
  // alone.
  r = Run({"/DEBUG=10", "/EMY_ID", "/S0", "missing.txt"}, {{"MY_ID", "someone"}});
  EXPECT_NE(r.Err.find("Using environment variable 'MY_ID' to find user ID\n"), std::string::npos);
  EXPECT_NE(r.Err.find("User Data File Name '.nws'\n"), std::string::npos);
}

TEST_F(RunSequence, MissingUserIdVariable) {
  RunResult r = Run({"/Emissing_var", "news.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  // The message shows the name in upper case because /E converts its value, so a variable with a
  // lower-case name can't be reached through it.
  EXPECT_NE(r.Err.find("Error: Unable to get user ID from environment variable 'MISSING_VAR'\n"),
            std::string::npos);
}

TEST_F(RunSequence, UserIdThatCannotNameAFile) {
  struct Case {
    std::vector<std::string> args;
    std::string user;
    std::string shown;
  };
  // The check applies to the ID after the cut: with /S1, .hidden is shortened to a single dot,
  // which is refused. In the first case the ID from /U is used and the USER value x plays no part.
  for (const Case& c :
       {Case{{"/U..", "news.txt"}, "x", ".."}, Case{{"news.txt"}, "a/b", "a/b"},
        Case{{"news.txt"}, "dom\\usr", "dom\\usr"}, Case{{"/S1", "news.txt"}, ".hidden", "."}}) {
    RunResult r = Run(c.args, {{"USER", c.user}});
    EXPECT_EQ(r.ExitCode, 1) << c.user;
    EXPECT_NE(r.Err.find("Error: User ID '" + c.shown + "' can't be used as a file name\n"),
              std::string::npos)
        << r.Err;
  }
}

TEST_F(RunSequence, DirectoriesForTheUserDataFileAndTheLog) {
  testing_support::WriteFile(dir_ + "/placeholder", "");
  std::string sub = dir_ + "/data";
  ASSERT_EQ(::mkdir(sub.c_str(), 0777), 0);

  // A separator at the end of the directory isn't doubled, and a closing backslash gives way to a
  // slash in the joined path.
  RunResult r = Run({"/DEBUG=10", "/Ujoe", "/D" + sub + "/", "/L" + sub + "\\", "missing.txt"});
  EXPECT_NE(r.Err.find("User Data File Name '" + sub + "/joe.nws'\n"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Using file '" + sub + "/AVISTOR.log' for error log\n"), std::string::npos);

  // A directory that doesn't exist is reported but doesn't end the run: both files fall back to
  // names without a directory. The closing slash of nowhere/ is gone in the message.
  r = Run({"/DEBUG=10", "/Ujoe", "/Dnowhere/", "/Lnot-there", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("Error: Specified User data directory (nowhere) doesn't exist\n"),
            std::string::npos);
  EXPECT_NE(r.Err.find("Error: Specified Error Log directory (not-there) doesn't exist\n"),
            std::string::npos);
  EXPECT_NE(r.Err.find("User Data File Name 'joe.nws'\n"), std::string::npos);
  EXPECT_NE(r.Err.find("Using file 'AVISTOR.log' for error log\n"), std::string::npos);
}

TEST_F(RunSequence, OverlongValueWarnsOnTheScreenAndTheRunGoesOn) {
  // 256 characters is one more than /P accepts. The value is dropped as a whole, so the trace
  // shows the default prompt.
  RunResult r = Run({"/DEBUG=10", "/P" + std::string(256, 'p'), "/Ujoe", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("Warning: Data specified for Prompt Line (/P) is too long\n\n"
                       "Press any key to continue\n"),
            std::string::npos);
  EXPECT_NE(r.Err.find("Default PromptLine 'Do you acknowledge this? '\n"), std::string::npos);
}

TEST_F(RunSequence, HelpOptionEndsTheRunBeforeLaterArguments) {
  // The invalid /Z would give code 1 if it were scanned. At level 10 each scanned argument is
  // traced by name, so the missing '/Z' shows that the scan stopped at /?.
  RunResult r = Run({"/DEBUG=10", "/?", "/Z"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err.find("Invalid parameter"), std::string::npos);
  EXPECT_EQ(r.Err.find("'/Z'"), std::string::npos);
}

}  // namespace
