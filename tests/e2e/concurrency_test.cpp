// Many logins at the same moment: 64 runs share the news data files and the
// error log, half of them for 32 different users and half for one user. Every
// error-log record must stay whole, every user data file must be complete, and
// no run may hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/process_runner.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr int kRuns = 64;
constexpr int kBadLinesPerFile = 10;  // each logs one record per run

// Two news data files with three plain items between them, and lines that the
// builder reports: every run appends 2 x kBadLinesPerFile records to the log.
void WriteNewsFiles(const std::string& dir) {
  std::string first = "#START\nFirst item of the first file.\n";
  for (int i = 0; i < kBadLinesPerFile; ++i) first += "#COUNT x" + std::to_string(i) + "\n";
  first += "#END\n#ID 4\nSecond item, with an ID.\n#END\n";
  std::string second = "#START\n";
  for (int i = 0; i < kBadLinesPerFile; ++i) second += "#EXPIRES soon" + std::to_string(i) + "\n";
  second += "The item of the second file.\n#END\n";
  WriteFile(dir + "/news1.txt", first);
  WriteFile(dir + "/news2.txt", second);
}

TEST(Fleet, SixtyFourRunsAtOnceKeepLogRecordsAndUserFilesWhole) {
  testing_support::TempDir temp;
  const std::string& dir = temp.Path();
  const std::string users = dir + "/users", logs = dir + "/log";
  ::mkdir(users.c_str(), 01777);
  ::mkdir(logs.c_str(), 01777);
  WriteNewsFiles(dir);

  std::vector<testing_support::Spawned> runs;
  std::vector<std::string> userOf;
  for (int i = 0; i < kRuns; ++i) {
    std::string user = i % 2 == 0 ? "user" + std::to_string(i / 2) : "shared";
    userOf.push_back(user);
    testing_support::ChildOptions o;
    o.Args = {"/D" + users, "/L" + logs, "news1.txt", "news2.txt"};
    o.SetEnv = {{"USER", user}};
    o.WorkDir = dir;
    runs.push_back(testing_support::Spawn(o, dir + "/out" + std::to_string(i)));
  }
  std::vector<testing_support::Ended> ended = testing_support::WaitAll(runs, 90);

  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i) + " for " + userOf[i]);
    ASSERT_TRUE(ended[i].Done) << "hung; output: " << ReadFile(runs[i].OutFile);
    EXPECT_EQ(ended[i].ExitCode, 0) << ReadFile(runs[i].OutFile);
  }

  // The log: nothing but whole records, each with one of the reports the news
  // data files cause, kBadLinesPerFile of each kind per run, for the right users.
  std::vector<e2e::LogRecord> records;
  std::string where;
  const std::string log = ReadFile(logs + "/AVISTOR.log");
  ASSERT_TRUE(e2e::ParseErrorLog(log, records, where)) << "broken record at:\n" << where;
  std::map<std::string, int> perUser;
  std::map<std::string, int> perMessage;
  for (const e2e::LogRecord& r : records) {
    ++perUser[r.UserId];
    ++perMessage[r.Message];
  }
  EXPECT_EQ(records.size(), static_cast<size_t>(kRuns * 2 * kBadLinesPerFile));
  EXPECT_EQ(perUser["shared"], kRuns / 2 * 2 * kBadLinesPerFile);
  for (int u = 0; u < kRuns / 2; ++u) {
    EXPECT_EQ(perUser["user" + std::to_string(u)], 2 * kBadLinesPerFile) << "user" << u;
  }
  for (int i = 0; i < kBadLinesPerFile; ++i) {
    std::string n = std::to_string(i);
    EXPECT_EQ(perMessage["Error: #COUNT line '#COUNT x" + n + "' has invalid format"], kRuns);
    EXPECT_EQ(perMessage["Error: #EXPIRES line '#EXPIRES soon" + n + "' has invalid format"],
              kRuns);
  }

  // The user data files: one per user with its lock file and nothing else
  // left in the directory (no temporary files), each complete and in the
  // written form. Every user of one run was shown the same three items once;
  // the shared user's 32 runs all showed them, and the record counts every
  // one of those showings.
  std::vector<std::string> names = testing_support::DirectoryNames(users);
  std::vector<std::string> expected = {"shared.nws", "shared.nws.lock"};
  for (int u = 0; u < kRuns / 2; ++u) {
    expected.push_back("user" + std::to_string(u) + ".nws");
    expected.push_back("user" + std::to_string(u) + ".nws.lock");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  const std::string reference = ReadFile(users + "/user0.nws");
  std::string sharedReference = reference;
  for (size_t at = 0; at + 18 <= sharedReference.size(); at += 18) {
    sharedReference.replace(at + 11, 6, "    32");
  }
  for (const std::string& name : names) {
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) continue;
    SCOPED_TRACE(name);
    std::string contents = ReadFile(users + "/" + name);
    size_t lines = 0;
    EXPECT_TRUE(e2e::IsWrittenUserDataFile(contents, lines)) << contents;
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(contents, name == "shared.nws" ? sharedReference : reference);
  }
}

}  // namespace
