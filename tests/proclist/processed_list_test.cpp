// The processed list and the due decision: storing, the traced capacity, the
// opt-out values, counts against #COUNT, first-match look-ups, and items that
// are due every time.
#include "proclist/processed_list.h"

#include <string>
#include <utility>
#include <vector>

#include "newsfile/crc16.h"
#include "newsfile/news_test_env.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using Entries = std::vector<std::pair<std::uint32_t, short>>;

newsfile::NewsItem Item(short id, std::uint16_t crc, short count = 1) {
  newsfile::NewsItem item;
  item.ID = id;
  item.CRC16 = crc;
  item.Count = count;
  item.Lines = {"text"};
  return item;
}

class ProcessedListTest : public NewsTest {
 protected:
  int AddToProcessedList(std::uint32_t cid, short shownCount) {
    return proclist::AddToProcessedList(Record(), cid, shownCount);
  }
  // The due decision on an item's key and count.
  int CheckProcessedList(const newsfile::NewsItem& item) {
    return proclist::Due(Record(), identity::ItemKey{item.ID, item.CRC16}, item.Count);
  }
  Entries Stored() {
    Entries out;
    for (const proclist::ProcessedEntry& e : proclist::ProcessedEntries(Record()))
      out.emplace_back(e.Cid, e.ShownCount);
    return out;
  }
};

TEST_F(ProcessedListTest, StoresInOrderAndGrowsBy10) {
  std::string trace = Traced(14, [&] {
    for (int i = 0; i < 21; ++i) EXPECT_EQ(AddToProcessedList(100 + i, 1), i);
  });
  // The position is traced before the growth: the 10th and 20th stores grow the list.
  std::string want;
  for (int i = 0; i < 21; ++i) {
    want += "Adding CID " + std::to_string(100 + i) + " , at position " + std::to_string(i) + "\n";
    int grownTo = i == 0 ? 10 : i == 9 ? 20 : i == 19 ? 30 : 0;
    if (grownTo)
      want += "Expanding list of processed IDs to " + std::to_string(grownTo) + " elements\n";
  }
  EXPECT_EQ(trace, want);
  EXPECT_EQ(proclist::ProcessedCapacity(Record()), 30);
  EXPECT_EQ(proclist::ProcessedEntries(Record()).size(), 21u);
  EXPECT_EQ(proclist::ProcessedEntries(Record())[20].Cid, 120u);
  EXPECT_TRUE(proclist::ProcessedListChanged(Record()));
}

TEST_F(ProcessedListTest, ZeroIsAcceptedOnlyAsTheFirstEntry) {
  EXPECT_FALSE(proclist::ProcessedListExists(Record()));
  EXPECT_EQ(AddToProcessedList(0, 3), 0);
  std::string trace = Traced(25, [&] { EXPECT_EQ(AddToProcessedList(0, 7), -1); });
  EXPECT_EQ(trace, "In AddToProcessedList() function\nSkipping add to processed list - cid = 0\n");
  EXPECT_EQ(Stored(), (Entries{{0, 3}}));
}

TEST_F(ProcessedListTest, DecisionsAcrossRuns) {
  const newsfile::NewsItem once = Item(0, 0x514A), thrice = Item(2, 7, 3), always = Item(-3, 9);
  // One "run" after another on the same list: the counts rise to #COUNT.
  std::string trace = Traced(10, [&] { EXPECT_EQ(CheckProcessedList(once), 0); });
  EXPECT_EQ(trace, "Adding news item to empty processed list\nAdding CID 20810 , at position 0\n");
  trace = Traced(10, [&] { EXPECT_EQ(CheckProcessedList(thrice), 1); });
  EXPECT_EQ(trace, "Adding new news item to processed list\nAdding CID 131077 , at position 1\n");
  trace = Traced(10, [&] { EXPECT_EQ(CheckProcessedList(once), -1); });
  EXPECT_EQ(trace,
            "Found CID 20810 in processed list\n"
            "Item has been read enough times already, skipping\n");
  EXPECT_EQ(CheckProcessedList(thrice), 1);
  EXPECT_EQ(CheckProcessedList(thrice), 1);
  EXPECT_EQ(CheckProcessedList(thrice), -1);
  trace = Traced(10, [&] {
    EXPECT_EQ(CheckProcessedList(always), 0);
    EXPECT_EQ(CheckProcessedList(always), 0);
  });
  EXPECT_EQ(trace, "");
  EXPECT_EQ(Stored(), (Entries{{20810, 1}, {131077, 3}}));
}

TEST_F(ProcessedListTest, StoredCountsAgainstTheItemsCount) {
  struct Case {
    short stored, count;
    std::vector<int> answers;  // over consecutive checks
    short after;
  } cases[] = {
      {5, 3, {-1}, 5},            // above #COUNT: skipped, unchanged
      {1, 3, {0, 0, -1}, 3},      // below: shown until it reaches #COUNT
      {-2, 1, {0, 0, 0, -1}, 1},  // a negative count is raised one by one
      {0, 0, {-1}, 0},           {0, -2, {-1}, 0},
  };
  for (const Case& c : cases) {
    ResetNews();
    AddToProcessedList(4242, c.stored);
    newsfile::NewsItem item = Item(0, 4242, c.count);
    for (int want : c.answers)
      EXPECT_EQ(CheckProcessedList(item), want) << c.stored << "/" << c.count;
    EXPECT_EQ(proclist::ProcessedEntries(Record())[0].ShownCount, c.after);
  }
}

TEST_F(ProcessedListTest, CountOfZeroOrLessMeansOneShowing) {
  for (short count : {0, -2}) {
    ResetNews();
    newsfile::NewsItem item = Item(1, 1, count);
    EXPECT_EQ(CheckProcessedList(item), 0);
    EXPECT_EQ(CheckProcessedList(item), -1);
  }
}

TEST_F(ProcessedListTest, OptOutStopsEveryItem) {
  for (std::uint32_t first : {proclist::kOptOutCid, proclist::kStopNewsCid}) {
    ResetNews();
    AddToProcessedList(first, 0);
    AddToProcessedList(20810, 0);
    std::string trace = Traced(10, [&] {
      EXPECT_EQ(CheckProcessedList(Item(0, 0x514A)), -1);
      EXPECT_EQ(CheckProcessedList(Item(-1, 1)), -1);
      EXPECT_EQ(CheckProcessedList(Item(0, 0, 1)), -1);
    });
    EXPECT_EQ(CountOf(trace, "Skipping items because user shouldn't get news\n"), 3u);
    EXPECT_EQ(Stored(), (Entries{{first, 0}, {20810, 0}}));
  }
  // Further down the list the same values are ordinary entries.
  ResetNews();
  AddToProcessedList(20810, 1);
  AddToProcessedList(proclist::kStopNewsCid, 1);
  EXPECT_EQ(CheckProcessedList(Item(1, 1)), 2);
}

TEST_F(ProcessedListTest, CompositeIdZeroIsDueEveryTimeAndNeverRecorded) {
  // ID 0 with #NOCRC (or a CRC of 0) would read as the opt-out value once stored.
  newsfile::NewsItem zero = Item(0, 0);
  EXPECT_EQ(CheckProcessedList(zero), 0);
  EXPECT_FALSE(proclist::ProcessedListExists(Record()));
  AddToProcessedList(5, 1);
  EXPECT_EQ(CheckProcessedList(zero), 0);
  EXPECT_EQ(CheckProcessedList(zero), 0);
  EXPECT_EQ(Stored(), (Entries{{5, 1}}));
  EXPECT_EQ(CheckProcessedList(Item(1, 3)), 1);  // the user is not opted out
}

TEST_F(ProcessedListTest, FirstOfDuplicateEntriesIsFoundAndCounted) {
  AddToProcessedList(7, 1);
  AddToProcessedList(99, 0);
  AddToProcessedList(99, 5);
  AddToProcessedList(99, 0);
  newsfile::NewsItem item = Item(0, 99, 2);
  EXPECT_EQ(CheckProcessedList(item), 1);
  EXPECT_EQ(CheckProcessedList(item), 1);
  EXPECT_EQ(CheckProcessedList(item), -1);
  EXPECT_EQ(Stored(), (Entries{{7, 1}, {99, 2}, {99, 5}, {99, 0}}));
}

TEST_F(ProcessedListTest, LookUpsFindEveryStoredEntry) {
  // Entries made by the due check itself are found again at their own index.
  for (short i = 0; i < 300; ++i) EXPECT_EQ(CheckProcessedList(Item(i, 17, 2)), i);
  for (short i = 299; i >= 0; --i) EXPECT_EQ(CheckProcessedList(Item(i, 17, 2)), i);
  for (short i = 0; i < 300; ++i) EXPECT_EQ(CheckProcessedList(Item(i, 17, 2)), -1);
  ResetNews();
  EXPECT_FALSE(proclist::ProcessedListExists(Record()));
  EXPECT_EQ(CheckProcessedList(Item(5, 17, 2)), 0);  // nothing of the old index survives
}

}  // namespace
