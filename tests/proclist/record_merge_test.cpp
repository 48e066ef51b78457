// The merge of a record saved under the lock, as a table of three versions
// (as loaded, as in memory at the save, as on disk now) and the record that
// must be written; and many overlapping runs of one user folded one after the
// other, which must lose no showing.
#include "proclist/record_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using proclist::ProcessedEntry;
using Record = proclist::EntryVector;

constexpr std::uint32_t A = 131071, B = 196606, C = 262141, Z = 655350, Y = 720885;
constexpr std::uint32_t kStop = 4294967295u;

std::string Show(const Record& r) {
  std::string text = "[";
  for (const ProcessedEntry& e : r) {
    if (text.size() > 1) text += ", ";
    text += std::to_string(e.Cid) + ":" + std::to_string(e.ShownCount);
  }
  return text + "]";
}

struct Case {
  const char* What;
  Record Loaded, Now, Current, Want;
};

const Case kCases[] = {
    {"nobody else saved: this run's list is written",
     {{A, 1}},
     {{A, 2}, {B, 1}},
     {{A, 1}},
     {{A, 2}, {B, 1}}},
    {"both runs showed one item: both showings count", {}, {{A, 1}}, {{A, 1}}, {{A, 2}}},
    {"each run added its own item: both kept, the other's first",
     {{A, 1}},
     {{A, 2}, {B, 1}},
     {{A, 2}, {C, 1}},
     {{A, 3}, {C, 1}, {B, 1}}},
    {"entries only on disk are kept in the disk's order",
     {{A, 1}},
     {{A, 1}},
     {{Z, 5}, {A, 1}, {Y, 2}},
     {{Z, 5}, {A, 1}, {Y, 2}}},
    {"an opt-out first entry on disk stays first",
     {{A, 1}},
     {{A, 2}, {B, 1}},
     {{0, 0}, {A, 1}},
     {{0, 0}, {A, 2}, {B, 1}}},
    {"the stop value first on disk stays first", {}, {{A, 1}}, {{kStop, 0}}, {{kStop, 0}, {A, 1}}},
    {"an opt-out this run loaded but the disk dropped is not brought back",
     {{0, 0}, {A, 1}},
     {{0, 0}, {A, 1}},
     {{A, 1}, {B, 1}},
     {{A, 1}, {B, 1}}},
    {"an entry the disk dropped that this run left alone stays dropped",
     {{A, 3}, {B, 1}},
     {{A, 3}, {B, 2}},
     {{B, 1}},
     {{B, 2}}},
    {"an entry the disk dropped that this run showed again counts this showing",
     {{A, 1}},
     {{A, 2}},
     {},
     {{A, 1}}},
    {"a record deleted meanwhile gets only this run's additions",
     {{A, 1}, {B, 1}},
     {{A, 2}, {B, 1}, {C, 1}},
     {},
     {{A, 1}, {C, 1}}},
    {"with duplicates on disk the first holder counts, the others are copied",
     {{A, 1}},
     {{A, 2}},
     {{B, 1}, {A, 1}, {B, 7}, {A, 4}},
     {{B, 1}, {A, 2}, {B, 7}, {A, 4}}},
    {"with duplicates loaded only the first holder's change counts",
     {{A, 1}, {A, 5}},
     {{A, 2}, {A, 5}},
     {{A, 3}, {A, 5}},
     {{A, 4}, {A, 5}}},
    {"counts saturate at the 16-bit range", {{A, 1}}, {{A, 3}}, {{A, 32766}}, {{A, 32767}}},
    {"negative counts on disk are carried with this run's addition",
     {{A, -4}},
     {{A, -3}},
     {{A, -2}},
     {{A, -1}}},
    {"an unchanged run writes the disk's record as it is",
     {{A, 1}, {B, 2}},
     {{A, 1}, {B, 2}},
     {{C, 1}, {A, 9}},
     {{C, 1}, {A, 9}}},
};

TEST(RecordMerge, ThreeVersionsGiveTheRecordToWrite) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    Record got = proclist::MergeRecord(c.Loaded, c.Now, c.Current);
    EXPECT_EQ(Show(got), Show(c.Want));
  }
}

// 64 runs of one user overlap: every one loaded the record before any saved,
// each showed the common item and one item of its own, and they save one after
// the other, each merging into what the previous ones left. Then a second wave
// loads half-way through the first's saves.
TEST(RecordMerge, OverlappingRunsLoseNoShowing) {
  constexpr std::uint32_t kCommon = 65535;
  constexpr int kRuns = 64;
  Record disk;
  const Record atStart = disk;
  for (int i = 0; i < kRuns; ++i) {
    Record now = atStart;
    now.push_back({kCommon, 1});
    now.push_back({static_cast<std::uint32_t>(1000000 + i), 1});
    disk = proclist::MergeRecord(atStart, now, disk);
  }
  ASSERT_EQ(disk.size(), static_cast<size_t>(kRuns + 1)) << Show(disk);
  EXPECT_EQ(disk[0].Cid, kCommon);
  EXPECT_EQ(disk[0].ShownCount, kRuns);
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(disk[i + 1].Cid, static_cast<std::uint32_t>(1000000 + i));
    EXPECT_EQ(disk[i + 1].ShownCount, 1);
  }

  // The second wave: each run loaded the record as the first wave left it and
  // shows the common item and the first wave's item 0 again.
  const Record midway = disk;
  for (int i = 0; i < kRuns; ++i) {
    Record now = midway;
    now[0].ShownCount++;
    now[1].ShownCount++;
    disk = proclist::MergeRecord(midway, now, disk);
  }
  EXPECT_EQ(disk.size(), static_cast<size_t>(kRuns + 1));
  EXPECT_EQ(disk[0].ShownCount, 2 * kRuns);
  EXPECT_EQ(disk[1].ShownCount, 1 + kRuns);
  EXPECT_EQ(disk[2].ShownCount, 1);
}

}  // namespace
