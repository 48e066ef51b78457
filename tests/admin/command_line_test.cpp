// The command line of avistor-admin: what each option sets, and the usage
// errors with exit status 2, through the parser and through the program.
#include "admin/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "admin_test_support.h"
#include "avistor_version.h"
#include "support/test_files.h"

namespace {

using admin::AdminOptions;
using admin::ParseCommandLine;
using admin::ParseResult;
using admin::Subcommand;

// Lays out argv as main receives it: the program name at index 0, and after the last argument a
// null pointer that argc leaves out. {"check", "a"} thus gives argc 3 and four pointers. The
// pointers lead into the strings of args itself, so they are taken only after the insert, which
// may move those strings. As args is a by-value copy, the parser gets writable text that lives
// until the call returns.
ParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "avistor-admin");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(AdminCommandLine, OptionsOfEachSubcommand) {
  // The options stand between the two files, so this also holds that operands may come before and
  // after options and keep their order.
  ParseResult check = Parse({"check", "a.txt", "--quiet", "--strict", "--date=2027-02-28", "b"});
  ASSERT_TRUE(check.Ok) << check.Error;
  EXPECT_EQ(check.Options.Command, Subcommand::kCheck);
  EXPECT_TRUE(check.Options.Quiet);
  EXPECT_TRUE(check.Options.Strict);
  EXPECT_EQ(check.Options.Date, base::MakeDate(2027, 2, 28));
  EXPECT_EQ(check.Options.Files, (std::vector<std::string>{"a.txt", "b"}));

  // The values come in each spelling: as the next argument (-u alice), after '=' (--prompt=Ok? )
  // and joined to the letter (-S32). An empty value counts as given, so --universal-response=
  // yields a bare "/K". The user and the users directory go to fields of their own and must not
  // turn up in AvistorArguments.
  ParseResult preview =
      Parse({"preview", "-u", "alice", "--users", "/srv/users", "-B", "-I", "--prompt=Ok? ", "-R",
             "Yes,No", "--universal-response=", "-S32", "/srv/news.txt", "--", "-odd-name"});
  ASSERT_TRUE(preview.Ok) << preview.Error;
  EXPECT_EQ(preview.Options.Command, Subcommand::kPreview);
  EXPECT_EQ(preview.Options.User, "alice");
  EXPECT_EQ(preview.Options.UsersDir, "/srv/users");
  // avistor's options become avistor's arguments, in the order given.
  EXPECT_EQ(preview.Options.AvistorArguments,
            (std::vector<std::string>{"/B", "/I", "/POk? ", "/RYes,No", "/K", "/S32"}));
  // A name that begins with '/' is a file, as is anything after "--".
  EXPECT_EQ(preview.Options.Files, (std::vector<std::string>{"/srv/news.txt", "-odd-name"}));

  ParseResult report =
      Parse({"report", "-d", "users", "-g", "staff", "--csv", "-m", "news.txt:12", "news.txt"});
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_EQ(report.Options.Command, Subcommand::kReport);
  EXPECT_EQ(report.Options.UsersDir, "users");
  EXPECT_EQ(report.Options.Group, "staff");
  EXPECT_TRUE(report.Options.Csv);
  EXPECT_EQ(report.Options.Missing, "news.txt:12");

  // --user-list needs a command line of its own, because the parser refuses it beside the --group
  // used above.
  ParseResult list = Parse({"report", "--users=u", "--user-list", "names", "n"});
  ASSERT_TRUE(list.Ok) << list.Error;
  EXPECT_EQ(list.Options.UserList, "names");
}

TEST(AdminCommandLine, HelpAndVersionNeedNoFiles) {
  // These lines lack a file, and some lack a subcommand or the --users that report needs, yet each
  // must parse: a request for help goes before the checks for what is required. The first element
  // spells out its type because a nested braced list such as {"-h"} gives the loop nothing to
  // deduce one from.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"check", "--help"}, {"report", "-h"}}) {
    ParseResult r = Parse(args);
    ASSERT_TRUE(r.Ok) << args[0];
    EXPECT_TRUE(r.Options.Help);
  }
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--version"}, {"-V"}, {"preview", "--version"}}) {
    ParseResult r = Parse(args);
    ASSERT_TRUE(r.Ok) << args[0];
    EXPECT_TRUE(r.Options.Version);
  }
}

TEST(AdminCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> Args;
    std::string Error;
  };
  // Messages are compared whole, so a change of wording fails here. An option that does not apply
  // is named by its long form even when typed short: -u under check is reported as '--user'. The
  // limits are tried just outside the range: a length of 0 where 1 is the least, and a prompt of
  // 256 characters where 255 are allowed. The date 2027-02-29 has the right form but no such day,
  // while 2027-2-28 is a real day in the wrong form.
  const Case cases[] = {
      {{}, "no subcommand given"},
      {{"verify", "a"}, "unknown subcommand 'verify'"},
      {{"--quiet", "check", "a"}, "option '--quiet' comes before a subcommand"},
      {{"check"}, "no news data file given"},
      {{"check", "--csv", "a"}, "option '--csv' does not apply to check"},
      {{"check", "--user=bob", "a"}, "option '--user' does not apply to check"},
      {{"check", "-u", "bob", "a"}, "option '--user' does not apply to check"},
      {{"report", "-d", "u", "--quiet", "a"}, "option '--quiet' does not apply to report"},
      {{"check", "--frobnicate", "a"}, "unrecognized option '--frobnicate'"},
      {{"check", "-x", "a"}, "invalid option -- 'x'"},
      {{"check", "a", "--date"}, "option '--date' requires an argument"},
      {{"preview", "a", "-u"}, "option requires an argument -- 'u'"},
      {{"check", "--date=2027-02-29", "a"}, "invalid date '2027-02-29' (expected YYYY-MM-DD)"},
      {{"check", "--date=2027-2-28", "a"}, "invalid date '2027-2-28' (expected YYYY-MM-DD)"},
      {{"check", "--date=12/31/27", "a"}, "invalid date '12/31/27' (expected YYYY-MM-DD)"},
      {{"preview", "a"}, "preview needs --user NAME"},
      {{"preview", "-u", "bob"}, "no news data file given"},
      {{"report", "a"}, "report needs --users DIR"},
      {{"report", "-d", "u", "-g", "staff", "-l", "names", "a"},
       "--group and --user-list cannot be used together"},
      {{"preview", "-u", "bob", "-S", "0", "a"}, "invalid user ID length '0' (expected 1 to 255)"},
      {{"preview", "-u", "bob", "-S", "8x", "a"},
       "invalid user ID length '8x' (expected 1 to 255)"},
      {{"preview", "-u", "bob", "--prompt", std::string(256, 'p'), "a"},
       "the text of --prompt is longer than 255 characters"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.Args);
    EXPECT_FALSE(r.Ok) << c.Error;
    EXPECT_EQ(r.Error, c.Error);
  }
  // A date check that knows the leap years.
  EXPECT_TRUE(Parse({"check", "--date=2028-02-29", "a"}).Ok);
  // Century years tell the full rule from a plain division by four: 2000 divides by 400 and is a
  // leap year, 1900 divides by 100 but not by 400 and is none.
  EXPECT_TRUE(Parse({"check", "--date=2000-02-29", "a"}).Ok);
  EXPECT_FALSE(Parse({"check", "--date=1900-02-29", "a"}).Ok);
}

TEST(AdminProgram, ExitStatusAndStreams) {
  using admin_testing::RunAdmin;
  // The same mistake is a row of UsageErrors; here the program adds its name and the hint, and
  // standard output must stay empty.
  testing_support::RunResult usage = RunAdmin({"check", "--csv", "a"});
  EXPECT_EQ(usage.ExitCode, 2);
  EXPECT_EQ(usage.Out, "");
  EXPECT_EQ(usage.Err,
            "avistor-admin: option '--csv' does not apply to check\n"
            "Try 'avistor-admin --help' for more information.\n");

  // A bare call is a usage error with status 2, not a request for help with status 0.
  testing_support::RunResult none = RunAdmin({});
  EXPECT_EQ(none.ExitCode, 2);

  testing_support::RunResult version = RunAdmin({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The version is written once, in the project's CMakeLists.txt.
  std::string cmake =
      testing_support::ReadFile(std::string(AVISTOR_SOURCE_DIR) + "/CMakeLists.txt");
  // The match holds iterators into cmake, so that string must be a named variable that outlives
  // it. Group 1 takes the digits and dots after VERSION: "project(avistor VERSION 1.2" would give
  // "1.2".
  std::smatch project;
  ASSERT_TRUE(
      std::regex_search(cmake, project, std::regex(R"(project\(avistor VERSION ([0-9.]+))")));
  EXPECT_EQ(version.Out, "avistor-admin (AVISTOR) " + project[1].str() + "\n");
  EXPECT_EQ(version.Err, "");

  testing_support::RunResult help = RunAdmin({"report", "--help"});
  EXPECT_EQ(help.ExitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  // Even after report the text opens with the usage of check, as the help is one text for the
  // whole program.
  EXPECT_EQ(help.Out.rfind("Usage: avistor-admin check [OPTION]... FILE...\n", 0), 0u);
  EXPECT_EQ(help.Err, "");
}

}  // namespace
