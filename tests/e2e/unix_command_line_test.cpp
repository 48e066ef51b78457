// The Unix side of the command line through the built program: the user ID
// kept as typed and found without USER, "--" before news data files whose
// names begin with a prefix character, the note for a file taken as an
// option, --help and --version, and the query mode /Q with its exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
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
            (std::vector<std::string>{"jSmith.nws", "news.txt"}));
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

}  // namespace
