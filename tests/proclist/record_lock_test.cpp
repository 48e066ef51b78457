// The record lock against real competing locks (another open file description
// in this process, or another process) and a clock the test moves: the wait is
// bounded, a lock released during the wait is taken, a dead holder's lock is
// freed, and a lock file that cannot be trusted is not waited for.
#include "proclist/record_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/process_runner.h"

namespace {

using proclist::LockOutcome;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr long long kBillion = 1'000'000'000LL;

// The test's clock: only sleeps move it. A sleep may run an action first, as
// another run releasing its lock meanwhile would.
struct FakeClock {
  // Nanoseconds slept so far, starting at 0. FakeMonotonic splits it into seconds and the
  // remainder, so 2,050,000,000 reads as 2 s and 50,000,000 ns.
  long long Mono = 0;
  int Sleeps = 0;
  long long LongestSleep = 0;
  // Sleeps are counted from 1, so 7 means during the seventh sleep. The default of -1 never equals
  // the count and leaves the action off.
  int ActAtSleep = -1;
  void (*Action)() = nullptr;
} Fake;

struct timespec FakeMonotonic() {
  return {static_cast<time_t>(Fake.Mono / kBillion), static_cast<long>(Fake.Mono % kBillion)};
}
// Returns the same instant at every call, so a wait measured on it instead of FakeMonotonic would
// see no time pass.
struct timespec Unused() {
  return {};
}
long UnusedSeconds() {
  return 0;
}
// Time moves before the action runs. A sleep of zero would leave Mono where it was, and a loop
// waiting for a deadline would never reach it.
void FakeSleep(const struct timespec& d) {
  long long n = static_cast<long long>(d.tv_sec) * kBillion + d.tv_nsec;
  EXPECT_GT(n, 0) << "a sleep of nothing would spin";
  if (n > Fake.LongestSleep) Fake.LongestSleep = n;
  Fake.Mono += n;
  if (++Fake.Sleeps == Fake.ActAtSleep && Fake.Action) Fake.Action();
}
const platform::SleepClock kFakeClock = {UnusedSeconds, Unused, FakeMonotonic, FakeSleep};

// A competing holder: its own open file description of the lock file.
int Competitor = -1;

// An open file description lock belongs to the description, not the process, so two separate opens
// conflict even inside this test. The zeroed start and length cover the whole file, and the zeroed
// l_pid is required for this kind of lock. F_OFD_SETLK does not block: a held lock gives false.
bool Lock(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

void ReleaseCompetitor() {
  ::close(Competitor);
  // Marks the descriptor as gone, so that TearDown does not close the same number a second time.
  Competitor = -1;
}

class RecordLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is a global shared by the tests, so counts and a pending action from an earlier
    // test must be wiped.
    Fake = FakeClock();
    dir_ = testing_support::MakeTempDir();
    record_ = dir_ + "/bob.nws";
  }
  void TearDown() override {
    if (Competitor >= 0) ReleaseCompetitor();
    testing_support::RemoveTree(dir_);
  }
  // Opens the lock file as another run would and takes its lock.
  void HoldAsCompetitor() {
    Competitor = ::open(proclist::LockFileName(record_).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(Competitor, 0);
    ASSERT_TRUE(Lock(Competitor));
  }
  std::string dir_;
  std::string record_;
};

TEST_F(RecordLockTest, AFreeLockIsTakenAtOnceAndExcludesOthersUntilReleased) {
  proclist::RecordLock lock;
  ASSERT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::Got);
  EXPECT_EQ(Fake.Sleeps, 0);
  EXPECT_EQ(proclist::LockFileName(record_), record_ + ".lock");
  struct stat st;
  ASSERT_EQ(::stat((record_ + ".lock").c_str(), &st), 0);
  // The mask keeps the group and other bits: 0600 gives 0, while 0644 would give 044 and fail.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "only its user needs the lock file";

  // A second open, not a dup, because a duplicate would share one description and its lock.
  int other = ::open((record_ + ".lock").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  EXPECT_FALSE(Lock(other)) << "the lock is not exclusive";
  proclist::UnlockRecord(lock);
  EXPECT_EQ(lock.Fd, -1);
  EXPECT_TRUE(Lock(other)) << "the lock was not released";
  ::close(other);
  EXPECT_TRUE(testing_support::FileExists(record_ + ".lock")) << "kept for the next save";
}

TEST_F(RecordLockTest, ALockHeldThroughoutIsWaitedForTwoSecondsInShortSleeps) {
  HoldAsCompetitor();
  proclist::RecordLock lock;
  EXPECT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::TimedOut);
  EXPECT_EQ(lock.Fd, -1);
  // Only sleeps move the clock, so equality means they add up to exactly the limit, with no
  // overshoot by the last one.
  EXPECT_EQ(Fake.Mono, proclist::kRecordLockWaitNanoseconds);
  EXPECT_LE(Fake.LongestSleep, proclist::kRecordLockRetryNanoseconds);
  // Over a two-second wait, 100 sleeps average at most 20 ms each.
  EXPECT_GE(Fake.Sleeps, 100) << "retried too rarely to notice a lock released meanwhile";
}

TEST_F(RecordLockTest, ALockReleasedDuringTheWaitIsTaken) {
  HoldAsCompetitor();
  Fake.ActAtSleep = 7;
  Fake.Action = ReleaseCompetitor;
  proclist::RecordLock lock;
  EXPECT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::Got);
  // The release happens inside the seventh sleep, so the attempt right after it must succeed,
  // without an eighth.
  EXPECT_EQ(Fake.Sleeps, 7);
  proclist::UnlockRecord(lock);
}

TEST_F(RecordLockTest, ADeadHoldersLockIsFreed) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open((record_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    char ok = fd >= 0 && Lock(fd) ? 'y' : 'n';
    // Sent only after the lock attempt, so the parent's read doubles as the signal that the lock
    // is in place.
    ssize_t ignored = ::write(ready[1], &ok, 1);
    (void)ignored;
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char ok = 0;
  // The parent has closed its own write end, so a child that dies early gives end of file here
  // instead of a hang.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');

  proclist::RecordLock lock;
  // Shows that the child really holds the lock, so the later success can only come from its death.
  EXPECT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::TimedOut);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been reaped by now, so the kernel has closed its descriptors and dropped the
  // lock.
  Fake = FakeClock();
  EXPECT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::Got);
  proclist::UnlockRecord(lock);
}

TEST_F(RecordLockTest, ALockFileThatCannotBeTrustedIsNotWaitedFor) {
  const std::string lockName = record_ + ".lock";
  struct Case {
    const char* What;
    void (*Plant)(const std::string& lockName, const std::string& dir);
  } cases[] = {
      {"no such directory",
       [](const std::string&, const std::string& dir) { testing_support::RemoveTree(dir); }},
      {"a link to another file",
       [](const std::string& name, const std::string& dir) {
         WriteFile(dir + "/victim", "private\n");
         ASSERT_EQ(::symlink((dir + "/victim").c_str(), name.c_str()), 0);
       }},
      {"a dangling link",
       [](const std::string& name, const std::string& dir) {
         // Opening with O_CREAT through this link would create the target, which the check at the
         // end of the loop would notice.
         ASSERT_EQ(::symlink((dir + "/not-there").c_str(), name.c_str()), 0);
       }},
      {"a FIFO", [](const std::string& name,
                    const std::string&) { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); }},
      {"a directory", [](const std::string& name,
                         const std::string&) { ASSERT_EQ(::mkdir(name.c_str(), 0777), 0); }},
      {"another user's file",
       [](const std::string& name, const std::string&) {
         WriteFile(name, "");
         // Mode 0666 rules out file permissions as the cause of the refusal, leaving ownership.
         ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
         ASSERT_EQ(::chown(name.c_str(), 4343, 4343), 0) << "the tests run as root";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case needs an empty directory: the first one deletes it, and the others occupy the lock
    // file's name.
    testing_support::RemoveTree(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0777), 0);
    c.Plant(lockName, dir_);
    Fake = FakeClock();
    proclist::RecordLock lock;
    EXPECT_EQ(proclist::LockRecord(record_, lock, kFakeClock), LockOutcome::CouldNotCreate);
    EXPECT_EQ(lock.Fd, -1);
    // No sleeps means the refusal came at once and was not a wait that ran out.
    EXPECT_EQ(Fake.Sleeps, 0);
    if (testing_support::FileExists(dir_ + "/victim")) {
      EXPECT_EQ(ReadFile(dir_ + "/victim"), "private\n");
    }
    EXPECT_FALSE(testing_support::FileExists(dir_ + "/not-there"));
  }
}

}  // namespace
