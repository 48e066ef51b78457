// Loading and saving the user data file: the "%lu %hd" reading rules, bad
// lines, the written format, /I and /B, and a save that never loses the old
// record.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "newsfile/news_test_env.h"
#include "proclist/processed_list.h"
#include "support/scoped_state.h"
#include "support/user_records.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using testing_support::ReadFile;
using Entries = std::vector<std::pair<std::uint32_t, short>>;

// Drives GetProcessedList, AddToProcessedList and PutProcessedList on the fixture's record and
// compares four results: the entries in memory, the bytes of the file, the trace and the error
// log. A test usually loads a text through Load, may add entries, saves to the same path and reads
// the file back. The failure cases put a link, a directory or a size limit in the way and check
// that what was there before is still there. The name TESTER.nws matters, because the expected
// messages name the user TESTER.
class UserDataFileTest : public NewsTest {
 protected:
  Entries Stored() {
    Entries out;
    for (const proclist::ProcessedEntry& e : proclist::ProcessedEntries(Record()))
      out.emplace_back(e.Cid, e.ShownCount);
    return out;
  }

  std::string Load(const std::string& contents) {
    std::string path = Write("TESTER.nws", contents);
    GetProcessedList(path);
    return path;
  }

  // The names in the test directory, to see that no temporary file is left.
  // The directory's names but the record locks, which stay beside the
  // records for the next save: what is left is the records, the log and any
  // leftover of a save.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& n : testing_support::DirectoryNames(Dir)) {
      // The size test comes first because n.size() - 5 is unsigned: for a name of four characters
      // it would wrap to a huge position and compare() would throw.
      if (n.size() < 5 || n.compare(n.size() - 5, 5, ".lock") != 0) names.push_back(n);
    }
    return names;
  }
};

// Compared byte for byte with the log, line break included, so the odd grammar has to stay as long
// as the program writes it.
const char kBadLine[] = "Expected an Composite ID/CRC16, and Count\n";

// The literals are split on purpose: "\x1A" followed directly by 14 would be read as one longer
// hex escape, and "\0" followed by 15 as the octal escape \015. The strings with a NUL inside pass
// their length (11 and 7), since the plain constructor would stop at the NUL.
TEST_F(UserDataFileTest, ReadingRules) {
  struct Case {
    std::string file;
    // Values are reduced to the width of their field: -5 becomes 4294967296 - 5 = 4294967291, and
    // a count of 70000 becomes 70000 - 65536 = 4464.
    Entries want;
    // The text the log must quote, without its line break. An empty string stands for a blank
    // line, which is reported too; an empty vector means that nothing may be reported.
    std::vector<std::string> badLines;
  } cases[] = {
      {"  123   4  some words\n", {{123, 4}}, {}},
      {"-5 1\n", {{4294967291u, 1}}, {}},
      {"1 70000\n", {{1, 4464}}, {}},
      {"7 -3\n+8 +2\n", {{7, -3}, {8, 2}}, {}},
      {"99999999999 1\n", {{1215752191u, 1}}, {}},  // wraps modulo 2^32
      {"9 1", {{9, 1}}, {}},                        // last line without a line break
      {"10 1\r\n11 2\r\n", {{10, 1}, {11, 2}}, {}},
      {"12 1\n13 2\x1A"
       "14 3\n",
       {{12, 1}, {13, 2}},
       {}},
      {"\n", {}, {""}},
      {"12\n", {}, {"12"}},
      {"word 1\n3 more\n", {}, {"word 1", "3 more"}},
      {std::string("\0"
                   "15 1\n16 1\n",
                   11),
       {{16, 1}},
       {}},  // a line that begins with NUL
      {std::string("17 1\0"
                   "9\n",
                   7),
       {{17, 1}},
       {}},
      {"5 6" + std::string(252, ' ') + "77 8\n", {{5, 6}, {77, 8}}, {}},  // 255-character pieces
      {"20 1\n0 7\n21 1\n", {{20, 1}, {21, 1}}, {}},  // 0 is refused after the first entry
  };
  for (const Case& c : cases) {
    ResetNews();
    // The log can already hold messages of earlier cases, so only what is added after this point
    // is judged.
    std::string before = ErrorLog();
    Load(c.file);
    EXPECT_EQ(Stored(), c.want) << ::testing::PrintToString(c.file);
    std::string added = ErrorLog().substr(before.size());
    // The count catches reports that were not expected; the loop below then checks the quoted text
    // of those that were.
    EXPECT_EQ(CountOf(added, kBadLine), c.badLines.size()) << ::testing::PrintToString(c.file);
    for (const std::string& bad : c.badLines) {
      EXPECT_NE(added.find("Error in line '" + bad + "' for user 'TESTER': " + kBadLine),
                std::string::npos)
          << added;
    }
  }
}

TEST_F(UserDataFileTest, SaveWritesTheFixedFormatInStoringOrder) {
  // Four of the five lines load. The two entries for 1234567 both stay, so a repeated ID is
  // neither merged nor overwritten, and -1 is written back as 4294967295.
  std::string path = Load("  123   4  words\nbad line\n-1 0\n1234567 1\n1234567 9\n");
  proclist::AddToProcessedList(Record(), 20810, 1);
  // Level 25 also brings the line about entering the function, which the tests that trace at level
  // 10 expect to be absent.
  std::string trace = Traced(25, [&] { PutProcessedList(path); });
  EXPECT_EQ(trace, "In PutProcessedList() function\nOpening file '" + path +
                       "' to output processed list\n");
  EXPECT_EQ(ReadFile(path),
            "       123      4\n"
            "4294967295      0\n"
            "   1234567      1\n"
            "   1234567      9\n"
            "     20810      1\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"AVISTOR.log", "TESTER.nws"}));
}

TEST_F(UserDataFileTest, SavedLinesMatchThePrintfLayout) {
  struct Value {
    std::uint32_t cid;
    short count;
  };
  std::vector<Value> values = {
      {0, 0}, {4294967295u, -32768}, {2147450880u, 32767}, {1, -1}, {999999999, 12345}};
  // Every width of both fields, at and around each power of ten, and digits
  // of every kind in every column.
  const short counts[] = {9, 10, 99, 100, -9, -10, -99, -999, 9999, 10000, -10000, 32767, -1, 0};
  // Runs on through both loops, so the 14 counts are dealt out in turn and meet IDs of different
  // widths.
  std::size_t k = 0;
  // 64 bits are needed because the last step takes power to 10000000000, which no longer fits in
  // 32 bits and would keep the loop from ending properly.
  for (std::uint64_t power = 10; power <= 1000000000u; power *= 10) {
    // For power 1000 this gives 999, 1000, 1001, 3993 and 900. The last term always comes to nine
    // tenths of the power, as 123456789 ends in 9.
    for (std::uint64_t cid :
         {power - 1, power, power + 1, power * 4 - 7, power / 10 * 123456789 % power}) {
      if (cid > 0 && cid <= 4294967295u)
        values.push_back({static_cast<std::uint32_t>(cid), counts[k++ % 14]});
    }
  }
  for (std::uint32_t cid :
       {4294967294u, 4000000000u, 1234567890u, 987654321u, 100000000u, 99999999u})
    values.push_back({cid, counts[k++ % 14]});
  std::string path = PathOf("TESTER.nws"), want;
  for (const Value& v : values) {
    proclist::AddToProcessedList(Record(), v.cid, v.count);
    char line[64];
    // snprintf is the reference here: 999999999 with 12345 gives one space of padding, the ID, the
    // separating space, one more space of padding and the count. The cast is needed because %lu
    // expects an unsigned long.
    std::snprintf(line, sizeof line, "%10lu %6hd\n", static_cast<unsigned long>(v.cid), v.count);
    want += line;
  }
  PutProcessedList(path);
  EXPECT_EQ(ReadFile(path), want);
}

// A 0 is accepted as the first entry, unlike the later "0 7" in ReadingRules, and must survive a
// save.
TEST_F(UserDataFileTest, OptOutLineIsWrittenBack) {
  std::string path = Load("0 0\n");
  PutProcessedList(path);
  EXPECT_EQ(ReadFile(path), "         0      0\n");
}

TEST_F(UserDataFileTest, NoSaveWithoutEntries) {
  std::string path = Load("");
  EXPECT_FALSE(proclist::ProcessedListExists(Record()));
  std::string trace = Traced(10, [&] { PutProcessedList(path); });
  EXPECT_EQ(trace, "Processed List hasn't changed, skipping save\n");
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(UserDataFileTest, IgnoreProcessedNeitherReadsNorWrites) {
  // Has to be set before Load, or the entry would be read. The entry added below makes sure that
  // the save is skipped for this setting and not for want of entries.
  Settings.IgnoreProcessed = 1;
  std::string path = Load("5 1\n");
  EXPECT_FALSE(proclist::ProcessedListExists(Record()));
  proclist::AddToProcessedList(Record(), 6, 1);
  std::string trace = Traced(10, [&] { PutProcessedList(path); });
  EXPECT_EQ(trace, "Ignore Processed is set, skipping save\n");
  EXPECT_EQ(ReadFile(path), "5 1\n");
}

TEST_F(UserDataFileTest, MissingFileStartsEmptyAndIsCreated) {
  std::string path = PathOf("NEW.nws");
  std::string trace = Traced(10, [&] { GetProcessedList(path); });
  EXPECT_EQ(trace, "Warning: Specified user data file ('" + path + "') doesn't exist\n");
  // The warning about a missing file belongs to the trace alone; had it gone to the error log, the
  // log file would now exist.
  EXPECT_FALSE(testing_support::FileExists(PathOf("AVISTOR.log")));
  proclist::AddToProcessedList(Record(), 20810, 1);
  // Fixes the mask so that the expected mode does not depend on the environment: 0666 without 022
  // leaves 0644. The old mask is put back right after the save.
  mode_t mask = ::umask(022);
  PutProcessedList(path);
  ::umask(mask);
  EXPECT_EQ(ReadFile(path), "     20810      1\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(UserDataFileTest, SaveKeepsPermissionBitsAndNeverWritesThroughALink) {
  std::string path = Load("5 1\n");
  // 0640 differs from the 0644 of a newly created file under the usual mask, so a save that
  // replaced the file without copying its mode would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  PutProcessedList(path);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  std::string link = PathOf("LINK.nws");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  ResetNews();
  GetProcessedList(link);
  proclist::AddToProcessedList(Record(), 6, 2);
  PutProcessedList(link);
  // lstat looks at the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The entry for 6 is absent, so the refused save did not reach the target either.
  EXPECT_EQ(ReadFile(path), "         5      1\n");
  EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + link + "' to write data\n"),
            std::string::npos);
}

TEST_F(UserDataFileTest, DirectoryInPlaceOfTheFile) {
  std::string path = PathOf("TESTER.nws");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  GetProcessedList(path);
  EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + path + "' to read data\n"),
            std::string::npos);
  proclist::AddToProcessedList(Record(), 20810, 1);
  PutProcessedList(path);
  EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + path + "' to write data\n"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // A refused save must not leave a temporary file beside the directory.
  EXPECT_EQ(Names(), (std::vector<std::string>{"AVISTOR.log", "TESTER.nws"}));
}

TEST_F(UserDataFileTest, FailedWriteLeavesTheOldFile) {
  std::string old;
  // The old text takes 9 * 4 + 31 * 5 = 191 bytes and fits under the limit of 300. The new record
  // has 41 lines of 18 bytes, 738 in all, so its write must fail part of the way.
  for (int i = 1; i <= 40; ++i) old += std::to_string(i) + " 1\n";
  std::string path = Load(old);
  proclist::AddToProcessedList(Record(), 20810, 1);
  // The error log is written before the limit is set; the new record is larger.
  std::string logBefore = ErrorLog();
  testing_support::ScopedFileSizeLimit limit(300);
  ASSERT_TRUE(limit.Ok);
  PutProcessedList(path);
  // Lifted before the checks, so that output of the test itself is not cut off by the limit.
  limit.Restore();

  EXPECT_EQ(ReadFile(path), old);
  EXPECT_NE(ErrorLog().find("Warning: Unable to write data to file '" + path + "'\n"),
            std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"AVISTOR.log", "TESTER.nws"}));
}

TEST_F(UserDataFileTest, BadLinesAreGoneAfterTheNextSave) {
  std::string path = Load("garbage\n5 1\n\n6 2 trailing words\n");
  PutProcessedList(path);
  // Words after the count are lost as well, since only the two numbers of a line are stored.
  EXPECT_EQ(ReadFile(path), "         5      1\n         6      2\n");
}

// A run that changed nothing leaves the record alone only when the file holds
// exactly the bytes a save would write: one byte changed anywhere, at every
// edge of the blocks the comparison goes by, is found and the record saved
// again (a blank turned into a tab still reads as the same entries, so only
// the bytes show it), while a record that is another valid one is left as it is.
TEST_F(UserDataFileTest, UnchangedRunSavesAfterAnyChangedByte) {
  constexpr std::size_t kBlock = 65536 / 18 * 18;  // the bytes of one compared block
  std::string original;
  for (std::uint32_t i = 0; i < 3 * 3640 + 100; ++i) {
    original += testing_support::RecordEntry(i * 40503u + 1, static_cast<short>(i % 3));
  }
  std::vector<std::size_t> places = {0, 1, 9, 10, 16, 17, original.size() - 2,
                                     original.size() - 1};
  for (std::size_t edge = kBlock; edge < original.size(); edge += kBlock) {
    for (std::size_t at = edge - 2; at <= edge + 1; ++at) places.push_back(at);
  }
  std::string path = PathOf("TESTER.nws");
  auto inode = [&path] {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  // Unchanged: no save.
  Write("TESTER.nws", original);
  GetProcessedList(path);
  ino_t before = inode();
  PutProcessedList(path);
  EXPECT_EQ(inode(), before);
  for (std::size_t at : places) {
    SCOPED_TRACE("byte " + std::to_string(at));
    ResetNews();
    Write("TESTER.nws", original);
    GetProcessedList(path);
    std::string changed = original;
    char& c = changed[at];
    // What the save leaves: a blank as a tab reads as the same entries, so
    // the lines go back as they were; a line feed as another character joins
    // the next line to this one, which drops it; a digit changed is another
    // valid record that nothing of this run changes.
    std::string want = original;
    if (c == '\n' && at + 1 < original.size()) want.erase(at + 1, 18);
    if (c >= '0' && c <= '9') {
      c = static_cast<char>('0' + (c - '0' + 1) % 10);
      want = changed;
    } else {
      c = c == ' ' ? '\t' : 'x';
    }
    Write("TESTER.nws", changed);
    PutProcessedList(path);
    EXPECT_EQ(ReadFile(path), want);
  }
}

}  // namespace
