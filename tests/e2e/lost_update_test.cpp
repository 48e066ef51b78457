// Logins of one user that overlap (two workstations, a double click) with
// different news data files: every showing that any of the runs recorded is
// in the user's record afterwards. Two runs at once, 200 times, and 64 runs at
// once. The page's enforced wait ends on a second boundary, so runs started
// together also save together.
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

// Items known by their ID alone (composite ID = ID x 65535), due in every run:
// one only in news file A, one only in B, one in both.
constexpr unsigned kOnlyA = 1 * 65535u, kOnlyB = 2 * 65535u, kCommon = 3 * 65535u;

void WriteNews(const std::string& dir) {
  const std::string common = "#ID 3\n#NOCRC\n#COUNT 30000\nAn item in both files.\n#END\n";
  WriteFile(dir + "/a.txt", "#ID 1\n#NOCRC\n#COUNT 30000\nOnly in A.\n#END\n" + common);
  WriteFile(dir + "/b.txt", common + "#ID 2\n#NOCRC\n#COUNT 30000\nOnly in B.\n#END\n");
}

// The counts of a record in the written form; false when it is not whole.
bool Counts(const std::string& record, std::map<unsigned, int>& counts) {
  size_t lines = 0;
  if (!e2e::IsWrittenUserDataFile(record, lines)) return false;
  for (size_t at = 0; at < record.size(); at += 18) {
    counts[static_cast<unsigned>(std::stoul(record.substr(at, 10)))] +=
        std::stoi(record.substr(at + 11, 6));
  }
  return true;
}

class LostUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(users_.c_str(), 01777);
    ::mkdir(logs_.c_str(), 01777);
    WriteNews(dir_);
  }
  testing_support::Spawned Start(const std::string& user, const char* news, int n) {
    testing_support::ChildOptions o;
    o.Args = {"/U" + user, "/D" + users_, "/L" + logs_, news};
    o.WorkDir = dir_;
    return testing_support::Spawn(o, dir_ + "/out" + std::to_string(n));
  }
  void ExpectAllEnded(const std::vector<testing_support::Spawned>& runs) {
    std::vector<testing_support::Ended> ended = testing_support::WaitAll(runs, 60);
    for (size_t i = 0; i < runs.size(); ++i) {
      ASSERT_TRUE(ended[i].Done) << "run " << i << " hung: " << ReadFile(runs[i].OutFile);
      EXPECT_EQ(ended[i].ExitCode, 0) << ReadFile(runs[i].OutFile);
    }
  }
  // Nothing but records and their lock files is left, and no run had to save
  // without its lock (which would have been a merge skipped).
  void ExpectCleanDirectories() {
    for (const std::string& name : testing_support::DirectoryNames(users_)) {
      bool record = name.size() > 4 && name.compare(name.size() - 4, 4, ".nws") == 0;
      bool lock = name.size() > 9 && name.compare(name.size() - 9, 9, ".nws.lock") == 0;
      EXPECT_TRUE(record || lock) << "left behind: " << name;
    }
    std::string log =
        testing_support::FileExists(logs_ + "/AVISTOR.log") ? ReadFile(logs_ + "/AVISTOR.log") : "";
    EXPECT_EQ(log, "");
  }

  testing_support::TempDir temp_;
  const std::string dir_ = temp_.Path();
  const std::string users_ = dir_ + "/users", logs_ = dir_ + "/log";
};

// 200 trials of two runs at once, one with each news file. The trials run in
// batches, each trial for a user of its own, so that the test takes seconds.
TEST_F(LostUpdate, TwoRunsAtOnceBothCount) {
  constexpr int kTrials = 200, kBatch = 40;
  for (int first = 0; first < kTrials; first += kBatch) {
    std::vector<testing_support::Spawned> runs;
    for (int t = first; t < first + kBatch; ++t) {
      std::string user = "PAIR" + std::to_string(t);
      runs.push_back(Start(user, "a.txt", 2 * t));
      runs.push_back(Start(user, "b.txt", 2 * t + 1));
    }
    ExpectAllEnded(runs);
  }
  int lost = 0;
  for (int t = 0; t < kTrials; ++t) {
    std::map<unsigned, int> counts;
    std::string record = ReadFile(users_ + "/PAIR" + std::to_string(t) + ".nws");
    ASSERT_TRUE(Counts(record, counts)) << "torn record: " << record;
    bool whole = counts[kOnlyA] == 1 && counts[kOnlyB] == 1 && counts[kCommon] == 2;
    if (!whole) ++lost;
    EXPECT_TRUE(whole) << "trial " << t << ":\n" << record;
  }
  std::printf("[ e2e      ] %d trials of two runs at once: %d lost an update\n", kTrials, lost);
  ExpectCleanDirectories();
}

// 64 runs of one user at once, half with each news file.
TEST_F(LostUpdate, SixtyFourRunsAtOnceAllCount) {
  constexpr int kRuns = 64;
  std::vector<testing_support::Spawned> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(Start("MANY", i % 2 ? "b.txt" : "a.txt", i));
  ExpectAllEnded(runs);
  std::map<unsigned, int> counts;
  std::string record = ReadFile(users_ + "/MANY.nws");
  ASSERT_TRUE(Counts(record, counts)) << "torn record: " << record;
  std::printf("[ e2e      ] %d runs at once: common item counted %d times\n", kRuns,
              counts[kCommon]);
  EXPECT_EQ(counts[kOnlyA], kRuns / 2);
  EXPECT_EQ(counts[kOnlyB], kRuns / 2);
  EXPECT_EQ(counts[kCommon], kRuns);
  EXPECT_EQ(counts.size(), 3u);
  ExpectCleanDirectories();
}

}  // namespace
