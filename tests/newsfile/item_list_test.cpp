// The news item list: the due check first, then only due items with text that
// have not expired are kept, in order, with the traced capacity.
#include "newsfile/item_list.h"

#include <string>

#include "news_test_env.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;

newsfile::NewsItem Item(short id, const std::string& text) {
  newsfile::NewsItem item;
  item.ID = id;
  item.CRC16 = static_cast<unsigned short>(1000 + id);
  if (!text.empty()) item.Lines.push_back(text);
  return item;
}

class ItemListTest : public NewsTest {};

TEST_F(ItemListTest, CapacityGrowsBy5AndOrderIsKept) {
  std::string trace = Traced(14, [&] {
    for (short i = 1; i <= 11; ++i) AddNewsData(Item(i, "item " + std::to_string(i)));
  });
  std::string growth;
  for (const std::string& line : news_testing::SplitLines(trace)) {
    if (line.rfind("Expanding list of news data items", 0) == 0) growth += line + "\n";
  }
  EXPECT_EQ(growth,
            "Expanding list of news data items to 5 elements\n"
            "Expanding list of news data items to 10 elements\n"
            "Expanding list of news data items to 15 elements\n");
  ASSERT_EQ(DueItems().size(), 11u);
  for (short i = 0; i < 11; ++i) EXPECT_EQ(DueItems()[i].ID, i + 1);
  EXPECT_EQ(List().Capacity, 15);
}

// An item without text is dropped after the due check, so it is recorded; an
// expired item is no news at all: dropped before the record is asked.
TEST_F(ItemListTest, ItemsWithoutTextAreRecordedExpiredOnesAreNot) {
  newsfile::NewsItem expired = Item(2, "gone");
  expired.Expires = base::CalendarDate{2027, 3, 4};
  expired.Expired = 1;
  std::string trace = Traced(20, [&] {
    AddNewsData(Item(1, ""));
    AddNewsData(expired);
  });
  EXPECT_TRUE(DueItems().empty());
  EXPECT_NE(trace.find("Skipping news item #1, it expired (0) or has been given already (0)\n"),
            std::string::npos);
  EXPECT_NE(trace.find("Skipping news item #2 (CID " +
                       std::to_string(identity::CompositeId(2, expired.CRC16)) +
                       "), it expired on 2027-03-04\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(CountOf(trace, "Skipping news item #2"), 1u) << trace;
  ASSERT_EQ(proclist::ProcessedEntries(Record()).size(), 1u);
  EXPECT_EQ(proclist::ProcessedEntries(Record())[0].Cid, identity::CompositeId(1, 1001));
}

TEST_F(ItemListTest, ItemsThatAreNotDueAreDropped) {
  AddNewsData(Item(3, "once"));
  std::string trace = Traced(10, [&] { AddNewsData(Item(3, "once")); });
  EXPECT_EQ(DueItems().size(), 1u);
  EXPECT_EQ(CountOf(trace, "has been given already (-1)\n"), 1u);
  // Negative IDs are never recorded and always kept.
  AddNewsData(Item(-3, "always"));
  AddNewsData(Item(-3, "always"));
  EXPECT_EQ(DueItems().size(), 3u);
  EXPECT_EQ(proclist::ProcessedEntries(Record()).size(), 1u);
}

}  // namespace
