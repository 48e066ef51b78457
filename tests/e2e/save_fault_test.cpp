// Faults during the save of the user data file: a save that cannot be done must
// leave the old file byte for byte and say so in the error log, and a run
// killed at any moment of its save leaves either the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/process_runner.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::WriteFile;

// A user data file of `entries` lines in the written form, none of which any
// news item of these tests matches.
std::string OldRecord(int entries) {
  std::string text;
  char line[32];
  for (int i = 0; i < entries; ++i) {
    std::snprintf(line, sizeof line, "%10u %6d\n", 1000000u + static_cast<unsigned>(i), 1);
    text += line;
  }
  return text;
}

class SaveFails : public ::testing::Test {
 protected:
  void SetUp() override {
    users_ = dir_ + "/users";
    logs_ = dir_ + "/log";
    ::mkdir(users_.c_str(), 0777);
    ::mkdir(logs_.c_str(), 0777);
    ::chmod(users_.c_str(), 0777);
    ::chmod(logs_.c_str(), 0777);
    // One new item, so that the save has something to add.
    WriteFile(dir_ + "/news.txt", "#START\nA new item.\n#END\n");
    old_ = OldRecord(40);
    WriteFile(Record(), old_);
  }
  // Opens the directory a test closed, before the temporary directory goes.
  void TearDown() override { ::chmod(users_.c_str(), 0777); }
  std::string Record() const { return users_ + "/WORKER.nws"; }
  RunOptions Options() const {
    RunOptions o;
    o.Args = {"/UWORKER", "/D" + users_, "/L" + logs_, "news.txt"};
    o.WorkDir = dir_;
    return o;
  }
  void ExpectOldRecordAndLoggedFailure(const RunResult& r) {
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ReadFile(Record()), old_);
    // The record and perhaps its lock file, which stays for the next save.
    std::vector<std::string> names = testing_support::DirectoryNames(users_);
    if (names.size() == 2 && names[1] == "WORKER.nws.lock") names.pop_back();
    EXPECT_EQ(names, std::vector<std::string>{"WORKER.nws"}) << "temporary file left behind";
    std::string log = ReadFile(logs_ + "/AVISTOR.log");
    std::vector<e2e::LogRecord> records;
    std::string where;
    ASSERT_TRUE(e2e::ParseErrorLog(log, records, where)) << where;
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].UserId, "WORKER");
    const std::string& m = records[0].Message;
    EXPECT_TRUE(m.rfind("Warning: Unable to write data to file '", 0) == 0 ||
                m.rfind("Warning: Unable to open file '", 0) == 0)
        << m;
    EXPECT_NE(m.find(users_), std::string::npos) << m;
  }

  testing_support::TempDir temp_;
  const std::string dir_ = temp_.Path();
  std::string users_, logs_, old_;
};

// The new file would be larger than the file-size limit; the old one is not.
TEST_F(SaveFails, FileSizeLimitLeavesTheOldFileAndLogsTheFailure) {
  RunOptions o = Options();
  o.FileSizeLimit = static_cast<long long>(old_.size()) + 10;  // 41 lines do not fit
  ExpectOldRecordAndLoggedFailure(RunProgram(o));
}

// A directory in which the user cannot create the temporary file, though the
// record itself is the user's own and writable.
TEST_F(SaveFails, ReadOnlyDirectoryLeavesTheOldFileAndLogsTheFailure) {
  ASSERT_EQ(::chown(Record().c_str(), 65534, 65534), 0);
  ::chmod(users_.c_str(), 0555);
  RunOptions o = Options();
  o.AsNobody = true;
  ExpectOldRecordAndLoggedFailure(RunProgram(o));
}

// In a sticky directory another user's record cannot be replaced, even though
// everybody may create files there and may write that record.
TEST_F(SaveFails, StickyDirectoryProtectsAnotherUsersRecord) {
  ::chmod(users_.c_str(), 01777);
  ::chmod(Record().c_str(), 0666);
  RunOptions o = Options();
  o.AsNobody = true;
  RunResult r = RunProgram(o);
  // The file may have been written in place (anyone may write it), but it was
  // not replaced by a file of the other user's, and it is whole.
  std::string now = ReadFile(Record());
  size_t lines = 0;
  EXPECT_TRUE(now == old_ || (e2e::IsWrittenUserDataFile(now, lines) && lines == 41)) << now;
  struct stat st;
  ASSERT_EQ(::stat(Record().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "the record changed hands";
  EXPECT_EQ(r.ExitCode, 0);
}

// SIGKILL (and SIGTERM) at random moments of runs whose whole work is loading
// and saving a large record: every time the file is the old one or the new one.
// A run ended by SIGTERM also removes its temporary file; one killed by
// SIGKILL cannot, but it leaves at most the one temporary file of the user's
// saves under the lock, which the next save removes.
class SaveKilled : public ::testing::TestWithParam<int> {};

TEST_P(SaveKilled, KilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
  const int signal = GetParam();
  constexpr int kKills = 200;
  constexpr int kItems = 50;
  constexpr int kFiller = 30000;
  testing_support::TempDir temp;
  const std::string& dir = temp.Path();
  const std::string users = dir + "/users";
  ::mkdir(users.c_str(), 0777);
  const std::string record = users + "/KILLED.nws";

  // Items known by their ID alone (composite ID = ID x 65535), all already in
  // the record, so that nothing is due and no page wait comes between the load
  // and the save. The old record is written without padding, so that the save
  // (which writes every line in its fixed form) gives a different file.
  std::string news, oldRecord, newRecord;
  char line[32];
  for (int k = 1; k <= kItems; ++k) {
    news += "#ID " + std::to_string(k) + "\n#NOCRC\nItem " + std::to_string(k) + "\n#END\n";
    unsigned cid = static_cast<unsigned>(k) * 65535u;
    oldRecord += std::to_string(cid) + " 1\n";
    std::snprintf(line, sizeof line, "%10u %6d\n", cid, 1);
    newRecord += line;
  }
  for (int i = 0; i < kFiller; ++i) {
    unsigned cid = 3000000000u + static_cast<unsigned>(i);
    oldRecord += std::to_string(cid) + " 2\n";
    std::snprintf(line, sizeof line, "%10u %6d\n", cid, 2);
    newRecord += line;
  }
  WriteFile(dir + "/news.txt", news);
  testing_support::ChildOptions run;
  run.Args = {"/UKILLED", "/D" + users, "/L" + dir, "news.txt"};
  run.WorkDir = dir;

  // How long an undisturbed run takes, and that it writes exactly newRecord.
  double full = 0;
  for (int i = 0; i < 3; ++i) {
    WriteFile(record, oldRecord);
    auto start = std::chrono::steady_clock::now();
    testing_support::Spawned s = testing_support::Spawn(run, dir + "/out");
    std::vector<testing_support::Ended> e = testing_support::WaitAll({s}, 30);
    full += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(e[0].Done);
    ASSERT_EQ(e[0].ExitCode, 0) << ReadFile(dir + "/out");
    ASSERT_EQ(ReadFile(record), newRecord) << "an undisturbed run must write the new form";
  }
  full /= 3;

  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> when(0.2 * full, 1.1 * full);
  int sawOld = 0, sawNew = 0, leftovers = 0;
  for (int i = 0; i < kKills; ++i) {
    WriteFile(record, oldRecord);
    testing_support::Spawned s = testing_support::Spawn(run, dir + "/out");
    std::this_thread::sleep_for(std::chrono::duration<double>(when(random)));
    ::kill(s.Pid, signal);
    ::waitpid(s.Pid, nullptr, 0);
    std::string now = ReadFile(record);
    if (now == oldRecord) {
      ++sawOld;
    } else if (now == newRecord) {
      ++sawNew;
    } else {
      ADD_FAILURE() << "kill " << i << ": the record is neither the old nor the new one ("
                    << now.size() << " bytes)";
    }
    // A killed save may leave its temporary file (and the lock file stays);
    // the stale file is left for the next run to remove.
    for (const std::string& name : testing_support::DirectoryNames(users)) {
      if (name == ".KILLED.nws.tmp") {
        ++leftovers;
      } else if (name != "KILLED.nws" && name != "KILLED.nws.lock") {
        ADD_FAILURE() << "kill " << i << " left " << name;
        ::unlink((users + "/" + name).c_str());
      }
    }
  }
  // One undisturbed run removes whatever the last kill left.
  WriteFile(record, oldRecord);
  testing_support::Spawned last = testing_support::Spawn(run, dir + "/out");
  ASSERT_TRUE(testing_support::WaitAll({last}, 30)[0].Done);
  EXPECT_EQ(ReadFile(record), newRecord);
  EXPECT_EQ(testing_support::DirectoryNames(users),
            (std::vector<std::string>{"KILLED.nws", "KILLED.nws.lock"}));
  std::printf(
      "[ e2e      ] %d kills by %s: old record %d times, new record %d times, "
      "a stale temporary file after %d of them (run takes %.1f ms)\n",
      kKills, strsignal(signal), sawOld, sawNew, leftovers, full * 1000);
  EXPECT_EQ(sawOld + sawNew, kKills);
  if (signal != SIGKILL) {
    EXPECT_EQ(leftovers, 0);
  }
  // Both outcomes must occur, or the kills did not fall around the save.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveKilled, ::testing::Values(SIGKILL, SIGTERM, SIGUSR1, SIGALRM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
