// End to end: #EXPIRES, #RECUR, #INCLUDE, #EXCLUDE and #TITLE through the
// program built with a test clock (avistor_testclock, whose run date the test
// sets), with real accounts and groups for the targeting, checked through the
// screen output, the level-20 trace, the user data file and the error log.
// And a file of the older directives runs byte for byte as it did before
// these existed, with the shipped program and on any date. Runs that show
// news wait for their page prompts, so the runs are kept few.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/process_runner.h"
#include "support/test_accounts.h"
#include "support/test_files.h"
#include "support/text.h"
#include "support/user_records.h"

namespace {

using testing_support::CidOf;
using testing_support::CountOf;
using testing_support::ReadFile;
using testing_support::RecordEntry;
using testing_support::RunResult;
using testing_support::TestData;
using testing_support::WriteFile;

class DirectivesRun : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return Dir.Path() + "/" + name; }

  // One run of the test build on `date` (YYYY-MM-DD) for `user`, with the
  // user data files in `dataDir` and the log in the temporary directory, at
  // debug level 20; `args` follow the options.
  RunResult RunOn(const std::string& date, const std::vector<std::string>& args,
                  const std::string& user = "TESTER", const std::string& dataDir = ".",
                  const std::string& input = std::string(64, '\n')) {
    testing_support::RunOptions o;
    o.Program = AVISTOR_TESTCLOCK_BINARY;
    o.Argv0 = "avistor";  // the program's name names the log
    o.Args = {"/D" + dataDir, "/L.", "/DEBUG=20"};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.WorkDir = Dir.Path();
    o.SetEnv = {{"USER", user}, {"AVISTOR_TEST_DATE", date}};
    o.Input = input;
    RunResult r = testing_support::RunProgram(o);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(r.TimedOut);
    return r;
  }

  std::string Record(const std::string& name = "TESTER.nws") const {
    return testing_support::FileExists(PathOf(name)) ? ReadFile(PathOf(name)) : "";
  }

  std::vector<std::string> LogMessages() const {
    std::vector<e2e::LogRecord> records;
    std::string where;
    const std::string log = testing_support::FileExists(PathOf("AVISTOR.log"))
                                ? ReadFile(PathOf("AVISTOR.log"))
                                : std::string();
    EXPECT_TRUE(e2e::ParseErrorLog(log, records, where)) << where;
    std::vector<std::string> messages;
    for (const e2e::LogRecord& r : records) messages.push_back(r.Message);
    return messages;
  }

  testing_support::TempDir Dir;
};

TEST_F(DirectivesRun, ExpiresUpToAndIncludingItsDateInEveryMode) {
  WriteFile(PathOf("news.txt"),
            "#ID 1\n#EXPIRES 3/5/27\nServer move this weekend.\n"
            "#ID 2\n#EXPIRES 2027-03-06\nMail moves on Saturday.\n"
            "#ID 3\nPlain news.\n");
  const std::uint32_t move = CidOf(1, "Server move this weekend.");
  const std::uint32_t mail = CidOf(2, "Mail moves on Saturday.");
  const std::uint32_t plain = CidOf(3, "Plain news.");

  RunResult friday = RunOn("2027-03-05", {"news.txt"});
  EXPECT_EQ(CountOf(friday.Out, "Server move this weekend.\n"), 1u);
  EXPECT_EQ(CountOf(friday.Out, "Mail moves on Saturday.\n"), 1u);
  EXPECT_EQ(Record(), RecordEntry(move, 1) + RecordEntry(mail, 1) + RecordEntry(plain, 1));

  // Saturday: the first has expired. It is not looked up, and its entry stays.
  RunResult saturday = RunOn("2027-03-06", {"news.txt"});
  EXPECT_EQ(saturday.Out, "");  // the others were shown already
  EXPECT_NE(saturday.Err.find("Skipping news item #1 (CID " + std::to_string(move) +
                              "), it expired on 2027-03-05\n"),
            std::string::npos)
      << saturday.Err;
  EXPECT_EQ(CountOf(saturday.Err, "Found CID " + std::to_string(move)), 0u);
  EXPECT_EQ(CountOf(saturday.Err, "Found CID " + std::to_string(mail)), 1u);
  EXPECT_EQ(Record(), RecordEntry(move, 1) + RecordEntry(mail, 1) + RecordEntry(plain, 1));

  // /I and /B show every item that exists, and an expired one does not.
  for (const char* option : {"/I", "/B"}) {
    SCOPED_TRACE(option);
    RunResult r = RunOn("2027-03-07", {option, "news.txt"});
    EXPECT_EQ(CountOf(r.Out, "Plain news.\n"), 1u);
    EXPECT_EQ(CountOf(r.Out, "Server move"), 0u);
    EXPECT_EQ(CountOf(r.Out, "Mail moves"), 0u);
    EXPECT_EQ(CountOf(r.Err, "), it expired on 2027-03-0"), 2u) << r.Err;
    EXPECT_EQ(Record(), RecordEntry(move, 1) + RecordEntry(mail, 1) + RecordEntry(plain, 1));
  }
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(DirectivesRun, InvalidFormsAreLoggedAndTheLineHasNoEffect) {
  WriteFile(PathOf("news.txt"),
            "#START\n#EXPIRES 2/30/2027\n#EXPIRES 12-31-99\nNo expiry.\n"
            "#START\n#RECUR FRIDAY\nNo recurrence: shown on a Thursday.\n"
            "#START\n#INCLUDE\n#INCLUDE @\n#EXCLUDE , ,\nFor everyone.\n"
            "#START\n#RECUR 5TH MON\n#Recur\nShown as well.\n");
  RunResult r = RunOn("2027-03-04", {"news.txt"});
  for (const char* text : {"No expiry.\n", "No recurrence: shown on a Thursday.\n",
                           "For everyone.\n", "Shown as well.\n"}) {
    EXPECT_EQ(CountOf(r.Out, text), 1u) << text;
  }
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "Error: #EXPIRES line '#EXPIRES 2/30/2027' has invalid format",
                               "Error: #EXPIRES line '#EXPIRES 12-31-99' has invalid format",
                               "Error: #RECUR line '#RECUR FRIDAY' has invalid format",
                               "Error: #INCLUDE line '#INCLUDE' has invalid format",
                               "Error: #INCLUDE line '#INCLUDE @' has invalid format",
                               "Error: #EXCLUDE line '#EXCLUDE , ,' has invalid format",
                               "Error: #RECUR line '#RECUR 5TH MON' has invalid format",
                               "Error: #RECUR line '#Recur' has invalid format",
                           }));
  // Each log record names the user.
  EXPECT_EQ(CountOf(ReadFile(PathOf("AVISTOR.log")), "User ID = TESTER\n"), 8u);
}

// The last Friday of March 2027 is the 26th; of April 2027 the 30th.
TEST_F(DirectivesRun, RecurringItemOnItsDaysOnlyCountedPerDay) {
  WriteFile(PathOf("news.txt"), "#ID 7\n#RECUR last fri\n#COUNT 2\nStaff meeting at 15:00.\n");
  auto cidOn = [](const std::string& day) { return CidOf(7, "Staff meeting at 15:00." + day); };
  const std::string text = "Staff meeting at 15:00.\n";

  // Its day: shown at two logins, then no more that day.
  EXPECT_EQ(CountOf(RunOn("2027-03-26", {"news.txt"}).Out, text), 1u);
  EXPECT_EQ(CountOf(RunOn("2027-03-26", {"news.txt"}).Out, text), 1u);
  RunResult third = RunOn("2027-03-26", {"news.txt"});
  EXPECT_EQ(third.Out, "");
  EXPECT_NE(third.Err.find("Item has been read enough times already, skipping\n"),
            std::string::npos);
  EXPECT_EQ(Record(), RecordEntry(cidOn("2027-03-26"), 2));

  // Never on other days: not shown, not looked up, not recorded.
  for (const char* day : {"2027-03-19", "2027-03-25", "2027-03-27", "2027-03-31", "2027-04-02",
                          "2027-04-23", "2027-04-29"}) {
    SCOPED_TRACE(day);
    RunResult r = RunOn(day, {"news.txt"});
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("Skipping news item #7 (CID " + std::to_string(cidOn(day)) +
                         "), it does not recur on " + day + "\n"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(CountOf(r.Err, "Found CID"), 0u);
  }
  // Not with /B either.
  EXPECT_EQ(RunOn("2027-04-29", {"/B", "news.txt"}).Out, "");
  EXPECT_EQ(Record(), RecordEntry(cidOn("2027-03-26"), 2));

  // Its next day: a new item, with an entry of its own.
  EXPECT_EQ(CountOf(RunOn("2027-04-30", {"news.txt"}).Out, text), 1u);
  EXPECT_EQ(Record(), RecordEntry(cidOn("2027-03-26"), 2) + RecordEntry(cidOn("2027-04-30"), 1));
  // /I shows it on its day and records nothing.
  EXPECT_EQ(CountOf(RunOn("2027-04-30", {"/I", "news.txt"}).Out, text), 1u);
  EXPECT_EQ(Record(), RecordEntry(cidOn("2027-03-26"), 2) + RecordEntry(cidOn("2027-04-30"), 1));
}

TEST_F(DirectivesRun, TargetingByRealAccountsAndGroups) {
  if (!testing_support::TestAccounts::Available()) GTEST_SKIP() << "making accounts needs root";
  testing_support::TestAccounts made;
  const std::string staff = made.AddGroup("st");
  const std::string ops = made.AddGroup("op");
  // alice: primary group staff; bob: primary ops, secondary staff; carol: ops.
  const std::string alice = made.AddUser("al", staff);
  const std::string bob = made.AddUser("bo", ops, {staff});
  const std::string carol = made.AddUser("ca", ops);
  WriteFile(PathOf("news.txt"), "#START\n#INCLUDE @" + staff + "\nFor the staff.\n" +
                                    "#START\n#EXCLUDE " + bob + "\nFor all but bob.\n" +
                                    "#START\n#INCLUDE " + carol + ", @nosuchgroup\n" +
                                    "#EXCLUDE @" + staff + "\nFor carol.\n");
  struct Case {
    std::string user;
    std::vector<std::string> options;
    std::vector<bool> sees;  // the three items
  } cases[] = {
      {alice, {}, {true, true, false}},
      {bob, {}, {true, false, false}},  // staff through a secondary group
      {carol, {}, {false, true, true}},
      {bob, {"/B"}, {true, false, false}},
  };
  const char* texts[] = {"For the staff.\n", "For all but bob.\n", "For carol.\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + (c.options.empty() ? "" : " " + c.options[0]));
    // A directory per user: the user IDs are longer than 8 and their cut
    // forms, which name the user data files, are the same.
    const std::string dataDir = c.user + (c.options.empty() ? "" : "-batch");
    ASSERT_EQ(::mkdir(PathOf(dataDir).c_str(), 0755), 0);
    std::vector<std::string> args = c.options;
    args.push_back("news.txt");
    RunResult r = RunOn("2027-03-05", args, c.user, dataDir);
    size_t shown = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CountOf(r.Out, texts[i]), c.sees[i] ? 1u : 0u) << texts[i];
      if (c.sees[i]) ++shown;
    }
    EXPECT_EQ(CountOf(r.Err, "it is not for user '" + c.user + "'\n"), 3 - shown) << r.Err;
    // The record holds what was shown, under the cut user ID.
    const std::string record = dataDir + "/" + c.user.substr(0, 8) + ".nws";
    size_t lines = 0;
    if (c.options.empty()) {
      ASSERT_TRUE(e2e::IsWrittenUserDataFile(Record(record), lines)) << Record(record);
      EXPECT_EQ(lines, shown);
    } else {
      EXPECT_FALSE(testing_support::FileExists(PathOf(record)));
    }
  }
}

TEST_F(DirectivesRun, TitleLeadsTheFirstPageOnlyWithOtherNews) {
  WriteFile(PathOf("news.txt"),
            "#START\n#TITLE\n#COUNT 3\n*** Computing Centre news ***\n"
            "#START\n#TITLE\nA second title is ignored.\n"
            "#ID 4\nThe printer on floor 2 is back.\n");
  const std::string clear = "\x1b[2J\x1b[H";
  RunResult first = RunOn("2027-03-05", {"news.txt"});
  EXPECT_EQ(first.Out.rfind(clear + "*** Computing Centre news ***\n"
                                    "\n"
                                    "The printer on floor 2 is back.\n"
                                    "\n"
                                    "\nPress any key to continue! ",
                            0),
            0u)
      << first.Out;
  EXPECT_EQ(CountOf(first.Out, "second title"), 0u);
  EXPECT_NE(first.Err.find("Ignoring the #COUNT line of a title\n"), std::string::npos);
  EXPECT_EQ(CountOf(first.Err, "a further title\n"), 1u) << first.Err;
  // Only the message is recorded, never a title.
  EXPECT_EQ(Record(), RecordEntry(CidOf(4, "The printer on floor 2 is back."), 1));

  // Nothing else is due: no title, no screen at all.
  RunResult second = RunOn("2027-03-05", {"news.txt"});
  EXPECT_EQ(second.Out, "");
  EXPECT_NE(second.Err.find("Not showing the title, no other news item is due\n"),
            std::string::npos);
  // With /B everything is due again, the title first.
  RunResult batch = RunOn("2027-03-05", {"/B", "news.txt"});
  EXPECT_EQ(batch.Out.rfind(clear + "*** Computing Centre news ***\n\nThe printer", 0), 0u)
      << batch.Out;
  EXPECT_EQ(Record(), RecordEntry(CidOf(4, "The printer on floor 2 is back."), 1));
}

// The shipped example of the five directives, on the last Friday of March
// 2027, a Friday before its expiry dates and not the first of a month: no
// error, the title first, and every message of the day but the one for the
// 1st of the month.
TEST_F(DirectivesRun, ShippedExampleRunsClean) {
  WriteFile(PathOf("news.txt"),
            ReadFile(std::string(AVISTOR_SOURCE_DIR) + "/examples/news-advanced.txt"));
  RunResult r = RunOn("2027-03-26", {"news.txt"}, "TESTER", ".", " Yes\r");
  EXPECT_EQ(r.Out.rfind("\x1b[2J\x1b[H            ***  Computing Centre news  ***\n\n", 0), 0u)
      << r.Out;
  for (const char* text : {"The mail server moves", "The staff meeting is today",
                           "Backups run tonight", "The new data protection policy"}) {
    EXPECT_EQ(CountOf(r.Out, text), 1u) << text;
  }
  EXPECT_EQ(CountOf(r.Out, "duty roster"), 0u);
  EXPECT_EQ(CountOf(r.Err, "), it does not recur on 2027-03-26\n"), 1u) << r.Err;
  EXPECT_TRUE(LogMessages().empty());
  size_t lines = 0;
  ASSERT_TRUE(e2e::IsWrittenUserDataFile(Record(), lines));
  EXPECT_EQ(lines, 4u);
}

// A news data file of the older directives, run twice from no user data file:
// the screen, the trace at level 40, the user data file after each run and the
// error log are those of the program before the new directives, with the
// shipped program and with the test build on dates far apart.
TEST_F(DirectivesRun, OlderFilesRunByteForByteAsBefore) {
  struct Variant {
    const char* name;
    std::string program;
    std::string date;
  } variants[] = {
      {"shipped", AVISTOR_BINARY, ""},
      {"1970-01-01", AVISTOR_TESTCLOCK_BINARY, "1970-01-01"},
      {"2068-12-31", AVISTOR_TESTCLOCK_BINARY, "2068-12-31"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    testing_support::TempDir dir;
    WriteFile(dir.Path() + "/old-news.txt", TestData("directives/old-news.txt"));
    for (const char* run : {"run1", "run2"}) {
      SCOPED_TRACE(run);
      testing_support::RunOptions o;
      o.Program = v.program;
      o.Argv0 = "avistor";
      o.Args = {"/D.", "/L.", "/DEBUG=40", "old-news.txt"};
      o.WorkDir = dir.Path();
      o.SetEnv = {{"USER", "TESTER"}};
      if (!v.date.empty()) o.SetEnv["AVISTOR_TEST_DATE"] = v.date;
      o.Input = " Yes\r";  // the page prompt's key, then the acknowledgement
      RunResult r = testing_support::RunProgram(o);
      EXPECT_EQ(r.ExitCode, 0);
      const std::string want = std::string("directives/old-") + run;
      EXPECT_EQ(r.Out, TestData(want + ".out"));
      EXPECT_EQ(r.Err, TestData(want + ".err"));
      EXPECT_EQ(ReadFile(dir.Path() + "/TESTER.nws"), TestData(want + ".record"));
    }
    std::vector<e2e::LogRecord> records;
    std::string where;
    ASSERT_TRUE(e2e::ParseErrorLog(ReadFile(dir.Path() + "/AVISTOR.log"), records, where));
    ASSERT_EQ(records.size(), 2u);
    for (const e2e::LogRecord& record : records) {
      EXPECT_EQ(record.Message, "Error: #EXPIRES line '#expires 12-31-99' has invalid format");
    }
  }
}

}  // namespace
