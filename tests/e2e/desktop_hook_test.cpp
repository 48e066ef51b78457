// The login's two ways in: the login hook of examples/profile.d, which shows the
// news once per login and takes its settings from the environment, the defaults
// file or its own lines, and the desktop script of examples/desktop, which asks
// the program whether news is due and then opens a terminal emulator with it.
// Stand-ins take the place of the program and of the terminal emulator and
// record how they were started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_harness.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kSource = AVISTOR_SOURCE_DIR;
const std::string kHook = kSource + "/examples/profile.d/avistor.sh";
const std::string kShippedDefaults = kSource + "/examples/default/avistor";
const std::string kDesktop = kSource + "/examples/desktop/avistor-desktop";
const std::string kAutostart = kSource + "/examples/desktop/avistor-autostart.desktop";

// The variables that the hook and the desktop script read; every test gives
// them itself.
const std::vector<std::string> kSettings = {"AVISTOR_BIN", "AVISTOR_NEWS",  "AVISTOR_DATA",
                                            "AVISTOR_LOG", "AVISTOR_SHOWN", "AVISTOR_DEFAULTS",
                                            "TERMINAL"};

// The settings that `env` does not give, to be removed from a child's
// environment (the runners remove after they set).
std::vector<std::string> SettingsNotIn(const std::map<std::string, std::string>& env) {
  std::vector<std::string> names;
  for (const auto& name : kSettings)
    if (!env.count(name)) names.push_back(name);
  return names;
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// A directory with a news data file, the two shared directories and a stand-in
// program that appends one line per run to `Runs()`: its working directory and
// its arguments, each followed by "|".
class Workstation : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    ::mkdir((dir_ + "/users").c_str(), 0777);
    ::mkdir((dir_ + "/log").c_str(), 0777);
    ::mkdir((dir_ + "/news dir").c_str(), 0777);
    WriteFile(News(), "#START\nDesktop news item\n#END\n");
    WriteScript(Program(), "printf '%s|' \"$PWD\" \"$@\" >> \"$0.runs\"; echo >> \"$0.runs\"\n");
  }
  void TearDown() override { testing_support::RemoveTree(dir_); }

  std::string News() const { return dir_ + "/news dir/news.txt"; }
  std::string Program() const { return dir_ + "/avistor"; }
  std::string Runs() const { return Program() + ".runs"; }
  std::string RunsOrNone() const { return FileExists(Runs()) ? ReadFile(Runs()) : ""; }
  // The line a run with the hook's arguments for this directory leaves: in the
  // login shell's directory, the news data file after "--".
  std::string HookRun(const std::string& data, const std::string& log) const {
    char here[4096];
    std::string cwd = ::getcwd(here, sizeof here) ? here : "";
    return cwd + "|/S32|/D" + data + "|/L" + log + "|--|" + News() + "|\n";
  }
  // A defaults file that sets all four settings.
  std::string Defaults(const std::string& bin, const std::string& data) const {
    return "AVISTOR_BIN='" + bin + "'\nAVISTOR_NEWS='" + News() + "'\nAVISTOR_DATA='" + data +
           "'\nAVISTOR_LOG='" + dir_ + "/log'\n";
  }

  std::string dir_;
};

// ---------------------------------------------------------------------------
// The login hook

class LoginHookOnce : public Workstation {
 protected:
  // Runs `script` in an interactive login-like shell on a terminal and returns
  // what reached the terminal. The shell's environment has only `env` of the
  // settings.
  std::string OnTerminal(const std::string& shell, const std::string& script,
                         const std::map<std::string, std::string>& env) {
    testing_support::PtySession s;
    testing_support::PtyOptions o;
    o.Program = shell;
    o.Args = {"-i", "-c", script};
    o.SetEnv = env;
    o.UnsetEnv = SettingsNotIn(env);
    o.SetEnv["USER"] = "hookuser";
    // A prompt would make the output harder to read; it is never printed with -c.
    o.SetEnv["PS1"] = "";
    EXPECT_TRUE(testing_support::StartPty(s, o));
    EXPECT_TRUE(testing_support::WaitExit(s)) << testing_support::ScreenText(s);
    EXPECT_EQ(s.ExitCode, 0) << testing_support::ScreenText(s);
    return s.Output;
  }
  std::map<std::string, std::string> SetUpByEnvironment() const {
    return {{"AVISTOR_BIN", Program()},
            {"AVISTOR_NEWS", News()},
            {"AVISTOR_DATA", dir_ + "/users"},
            {"AVISTOR_LOG", dir_ + "/log"},
            {"AVISTOR_DEFAULTS", dir_ + "/no-defaults"}};
  }
  std::string Source() const { return ". '" + kHook + "'; "; }
};

// tmux and screen start login shells inside a login: the news is shown in the
// first one only.
TEST_F(LoginHookOnce, NestedLoginShellDoesNotShowTheNewsAgain) {
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    SCOPED_TRACE(shell);
    testing_support::RemoveTree(Runs());
    std::string out = OnTerminal(shell,
                                 Source() + "echo \"outer shown=$AVISTOR_SHOWN\"; " + shell +
                                     " -i -c \"" + Source() + "echo nested-returned\"",
                                 SetUpByEnvironment());
    EXPECT_NE(out.find("outer shown=1"), std::string::npos) << out;
    EXPECT_NE(out.find("nested-returned"), std::string::npos) << out;
    EXPECT_EQ(RunsOrNone(), HookRun(dir_ + "/users", dir_ + "/log"));
  }
}

TEST_F(LoginHookOnce, ShownInTheEnvironmentSkipsTheRun) {
  for (const char* value : {"1", ""}) {
    SCOPED_TRACE(std::string("AVISTOR_SHOWN='") + value + "'");
    auto env = SetUpByEnvironment();
    env["AVISTOR_SHOWN"] = value;
    std::string out = OnTerminal("/bin/sh", Source() + "echo hook-returned", env);
    EXPECT_NE(out.find("hook-returned"), std::string::npos) << out;
    EXPECT_FALSE(FileExists(Runs()));
  }
}

// A login that could not show the news (here: nothing set up yet) does not keep
// a later shell of the same login from showing it.
TEST_F(LoginHookOnce, NothingRunMeansNothingMarkedShown) {
  std::string out =
      OnTerminal("/bin/sh", Source() + "echo \"shown=${AVISTOR_SHOWN-unset}\"",
                 {{"AVISTOR_BIN", Program()}, {"AVISTOR_DEFAULTS", kShippedDefaults}});
  EXPECT_NE(out.find("shown=unset"), std::string::npos) << out;
  EXPECT_FALSE(FileExists(Runs()));
}

// Where the four settings come from: the environment, then the defaults file,
// then the hook's own lines; the paths have no built-in value.
TEST_F(LoginHookOnce, SettingsComeFromEnvironmentDefaultsFileAndTheHookItself) {
  struct Case {
    const char* what;
    std::optional<std::string> defaults;           // contents of the defaults file
    std::map<std::string, std::string> hookLines;  // the hook's own settings
    std::map<std::string, std::string> env;        // settings in the environment
    bool runs;
    std::string data;  // the user data directory of the run
  };
  const std::string users = dir_ + "/users";
  const std::string other = dir_ + "/other users";
  ::mkdir(other.c_str(), 0777);
  const std::vector<Case> cases = {
      {"the defaults file sets everything", Defaults(Program(), users), {}, {}, true, users},
      {"the environment wins over the defaults file",
       Defaults(Program(), users),
       {},
       {{"AVISTOR_DATA", other}},
       true,
       other},
      {"the shipped defaults file: nothing set up yet",
       ReadFile(kShippedDefaults),
       {},
       {{"AVISTOR_BIN", Program()}},
       false,
       ""},
      {"no defaults file and nothing set",
       std::nullopt,
       {},
       {{"AVISTOR_BIN", Program()}},
       false,
       ""},
      {"a defaults file without the log directory",
       "AVISTOR_BIN='" + Program() + "'\nAVISTOR_NEWS='" + News() + "'\nAVISTOR_DATA='" + users +
           "'\n",
       {},
       {},
       false,
       ""},
      {"an install from source sets the hook's own lines",
       std::nullopt,
       {{"bin", Program()}, {"news", News()}, {"data", users}, {"log", dir_ + "/log"}},
       {},
       true,
       users},
      {"the defaults file wins over the hook's own lines",
       "AVISTOR_DATA='" + other + "'\n",
       {{"bin", Program()}, {"news", News()}, {"data", users}, {"log", dir_ + "/log"}},
       {},
       true,
       other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::RemoveTree(Runs());
    std::string hook = kHook;
    if (!c.hookLines.empty()) {
      // The hook as an administrator edits it: its lines "avistor_NAME=..." at
      // the top replaced.
      std::string text = ReadFile(kHook);
      for (const auto& [name, value] : c.hookLines) {
        std::string line = "\navistor_" + name + "=";
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        size_t end = text.find('\n', at + 1);
        text.replace(at, end - at, line + "'" + value + "'");
      }
      hook = dir_ + "/edited-hook.sh";
      WriteFile(hook, text);
    }
    auto env = c.env;
    env["AVISTOR_DEFAULTS"] = dir_ + "/defaults";
    testing_support::RemoveTree(dir_ + "/defaults");
    if (c.defaults) WriteFile(dir_ + "/defaults", *c.defaults);
    // What the defaults file set must not stay behind in the login shell.
    std::string out = OnTerminal(
        "/bin/sh",
        ". '" + hook + "'; echo \"left=${AVISTOR_NEWS-}${AVISTOR_DATA-}${avistor_news-}:\"", env);
    std::string left = env.count("AVISTOR_DATA") ? env["AVISTOR_DATA"] : "";
    EXPECT_NE(out.find("left=" + left + ":"), std::string::npos) << out;
    EXPECT_EQ(RunsOrNone(), c.runs ? HookRun(c.data, dir_ + "/log") : "");
  }
}

// ---------------------------------------------------------------------------
// The desktop script

class DesktopScript : public Workstation {
 protected:
  void SetUp() override {
    Workstation::SetUp();
    // The query stand-in answers as `avistor /Q` does: exit code 0 and the
    // count when news is due, 2 when none is, 1 for an error. Its status comes
    // from the file "status" beside it.
    WriteScript(Query(),
                "printf '%s|' \"$PWD\" \"$@\" >> \"$0.runs\"; echo >> \"$0.runs\"\n"
                "read -r status < \"$0.status\"\n"
                "[ \"$status\" = 0 ] && printf '%d news items are due for %s\\n' 2 \"$USER\"\n"
                "[ \"$status\" = 1 ] && echo 'Error: Unable to open file'\n"
                "exit \"$status\"\n");
    ::mkdir((dir_ + "/bin").c_str(), 0755);
  }

  std::string Query() const { return dir_ + "/query"; }
  std::string QueryRuns() const {
    return FileExists(Query() + ".runs") ? ReadFile(Query() + ".runs") : "";
  }
  // A stand-in terminal emulator under `name` in the PATH directory.
  std::string Terminal(const std::string& name) const {
    std::string path = dir_ + "/bin/" + name;
    WriteScript(path, "printf '%s|' \"$PWD\" \"$0\" \"$@\" >> '" + dir_ +
                          "/terminal.runs'; echo >> '" + dir_ + "/terminal.runs'\n");
    return path;
  }
  std::string TerminalRuns() const {
    return FileExists(dir_ + "/terminal.runs") ? ReadFile(dir_ + "/terminal.runs") : "";
  }

  testing_support::RunResult Run(const std::vector<std::string>& args, int queryStatus,
                                 std::map<std::string, std::string> env) {
    WriteFile(Query() + ".status", std::to_string(queryStatus) + "\n");
    testing_support::RunOptions o;
    o.Program = kDesktop;
    o.Args = args;
    o.WorkDir = dir_;
    o.SetEnv = env;
    o.SetEnv["USER"] = "alice";
    o.SetEnv["AVISTOR_BIN"] = Query();
    if (!o.SetEnv.count("AVISTOR_DEFAULTS")) o.SetEnv["AVISTOR_DEFAULTS"] = dir_ + "/no-defaults";
    o.UnsetEnv = SettingsNotIn(o.SetEnv);
    // Only the stand-ins can be found: no real terminal emulator opens.
    o.SetEnv["PATH"] = dir_ + "/bin";
    return testing_support::RunProgram(o);
  }
};

TEST_F(DesktopScript, QueryDecidesWhetherATerminalOpens) {
  struct Case {
    int queryStatus;
    int exitCode;
    bool opens;
    const char* out;
  };
  // Blanks and a leading "-" in the arguments reach both runs unchanged.
  const std::vector<std::string> args = {"/S32", "/D" + dir_ + "/users dir", "-x", "news file.txt"};
  const std::string passed = "/S32|/D" + dir_ + "/users dir|-x|news file.txt|\n";
  for (Case c : {Case{0, 0, true, "2 news items are due for alice\n"}, Case{2, 0, false, ""},
                 Case{1, 1, false, "Error: Unable to open file\n"}}) {
    SCOPED_TRACE("query exit code " + std::to_string(c.queryStatus));
    testing_support::RemoveTree(Query() + ".runs");
    testing_support::RemoveTree(dir_ + "/terminal.runs");
    std::string terminal = Terminal("some-terminal");
    auto r = Run(args, c.queryStatus, {{"TERMINAL", terminal}});
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    EXPECT_EQ(r.Out, c.out);
    EXPECT_EQ(QueryRuns(), dir_ + "|/Q|" + passed);
    EXPECT_EQ(TerminalRuns(),
              c.opens ? dir_ + "|" + terminal + "|-e|" + Query() + "|" + passed : "");
  }
}

TEST_F(DesktopScript, WithoutTerminalSetFallsBackToTheDebianNameThenXterm) {
  struct Case {
    std::vector<std::string> installed;  // stand-ins in the PATH directory
    std::string opened;                  // the one that is started; empty: none
  };
  for (const Case& c : {Case{{"x-terminal-emulator", "xterm"}, "x-terminal-emulator"},
                        Case{{"xterm"}, "xterm"}, Case{{}, ""}}) {
    SCOPED_TRACE(c.opened.empty() ? "none installed" : c.opened);
    testing_support::RemoveTree(dir_ + "/bin");
    ::mkdir((dir_ + "/bin").c_str(), 0755);
    testing_support::RemoveTree(dir_ + "/terminal.runs");
    for (const auto& name : c.installed) Terminal(name);
    // An empty TERMINAL counts as unset.
    for (const char* terminalValue : {"unset", ""}) {
      testing_support::RemoveTree(dir_ + "/terminal.runs");
      std::map<std::string, std::string> env;
      if (std::string(terminalValue) != "unset") env["TERMINAL"] = terminalValue;
      auto r = Run({"news.txt"}, 0, env);
      if (c.opened.empty()) {
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Err.find("no terminal emulator found"), std::string::npos) << r.Err;
        EXPECT_EQ(TerminalRuns(), "");
      } else {
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(TerminalRuns(),
                  dir_ + "|" + dir_ + "/bin/" + c.opened + "|-e|" + Query() + "|news.txt|\n");
      }
    }
  }
}

// With no arguments the script runs what the login hook runs, from the news
// data file's directory, and stays quiet until the settings are made.
TEST_F(DesktopScript, WithoutArgumentsTakesTheLoginHooksSettings) {
  std::string terminal = Terminal("some-terminal");
  WriteFile(dir_ + "/defaults", Defaults(Query(), dir_ + "/users"));
  auto r = Run(
      {}, 0,
      {{"TERMINAL", terminal}, {"AVISTOR_DEFAULTS", dir_ + "/defaults"}, {"AVISTOR_BIN", Query()}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  const std::string hookArgs = "/S32|/D" + dir_ + "/users|/L" + dir_ + "/log|./news.txt|\n";
  EXPECT_EQ(QueryRuns(), dir_ + "/news dir|/Q|" + hookArgs);
  EXPECT_EQ(TerminalRuns(), dir_ + "/news dir|" + terminal + "|-e|" + Query() + "|" + hookArgs);

  // The shipped defaults file sets no paths: nothing is asked, nothing opens.
  testing_support::RemoveTree(Query() + ".runs");
  testing_support::RemoveTree(dir_ + "/terminal.runs");
  r = Run({}, 0, {{"TERMINAL", terminal}, {"AVISTOR_DEFAULTS", kShippedDefaults}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(QueryRuns(), "");
  EXPECT_EQ(TerminalRuns(), "");
}

TEST(DesktopAutostart, EntryIsValid) {
  if (::access("/usr/bin/desktop-file-validate", X_OK) != 0)
    GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
  testing_support::RunOptions o;
  o.Program = "/usr/bin/desktop-file-validate";
  o.Args = {kAutostart};
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out + r.Err, "");
  std::string entry = ReadFile(kAutostart);
  EXPECT_NE(entry.find("\nExec=avistor-desktop\n"), std::string::npos) << entry;
}

}  // namespace
