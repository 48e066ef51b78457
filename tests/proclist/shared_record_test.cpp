// The user data file in a directory that other users and other runs share:
// things planted under the user's name are neither trusted nor written
// through, a save merges with what another run saved meanwhile, an unchanged
// record is left alone, and a save that cannot have its lock still saves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "newsfile/news_test_env.h"
#include "proclist/processed_list.h"
#include "proclist/record_lock.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using testing_support::ReadFile;

// The written form of a record.
std::string Written(const std::vector<std::pair<unsigned, int>>& entries) {
  std::string text;
  char line[32];
  for (const auto& [cid, count] : entries) {
    std::snprintf(line, sizeof line, "%10u %6d\n", cid, count);
    text += line;
  }
  return text;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

class SharedRecordTest : public NewsTest {
 protected:
  std::string Path() const { return PathOf("TESTER.nws"); }
  // A run of its own: loads, records the showing of `cid` (as the due check
  // would) and saves.
  void RunShowing(std::uint32_t cid) {
    ResetNews();
    GetProcessedList(Path());
    identity::ItemKey key{static_cast<short>(cid / 65535), static_cast<std::uint16_t>(cid % 65535)};
    proclist::Due(Record(), key, 100);
    PutProcessedList(Path());
  }
};

// Each thing another user could plant under the user's name before the
// user's first login: the load neither waits nor trusts it, and the save
// writes nothing through it or over it.
TEST_F(SharedRecordTest, PlantedRecordsAreNeitherTrustedNorReplaced) {
  const std::string target = PathOf("victim-private");
  struct Case {
    const char* what;
    void (*plant)(const std::string& path, const std::string& target);
    const char* logged;  // the load's report
  };
  const Case cases[] = {
      {"FIFO",
       [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
       "Warning: Unable to open file '%s' to read data\n"},
      {"link to a private file",
       [](const std::string& p, const std::string& t) {
         testing_support::WriteFile(t, "secret 1\n");
         ASSERT_EQ(::symlink(t.c_str(), p.c_str()), 0);
       },
       "Warning: Unable to open file '%s' to read data\n"},
      {"link to nothing yet",
       [](const std::string& p, const std::string& t) {
         ::unlink(t.c_str());
         ASSERT_EQ(::symlink(t.c_str(), p.c_str()), 0);
       },
       "Warning: Unable to open file '%s' to read data\n"},
      {"100 GB sparse file",
       [](const std::string& p, const std::string&) {
         int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, 100LL << 30), 0);
         ::close(fd);
       },
       "Warning: Unable to open file '%s' to read data\n"},
      {"opt-out owned by another user",
       [](const std::string& p, const std::string&) {
         testing_support::WriteFile(p, "         0      0\n");
         ASSERT_EQ(::chown(p.c_str(), 54321, 54321), 0);
       },
       "Warning: User data file '%s' is owned by another user\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(Path().c_str());
    ::unlink(PathOf("AVISTOR.log").c_str());
    c.plant(Path(), target);
    const struct stat before = StatOf(Path());
    const std::string targetBefore = testing_support::FileExists(target) ? ReadFile(target) : "";

    ResetNews();
    GetProcessedList(Path());
    EXPECT_TRUE(proclist::ProcessedEntries(Record()).empty()) << "nothing planted is loaded";
    // The item is due: the user sees the news as one without a record.
    EXPECT_EQ(proclist::Due(Record(), {5, 0}, 1), 0);
    PutProcessedList(Path());

    std::string log = ErrorLog();
    std::string report = c.logged;
    report.replace(report.find("%s"), 2, Path());
    EXPECT_EQ(CountOf(log, report), 1u) << log;
    const struct stat after = StatOf(Path());
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(testing_support::FileExists(target) ? ReadFile(target) : "", targetBefore)
        << "written through the link";
    for (const std::string& name : testing_support::DirectoryNames(Dir)) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      EXPECT_EQ(name.find("TESTER.nws."), std::string::npos) << name;
    }
  }
}

// A file full of invalid lines logs twenty of them and then one line for the
// rest.
TEST_F(SharedRecordTest, InvalidLineReportsAreCapped) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "bad" + std::to_string(i) + "\n";
  text += "5 1\n";
  Write("TESTER.nws", text);
  GetProcessedList(Path());
  std::string log = ErrorLog();
  EXPECT_EQ(CountOf(log, "Expected an Composite ID/CRC16, and Count\n"), 20u);
  EXPECT_NE(log.find("Error in line 'bad19' for user 'TESTER'"), std::string::npos);
  EXPECT_EQ(log.find("Error in line 'bad20'"), std::string::npos);
  EXPECT_EQ(
      CountOf(log, "Warning: 5 further invalid lines in file '" + Path() + "' not reported\n"), 1u)
      << log;
  EXPECT_EQ(proclist::ProcessedEntries(Record()).size(), 1u);
}

// Two runs of one user that overlap: the second to save keeps what the first
// saved meanwhile, and adds only what it did itself.
TEST_F(SharedRecordTest, SaveMergesWithWhatAnotherRunSavedMeanwhile) {
  Write("TESTER.nws", Written({{65535, 1}, {131070, 2}}));
  GetProcessedList(Path());
  proclist::Due(Record(), {1, 0}, 5);  // 65535: 1 -> 2
  proclist::Due(Record(), {9, 0}, 5);  // 589815: new
  // Meanwhile another run saved: it showed 65535 and 131070 once more and
  // added an item of its own.
  Write("TESTER.nws", Written({{65535, 2}, {131070, 3}, {196605, 1}}));
  PutProcessedList(Path());
  EXPECT_EQ(ReadFile(Path()), Written({{65535, 3}, {131070, 3}, {196605, 1}, {589815, 1}}));
  EXPECT_EQ(ErrorLog(), "");
}

// Runs one after another count as they always did, with one lock file beside
// the record and no temporary file.
TEST_F(SharedRecordTest, SuccessiveRunsCountEveryShowing) {
  for (int i = 0; i < 3; ++i) RunShowing(65535);
  EXPECT_EQ(ReadFile(Path()), Written({{65535, 3}}));
  EXPECT_EQ(testing_support::DirectoryNames(Dir),
            (std::vector<std::string>{"TESTER.nws", "TESTER.nws.lock"}));
}

// A save whose bytes equal the file's is not done: the file is the same
// file, untouched. A record that is valid but not in the written form is
// rewritten, though its entries did not change.
TEST_F(SharedRecordTest, UnchangedRecordIsNotRewritten) {
  Write("TESTER.nws", Written({{65535, 1}, {131070, 2}}));
  const struct stat before = StatOf(Path());
  ::usleep(20000);
  GetProcessedList(Path());
  PutProcessedList(Path());
  const struct stat same = StatOf(Path());
  EXPECT_EQ(same.st_ino, before.st_ino);
  EXPECT_EQ(same.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(same.st_mtim.tv_sec, before.st_mtim.tv_sec);

  // The same entries, but not written the way the save writes them.
  Write("TESTER.nws", "65535 1\n    131070      2\n");
  ResetNews();
  GetProcessedList(Path());
  PutProcessedList(Path());
  EXPECT_EQ(ReadFile(Path()), Written({{65535, 1}, {131070, 2}}));
  EXPECT_EQ(ErrorLog(), "");
}

// A record of many lines is compared and merged in blocks of lines: a file
// that differs from what the save would write only in a late block is
// rewritten, an equal one is not (also when another run's save already holds
// all there is to save), and another run's save that changed, dropped or
// added entries anywhere in the record is merged with this run's showing.
TEST_F(SharedRecordTest, LargeRecordIsComparedAndMergedWholly) {
  constexpr unsigned kEntries = 10000;  // several blocks of lines
  std::vector<std::pair<unsigned, int>> loaded;
  for (unsigned i = 0; i < kEntries; ++i) loaded.push_back({65535u * (i + 1), 1 + int(i % 3)});
  auto with = [](std::vector<std::pair<unsigned, int>> entries, std::size_t at, int count) {
    entries[at].second = count;
    return entries;
  };
  auto withNew = [](std::vector<std::pair<unsigned, int>> entries) {
    entries.push_back({123456789u, 1});
    return entries;
  };
  const std::string canonical = Written(loaded);
  std::string latePadded = canonical;
  // The same entries and the same length, but a leading zero in place of a
  // blank in line 9000 (composite ID 589880535).
  ASSERT_EQ(latePadded.substr(9000 * 18, 10), " 589880535");
  latePadded[9000 * 18] = '0';

  struct Case {
    const char* what;
    std::string before;     // the file at the load
    std::string meanwhile;  // the file another run left before the save; empty: none
    std::string expected;
    bool replaced;
  };
  std::vector<std::pair<unsigned, int>> shortened(loaded.begin(), loaded.begin() + 5000);
  std::vector<std::pair<unsigned, int>> extended = loaded;
  extended.push_back({987654321u, 4});
  std::vector<std::pair<unsigned, int>> extendedExpected = withNew(extended);
  const Case cases[] = {
      {"unchanged", canonical, "", canonical, false},
      {"not in the written form late in the file", latePadded, "", canonical, true},
      {"another run raised an entry in the middle", canonical, Written(with(loaded, 4000, 7)),
       Written(with(loaded, 4000, 7)), false},
      {"another run dropped the second half", canonical, Written(shortened), Written(shortened),
       false},
      {"another run added an entry", canonical, Written(extended), Written(extended), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("TESTER.nws", c.before);
    ResetNews();
    GetProcessedList(Path());
    if (!c.meanwhile.empty()) Write("TESTER.nws", c.meanwhile);
    const struct stat meanwhile = StatOf(Path());
    PutProcessedList(Path());
    EXPECT_EQ(ReadFile(Path()) == c.expected, true);
    const struct stat after = StatOf(Path());
    EXPECT_EQ(after.st_ino != meanwhile.st_ino, c.replaced);
  }

  // This run's own showing on top of another run's changes, in all three
  // places of the record.
  struct Merge {
    const char* what;
    std::vector<std::pair<unsigned, int>> meanwhile;
    std::vector<std::pair<unsigned, int>> expected;
  };
  const Merge merges[] = {
      {"raised in the middle", with(loaded, 4000, 7), withNew(with(loaded, 4000, 7))},
      {"second half dropped", shortened, withNew(shortened)},
      {"entry added", extended, extendedExpected},
  };
  for (const Merge& m : merges) {
    SCOPED_TRACE(m.what);
    Write("TESTER.nws", canonical);
    ResetNews();
    GetProcessedList(Path());
    ASSERT_GE(proclist::Due(Record(), {1883, 54384}, 1), 0);  // 123456789
    Write("TESTER.nws", Written(m.meanwhile));
    PutProcessedList(Path());
    EXPECT_EQ(ReadFile(Path()) == Written(m.expected), true);
  }
}

// A temporary file that a killed save left is removed by the next save.
TEST_F(SharedRecordTest, NextSaveRemovesAStaleTemporaryFile) {
  Write("TESTER.nws", Written({{65535, 1}}));
  Write(".TESTER.nws.tmp", Written({{65535, 1}}).substr(0, 9));
  RunShowing(131070);
  EXPECT_EQ(ReadFile(Path()), Written({{65535, 1}, {131070, 1}}));
  EXPECT_EQ(testing_support::DirectoryNames(Dir),
            (std::vector<std::string>{"TESTER.nws", "TESTER.nws.lock"}));
}

// When the lock cannot be had (another run holds it for the whole wait, or the
// lock file's name is taken by something else), the run still saves its own
// record, as runs did before there was a lock, and says so in the log.
TEST_F(SharedRecordTest, WithoutItsLockTheRecordIsStillSaved) {
  struct Case {
    const char* what;
    bool holdLock;
  };
  for (const Case c : {Case{"lock held by another run", true}, Case{"lock name taken", false}}) {
    SCOPED_TRACE(c.what);
    testing_support::RemoveTree(Dir);
    ASSERT_EQ(::mkdir(Dir.c_str(), 0777), 0);
    Write("TESTER.nws", Written({{65535, 1}}));
    int holder = -1;
    const std::string lockName = proclist::LockFileName(Path());
    if (c.holdLock) {
      holder = ::open(lockName.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &range), 0);
    } else {
      ASSERT_EQ(::mkdir(lockName.c_str(), 0700), 0);
    }
    RunShowing(131070);
    if (holder >= 0) ::close(holder);
    EXPECT_EQ(ReadFile(Path()), Written({{65535, 1}, {131070, 1}}));
    EXPECT_EQ(CountOf(ErrorLog(),
                      "Warning: User data file '" + Path() + "' was saved without its lock\n"),
              1u)
        << ErrorLog();
    EXPECT_EQ(testing_support::DirectoryNames(Dir),
              (std::vector<std::string>{"AVISTOR.log", "TESTER.nws", "TESTER.nws.lock"}));
  }
}

// A record replaced under the name between the load and the save by one that
// another user owns is not merged with and not replaced.
TEST_F(SharedRecordTest, RecordTakenOverBeforeTheSaveIsLeftAlone) {
  Write("TESTER.nws", Written({{65535, 1}}));
  GetProcessedList(Path());
  proclist::Due(Record(), {2, 0}, 1);
  Write("TESTER.nws", "         0      0\n");
  ASSERT_EQ(::chown(Path().c_str(), 54321, 54321), 0);
  PutProcessedList(Path());
  EXPECT_EQ(ReadFile(Path()), "         0      0\n");
  EXPECT_EQ(StatOf(Path()).st_uid, 54321u);
  EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + Path() + "' to write data\n"),
            std::string::npos);
}

}  // namespace
