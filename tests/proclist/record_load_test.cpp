// The load beside the reading against the load at once: random records of
// every kind of line, large enough for the second thread, decided in several
// orders, must give the same answers, entries, loaded counts, capacity,
// saved bytes and reports; and the load's reports come before a record that
// the reading writes while the load goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "debug/error_log.h"
#include "debug/trace.h"
#include "identity/composite_id.h"
#include "proclist/processed_list.h"
#include "proclist/record_load.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"
#include "support/test_files.h"
#include "support/user_records.h"

namespace {

using proclist::LoadAhead;
using testing_support::RecordEntry;

// What one load and the decisions after it leave.
struct Outcome {
  std::vector<int> Answers;
  std::vector<std::pair<std::uint32_t, short>> Entries;
  std::vector<short> LoadedCounts;
  int Capacity = 0;
  bool Changed = false;
  bool Incomplete = false;
  std::string Saved;
  std::vector<std::string> Log;
  bool WentBeside = false;
};

class RecordLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testing_support::MakeTempDir();
    Path = Dir + "/TESTER.nws";
    debug::DebugLevel = 0;
  }
  void TearDown() override {
    debug::DebugLevel = -1;
    testing_support::RemoveTree(Dir);
  }

  settings::RunSettings Settings(std::vector<std::string>& log) const {
    settings::RunSettings s;
    s.ProgramName = "AVISTOR";
    s.UserId = "TESTER";
    s.ErrorLogFileName = Dir + "/AVISTOR.log";
    s.ErrorDiversion = [&log](const std::string& message) { log.push_back(message); };
    return s;
  }

  // Loads `contents` as the user data file, decides `keys` (with a report
  // from the reading after `reportAfter` of them), and saves.
  // With `quickly`, each decision goes through DueQuickly, the inline in-order
  // hit in front of Due.
  Outcome Run(const std::string& contents, const std::vector<identity::ItemKey>& keys,
              LoadAhead ahead, std::size_t reportAfter = SIZE_MAX, bool quickly = false) {
    testing_support::WriteFile(Path, contents);
    Outcome out;
    settings::RunSettings s = Settings(out.Log);
    {
      proclist::Record record;
      proclist::GetProcessedList(record, Path, s, ahead);
      out.WentBeside = record.Pending != nullptr;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == reportAfter) debug::LogError(s, "Error: a news file's report\n");
        short count = static_cast<short>(2 + i % 2);
        out.Answers.push_back(quickly ? proclist::DueQuickly(record, keys[i], count)
                                      : proclist::Due(record, keys[i], count));
      }
      for (const proclist::ProcessedEntry& e : proclist::ProcessedEntries(record)) {
        out.Entries.emplace_back(e.Cid, e.ShownCount);
      }
      out.LoadedCounts = record.LoadedCounts;
      out.Capacity = proclist::ProcessedCapacity(record);
      out.Changed = proclist::ProcessedListChanged(record);
      out.Incomplete = record.LoadIncomplete;
      proclist::PutProcessedList(record, Path, s);
    }
    out.Saved = testing_support::ReadFile(Path);
    return out;
  }

  // The load beside the reading against the load at once, each also with the
  // decisions through DueQuickly.
  void ExpectSame(const std::string& contents, const std::vector<identity::ItemKey>& keys,
                  std::size_t reportAfter = SIZE_MAX) {
    Outcome once = Run(contents, keys, LoadAhead::AtOnce, reportAfter);
    EXPECT_FALSE(once.WentBeside);
    for (bool quickly : {false, true}) {
      SCOPED_TRACE(quickly ? "decided quickly" : "decided by Due");
      if (quickly) {
        Outcome onceQuickly = Run(contents, keys, LoadAhead::AtOnce, reportAfter, true);
        ExpectEqual(onceQuickly, once);
      }
      Outcome beside = Run(contents, keys, LoadAhead::BesideReading, reportAfter, quickly);
      EXPECT_TRUE(beside.WentBeside);  // the thread did run
      ExpectEqual(beside, once);
    }
  }

  static void ExpectEqual(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.Answers, want.Answers);
    EXPECT_TRUE(got.Entries == want.Entries);
    EXPECT_EQ(got.LoadedCounts, want.LoadedCounts);
    EXPECT_EQ(got.Capacity, want.Capacity);
    EXPECT_EQ(got.Changed, want.Changed);
    EXPECT_EQ(got.Incomplete, want.Incomplete);
    EXPECT_TRUE(got.Saved == want.Saved);
    EXPECT_EQ(got.Log, want.Log);
  }

  std::string Dir, Path;
};

// A key whose composite ID is `cid` (below 2^31, where the ID stays positive).
identity::ItemKey KeyOf(std::uint32_t cid) {
  return {static_cast<short>(cid / 65535u), static_cast<std::uint16_t>(cid % 65535u)};
}

enum class Kind { Clean, Mixed };

// A random record of at least `minBytes`: written lines of distinct
// composite IDs, in the second half with duplicates among them, and there in
// a mixed one also CR LF lines, short forms, invalid lines, NUL lines, zeros,
// IDs that wrap and lines longer than a piece.
std::string RandomRecord(std::mt19937& random, std::size_t minBytes, Kind kind,
                         std::vector<std::uint32_t>& cids, const std::string& first = "") {
  std::string text = first;
  auto below = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  while (text.size() < minBytes) {
    // Duplicates (of any earlier entry) only in the second half, so that
    // in-order decisions go through the thread's head and well beyond it
    // before the first entry that is not its composite ID's first holder.
    bool duplicate = text.size() >= minBytes / 2 && below(8) == 0;
    std::uint32_t cid =
        duplicate ? cids[below(static_cast<std::uint32_t>(cids.size()))] : 1 + below(2000000000u);
    short count = static_cast<short>(below(4));
    cids.push_back(cid);
    // A mixed record's first half is clean, so that the thread takes some
    // of it before the first line it leaves to the main thread.
    std::uint32_t pick = kind == Kind::Clean || text.size() < minBytes / 2 ? 0 : below(200);
    if (pick < 190) {
      text += RecordEntry(cid, count);
    } else if (pick < 193) {
      std::string line = RecordEntry(cid, count);
      text += line.substr(0, line.size() - 1) + "\r\n";
    } else if (pick < 195) {
      text += std::to_string(cid) + " " + std::to_string(count) + "\n";  // a short form
    } else if (pick < 196) {
      text += "not an entry " + std::to_string(below(100)) + "\n";
    } else if (pick < 197) {
      text += std::string(1, '\0') + "hidden\n";
    } else if (pick < 198) {
      text += RecordEntry(0, 1);  // a zero after the first entry is refused
    } else if (pick < 199) {
      text += "99999999999 -5\n";  // wraps as "%lu" does
    } else {
      text += std::string(300, 'x') + RecordEntry(cid, count);  // a piece cut at 255
    }
  }
  return text;
}

// The decision orders: in the record's order, reversed, shuffled, and in
// order with misses and negative IDs among the hits.
std::vector<std::vector<identity::ItemKey>> Orders(std::mt19937& random,
                                                   const std::vector<std::uint32_t>& cids) {
  std::vector<identity::ItemKey> inOrder;
  for (std::uint32_t cid : cids) inOrder.push_back(KeyOf(cid));
  std::vector<identity::ItemKey> reversed(inOrder.rbegin(), inOrder.rend());
  std::vector<identity::ItemKey> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<identity::ItemKey> withMisses;
  for (std::size_t i = 0; i < inOrder.size(); ++i) {
    withMisses.push_back(inOrder[i]);
    if (i % 5000 == 4999) withMisses.push_back(KeyOf(2000000001u + static_cast<std::uint32_t>(i)));
    if (i % 7000 == 6999) withMisses.push_back({-3, 17});
  }
  return {inOrder, reversed, shuffled, withMisses};
}

TEST_F(RecordLoadTest, BesideTheReadingAsAtOnce) {
  std::mt19937 random(1234);
  struct Case {
    const char* name;
    Kind kind;
    std::string first;  // the record's first line
  };
  const Case cases[] = {
      {"clean", Kind::Clean, ""},
      {"mixed", Kind::Mixed, ""},
      {"opted out with 0", Kind::Mixed, RecordEntry(0, 1)},
      {"opted out with -1", Kind::Clean, "4294967295 1\n"},
      {"invalid first line", Kind::Clean, "garbage\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> cids;
    std::string record = RandomRecord(random, (1u << 20) + 5000, c.kind, cids, c.first);
    for (const std::vector<identity::ItemKey>& keys : Orders(random, cids)) {
      ExpectSame(record, keys);
    }
  }
}

// More entries than the room that a load reserves from the file's size:
// the thread stops when its room is full and the rest is read as usual.
TEST_F(RecordLoadTest, RecordLongerThanTheReservedRoom) {
  std::string record;
  std::vector<std::uint32_t> cids;
  for (std::uint32_t i = 0; i < (1u << 20) + 3000; ++i) {
    cids.push_back(i * 2003u + 1);
    record += RecordEntry(cids.back(), 1);
  }
  std::vector<identity::ItemKey> keys;
  for (std::uint32_t cid : cids) keys.push_back(KeyOf(cid));
  ExpectSame(record, keys);
}

// The load's reports (invalid lines, the capped warning) come before a record
// that the reading writes while the load goes on, as they do after a load at
// once; the report comes after some in-order hits and before a miss.
TEST_F(RecordLoadTest, LoadReportsComeBeforeTheReadingsReport) {
  std::mt19937 random(99);
  std::vector<std::uint32_t> cids;
  std::string record = RandomRecord(random, (1u << 20) + 100, Kind::Clean, cids);
  for (int i = 0; i < 25; ++i) record += "bad line " + std::to_string(i) + "\n";
  std::vector<identity::ItemKey> keys;
  for (std::size_t i = 0; i < 2000; ++i) keys.push_back(KeyOf(cids[i]));
  for (std::size_t reportAfter : {std::size_t{0}, std::size_t{1000}}) {
    ExpectSame(record, keys, reportAfter);
    Outcome beside = Run(record, keys, LoadAhead::BesideReading, reportAfter);
    ASSERT_EQ(beside.Log.size(), 22u);
    EXPECT_EQ(beside.Log.back(), "Error: a news file's report\n");
    EXPECT_NE(beside.Log[20].find("5 further invalid lines"), std::string::npos);
  }
}

// Every use of the record but the in-order hit finishes the load: a copy,
// the destructor (its reports appear) and a look-up.
TEST_F(RecordLoadTest, CopyAndDestructorFinishTheLoad) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> cids;
  std::string record = RandomRecord(random, (1u << 20) + 100, Kind::Clean, cids);
  record += "bad line\n";
  testing_support::WriteFile(Path, record);
  std::vector<std::string> log;
  settings::RunSettings s = Settings(log);
  {
    proclist::Record loading;
    proclist::GetProcessedList(loading, Path, s, LoadAhead::BesideReading);
    ASSERT_NE(loading.Pending, nullptr);
    proclist::Record copy = loading;
    EXPECT_EQ(loading.Pending, nullptr);
    EXPECT_EQ(copy.Entries.size(), cids.size());
    EXPECT_EQ(log.size(), 1u);
  }
  {
    proclist::Record dropped;
    proclist::GetProcessedList(dropped, Path, s, LoadAhead::BesideReading);
    ASSERT_NE(dropped.Pending, nullptr);
  }
  EXPECT_EQ(log.size(), 2u);
  proclist::Record looked;
  proclist::GetProcessedList(looked, Path, s, LoadAhead::BesideReading);
  const proclist::ProcessedEntry* found = proclist::FindEntry(looked, cids.back());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Cid, cids.back());
  EXPECT_EQ(looked.Pending, nullptr);
}

// Small records, traced runs and the default load at once never start a thread.
TEST_F(RecordLoadTest, AtOnceBelowTheSizeTracedOrByDefault) {
  std::mt19937 random(3);
  std::vector<std::uint32_t> cids;
  std::string large = RandomRecord(random, (1u << 20) + 100, Kind::Clean, cids);
  std::string small = large.substr(0, (proclist::kLoadBesideMinimumBytes / 18 - 1) * 18);
  std::vector<std::string> log;
  settings::RunSettings s = Settings(log);
  struct Case {
    const std::string* contents;
    short level;
    LoadAhead ahead;
    bool beside;
  };
  const Case cases[] = {{&large, 0, LoadAhead::BesideReading, true},
                        {&small, 0, LoadAhead::BesideReading, false},
                        {&large, 10, LoadAhead::BesideReading, false},
                        {&large, 0, LoadAhead::AtOnce, false}};
  for (const Case& c : cases) {
    testing_support::WriteFile(Path, *c.contents);
    debug::DebugLevel = c.level;
    ::testing::internal::CaptureStderr();
    proclist::Record record;
    proclist::GetProcessedList(record, Path, s, c.ahead);
    bool beside = record.Pending != nullptr;
    proclist::FinishLoading(record);
    ::testing::internal::GetCapturedStderr();
    debug::DebugLevel = 0;
    EXPECT_EQ(beside, c.beside);
    EXPECT_EQ(record.Entries.size(), c.contents->size() / 18);
  }
}

}  // namespace
