// End to end: the built program against news data files and a user data file
// in a temporary directory, checked through the user data file, the trace on
// standard error and the error log. Runs are kept few: once the presentation
// shows due items, each such run waits for its pages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "newsfile/news_test_env.h"
#include "support/process_runner.h"
#include "support/scoped_state.h"
#include "support/user_records.h"

namespace {

using news_testing::CountOf;
using testing_support::CidOf;
using testing_support::ReadFile;
using testing_support::RecordEntry;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::WriteFile;

class UserRecordRun : public ::testing::Test {
 protected:
  void SetUp() override { Dir = testing_support::MakeTempDir(); }
  void TearDown() override { testing_support::RemoveTree(Dir); }

  std::string PathOf(const std::string& name) const { return Dir + "/" + name; }
  std::string UserFile(const std::string& user = "JOE") const { return PathOf(user + ".nws"); }
  std::string ErrorLog() const { return ReadFile(PathOf("AVISTOR.log")); }

  RunResult Run(const std::vector<std::string>& files, const std::string& user = "JOE",
                int debug = 10, bool asNobody = false) {
    RunOptions o;
    o.Args = {"/U" + user, "/D" + Dir, "/L" + Dir, "/DEBUG=" + std::to_string(debug)};
    // A name that begins with "/" would be read as an option.
    for (const std::string& f : files) o.Args.push_back(f);
    o.WorkDir = Dir;
    o.Input = std::string(64, '\n');
    o.AsNobody = asNobody;
    RunResult r = RunProgram(o);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(r.TimedOut);
    return r;
  }

  // The directory's names but the record locks, which stay beside the
  // records for the next save: what is left is the records, the log and any
  // leftover of a save.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& n : testing_support::DirectoryNames(Dir)) {
      if (n.size() < 5 || n.compare(n.size() - 5, 5, ".lock") != 0) names.push_back(n);
    }
    return names;
  }

  std::string Dir;
};

TEST_F(UserRecordRun, CountsAcrossRuns) {
  const std::string news =
      "#START\nFirst news\n#END\n"
      "#ID 2\n#COUNT 2\nTwice\n#END\n"
      "#ID -3\nEvery run\n#END\n"
      "#START\nDuplicate\n#END\n#START\nDuplicate\n#END\n"
      "#ID 4\n#COUNT 3\nThrice\n#END\n#ID 4\n#COUNT 3\nThrice\n#END\n"
      "#ID 6\n#COUNT 3\nAbove\n#END\n"
      "#ID 7\nBelow\n#END\n";
  WriteFile(PathOf("news.txt"), news);
  // Counts stored by earlier runs: one above the item's #COUNT, one below.
  WriteFile(UserFile(), RecordEntry(CidOf(6, "Above"), 5) + RecordEntry(CidOf(7, "Below"), -1));

  RunResult first = Run({"news.txt"});
  EXPECT_EQ(ReadFile(UserFile()),
            RecordEntry(CidOf(6, "Above"), 5) + RecordEntry(CidOf(7, "Below"), 0) +
                RecordEntry(CidOf(0, "First news"), 1) + RecordEntry(CidOf(2, "Twice"), 1) +
                RecordEntry(CidOf(0, "Duplicate"), 1) + RecordEntry(CidOf(4, "Thrice"), 2));
  // Not due: the second "Duplicate" (#COUNT 1) and "Above".
  EXPECT_EQ(CountOf(first.Err, "Skipping news item #"), 2u) << first.Err;
  EXPECT_EQ(
      CountOf(first.Err, "Skipping news item #0, it expired (0) or has been given already (-1)\n"),
      1u);
  EXPECT_EQ(
      CountOf(first.Err, "Skipping news item #6, it expired (0) or has been given already (-1)\n"),
      1u);

  RunResult second = Run({"news.txt"});
  EXPECT_EQ(ReadFile(UserFile()),
            RecordEntry(CidOf(6, "Above"), 5) + RecordEntry(CidOf(7, "Below"), 1) +
                RecordEntry(CidOf(0, "First news"), 1) + RecordEntry(CidOf(2, "Twice"), 2) +
                RecordEntry(CidOf(0, "Duplicate"), 1) + RecordEntry(CidOf(4, "Thrice"), 3));
  // Due: "Twice", "Every run" (never recorded), the first "Thrice", "Below".
  EXPECT_EQ(CountOf(second.Err, "Skipping news item #"), 5u) << second.Err;
  EXPECT_EQ(CountOf(second.Err, "Skipping news item #-3"), 0u);

  // A changed text is a new item; its old entry stays.
  std::string changed = news;
  changed.replace(changed.find("First news"), 10, "First news, corrected");
  WriteFile(PathOf("news.txt"), changed);
  RunResult third = Run({"news.txt"});
  EXPECT_EQ(ReadFile(UserFile()),
            RecordEntry(CidOf(6, "Above"), 5) + RecordEntry(CidOf(7, "Below"), 1) +
                RecordEntry(CidOf(0, "First news"), 1) + RecordEntry(CidOf(2, "Twice"), 2) +
                RecordEntry(CidOf(0, "Duplicate"), 1) + RecordEntry(CidOf(4, "Thrice"), 3) +
                RecordEntry(CidOf(0, "First news, corrected"), 1));
  EXPECT_EQ(CountOf(third.Err, "Skipping news item #"), 7u) << third.Err;
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(UserRecordRun, OptOutWithZeroAndMinusOne) {
  WriteFile(PathOf("news.txt"),
            "#START\nFirst news\n#END\n#ID -3\nEvery run\n#END\n#NOCRC\nNo CRC\n#END\n");
  WriteFile(UserFile("ZERO"), "0 0\n" + std::to_string(CidOf(0, "First news")) + " 1\n");
  WriteFile(UserFile("MINUS"), "-1 3\nfoo\n  77 2\n");

  for (const char* user : {"ZERO", "MINUS"}) {
    RunResult r = Run({"news.txt"}, user);
    EXPECT_EQ(CountOf(r.Err, "Skipping items because user shouldn't get news\n"), 3u) << user;
    EXPECT_EQ(CountOf(r.Err, "Skipping news item #"), 3u) << user;
  }
  EXPECT_EQ(ReadFile(UserFile("ZERO")), RecordEntry(0, 0) + RecordEntry(CidOf(0, "First news"), 1));
  // Every loaded entry is kept, the -1 one included; only the bad line is gone.
  EXPECT_EQ(ReadFile(UserFile("MINUS")), "4294967295      3\n" + RecordEntry(77, 2));
  EXPECT_NE(ErrorLog().find("User ID = MINUS\nError in line 'foo' for user 'MINUS': Expected an "
                            "Composite ID/CRC16, and Count\n"),
            std::string::npos);
}

TEST_F(UserRecordRun, BadInputRecordsPiecesAndCtrlZ) {
  const std::string l255(255, 'L'), m45(45, 'M');
  std::string news = "#ID 99999\n#COUNT three\n#EXPIRES 12-31-99\nBad directives\n#END\n" + l255 +
                     m45 +
                     "\n#END\nBefore Ctrl-Z\n\x1A"
                     "After Ctrl-Z\n";
  std::string crlf;
  for (char c : news) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(PathOf("news.txt"), crlf);
  std::uint32_t a = CidOf(0, "Bad directives"), b = CidOf(0, l255 + m45),
                c = CidOf(0, "Before Ctrl-Z");
  WriteFile(UserFile(), "garbage\n" + std::to_string(a) + " 9\n\n" + std::to_string(b) + " 9\r\n" +
                            std::to_string(c) + " 9\n");

  RunResult r = Run({"news.txt"}, "JOE", 40);
  EXPECT_NE(r.Err.find("Read: '" + l255 + "'\nAdded line '" + l255 + "'\nRead: '" + m45 + "'\n"),
            std::string::npos);
  EXPECT_EQ(r.Err.find("After Ctrl-Z"), std::string::npos);
  EXPECT_EQ(r.Err.find('\r'), std::string::npos);
  EXPECT_EQ(CountOf(r.Err, "Item has been read enough times already, skipping\n"), 3u) << r.Err;
  EXPECT_EQ(ReadFile(UserFile()), RecordEntry(a, 9) + RecordEntry(b, 9) + RecordEntry(c, 9));

  std::string log = ErrorLog();
  for (const char* record :
       {"Error: #ID line '#ID 99999' has invalid format\n",
        "Error: #COUNT line '#COUNT three' has invalid format\n",
        "Error: #EXPIRES line '#EXPIRES 12-31-99' has invalid format\n",
        "Error in line 'garbage' for user 'JOE': Expected an Composite ID/CRC16, and Count\n",
        "Error in line '' for user 'JOE': Expected an Composite ID/CRC16, and Count\n"}) {
    EXPECT_EQ(CountOf(log, std::string(", User ID = JOE\n") + record + "\n"), 1u) << record << log;
  }
}

TEST_F(UserRecordRun, SaveFailuresLeaveTheOldFile) {
  // An item made of directives only is recorded but never shown.
  WriteFile(PathOf("news.txt"), "#ID 8\n#COUNT 2\n#END\n");
  std::string old;
  for (int i = 1; i <= 40; ++i) old += RecordEntry(static_cast<std::uint32_t>(1000 + i), 1);

  // A file that this user may read but not write.
  WriteFile(UserFile(), old);
  ASSERT_EQ(::chmod(UserFile().c_str(), 0644), 0);
  Run({"news.txt"}, "JOE", 10, /*asNobody=*/true);
  EXPECT_EQ(ReadFile(UserFile()), old);
  EXPECT_EQ(
      CountOf(ErrorLog(), "Warning: Unable to open file '" + UserFile() + "' to write data\n"), 1u)
      << ErrorLog();

  // A file that this user may write but not read: the entries it holds were
  // never loaded, so it is not replaced.
  WriteFile(UserFile("ANN"), old);
  ASSERT_EQ(::chown(UserFile("ANN").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(UserFile("ANN").c_str(), 0200), 0);
  Run({"news.txt"}, "ANN", 10, /*asNobody=*/true);
  EXPECT_EQ(ReadFile(UserFile("ANN")), old);
  EXPECT_NE(
      ErrorLog().find("Warning: Unable to open file '" + UserFile("ANN") + "' to read data\n"),
      std::string::npos);
  EXPECT_NE(
      ErrorLog().find("Warning: Unable to open file '" + UserFile("ANN") + "' to write data\n"),
      std::string::npos);

  // A full disk: writes beyond 300 bytes fail.
  std::filesystem::remove(PathOf("AVISTOR.log"));
  WriteFile(UserFile("BOB"), old);
  testing_support::ScopedFileSizeLimit limit(300);
  ASSERT_TRUE(limit.Ok);
  RunResult full = Run({"news.txt"}, "BOB");
  limit.Restore();
  EXPECT_EQ(ReadFile(UserFile("BOB")), old);
  EXPECT_EQ(
      CountOf(ErrorLog(), "Warning: Unable to write data to file '" + UserFile("BOB") + "'\n"), 1u)
      << full.Err;

  EXPECT_EQ(Names(),
            (std::vector<std::string>{"ANN.nws", "AVISTOR.log", "BOB.nws", "JOE.nws", "news.txt"}));
}

}  // namespace
