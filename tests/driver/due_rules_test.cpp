// The rules of an item's own directives, applied by the run before the record
// is asked: expiry, recurrence and audience decide whether an item exists for
// this user today; what does not is neither shown nor recorded, and an entry
// the record holds for it stays. The run's title is kept aside and placed in
// front of the due items only when there are some.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/composite_id.h"
#include "newsfile/crc16.h"
#include "newsfile/news_test_env.h"
#include "support/test_accounts.h"
#include "support/user_records.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using Texts = std::vector<std::vector<std::string>>;

std::uint16_t CrcOf(const std::string& bytes) {
  std::uint16_t crc = newsfile::kCrc16Initial;
  newsfile::Crc16Update(bytes.data(), static_cast<std::uint32_t>(bytes.size()), crc);
  return crc;
}

class DueRulesTest : public NewsTest {
 protected:
  // One run on `day` over `news`, with the record loaded from and saved to
  // the user data file; returns the trace at level 20.
  std::string RunOn(base::CalendarDate day, const std::string& news) {
    Today = day;
    ResetNews();
    const std::string record = PathOf("TESTER.nws");
    std::string trace = Traced(20, [&] {
      GetProcessedList(record);
      ReadNewsFile(Write("news.txt", news));
      driver::PlaceTitle(*News);
    });
    if (proclist::ProcessedListExists(Record())) PutProcessedList(record);
    return trace;
  }
  std::vector<std::uint32_t> RecordedCids() {
    std::vector<std::uint32_t> cids;
    for (const auto& entry : proclist::ProcessedEntries(Record())) cids.push_back(entry.Cid);
    return cids;
  }
};

TEST_F(DueRulesTest, ExpiryIsInclusiveAndAnExpiredItemIsNotRecorded) {
  const std::string news =
      "#ID 1\n#EXPIRES 3/5/27\nLast day today\n"
      "#ID 2\n#EXPIRES 2027-03-04\nEnded yesterday\n"
      "#ID 3\nPlain\n";
  // The record already holds the item that ends on the 4th.
  const std::uint32_t ended = identity::CompositeId(2, CrcOf("Ended yesterday"));
  Write("TESTER.nws", testing_support::RecordEntry(ended, 1));
  std::string trace = RunOn({2027, 3, 5}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"Last day today"}, {"Plain"}}));
  EXPECT_NE(trace.find("Skipping news item #2 (CID " + std::to_string(ended) +
                       "), it expired on 2027-03-04\n"),
            std::string::npos)
      << trace;
  // Not looked up: the record's entry keeps its count and its place.
  EXPECT_EQ(CountOf(trace, "Found CID " + std::to_string(ended)), 0u) << trace;
  EXPECT_EQ(RecordedCids(),
            (std::vector<std::uint32_t>{ended, identity::CompositeId(1, CrcOf("Last day today")),
                                        identity::CompositeId(3, CrcOf("Plain"))}));
  // The next day the first one has gone as well, also with /I.
  Settings.IgnoreProcessed = 1;
  trace = RunOn({2027, 3, 6}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"Plain"}}));
  EXPECT_EQ(CountOf(trace, "it expired on"), 2u) << trace;
}

TEST_F(DueRulesTest, RecurringItemIsANewItemEachDay) {
  const std::string news = "#RECUR FRI\n#COUNT 2\nStand-up at ten\n";
  auto cidOn = [](const char* day) {
    return identity::CompositeId(0, CrcOf(std::string("Stand-up at ten") + day));
  };
  // Friday, 5 March 2027: shown twice that day, then no more.
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    RunOn({2027, 3, 5}, news);
    EXPECT_EQ(ItemLines().size(), run <= 2 ? 1u : 0u);
  }
  // Saturday: not a day of the rule; nothing looked up, nothing recorded.
  std::string trace = RunOn({2027, 3, 6}, news);
  EXPECT_TRUE(ItemLines().empty());
  EXPECT_NE(trace.find("Skipping news item #0 (CID " + std::to_string(cidOn("2027-03-06")) +
                       "), it does not recur on 2027-03-06\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(CountOf(trace, "Found CID"), 0u) << trace;
  // The next Friday it is new again.
  RunOn({2027, 3, 12}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"Stand-up at ten"}}));
  ASSERT_EQ(proclist::ProcessedEntries(Record()).size(), 2u);
  EXPECT_EQ(proclist::ProcessedEntries(Record())[0].Cid, cidOn("2027-03-05"));
  EXPECT_EQ(proclist::ProcessedEntries(Record())[0].ShownCount, 2);
  EXPECT_EQ(proclist::ProcessedEntries(Record())[1].Cid, cidOn("2027-03-12"));
  EXPECT_EQ(proclist::ProcessedEntries(Record())[1].ShownCount, 1);
  // An expiry ends the recurrence.
  RunOn({2027, 3, 19}, "#RECUR FRI\n#EXPIRES 3/18/27\nStand-up at ten\n");
  EXPECT_TRUE(ItemLines().empty());
}

TEST_F(DueRulesTest, AudienceByUserIdBeforeItsCut) {
  Settings.UserId = "TESTER";  // cut to the record's name
  Settings.FullUserId = "TESTERLONG";
  const std::string news =
      "#START\n#INCLUDE alice, TESTERLONG\nFor the long name\n"
      "#START\n#INCLUDE TESTER\nFor the cut name\n"
      "#START\n#INCLUDE testerlong\nOther case\n"
      "#START\n#EXCLUDE TESTERLONG\nNot for the long name\n"
      "#START\n#INCLUDE TESTERLONG\n#EXCLUDE bob TESTERLONG\nExclude wins\n"
      "#START\n#EXCLUDE bob\nFor all but bob\n"
      "#START\n#INCLUDE\nA bad list leaves the item for everyone\n";
  std::string trace = RunOn({2027, 3, 5}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"For the long name"},
                                {"For all but bob"},
                                {"A bad list leaves the item for everyone"}}));
  EXPECT_EQ(CountOf(trace, "it is not for user 'TESTERLONG'\n"), 4u) << trace;
  EXPECT_EQ(RecordedCids().size(), 3u);
  EXPECT_NE(ErrorLog().find("Error: #INCLUDE line '#INCLUDE' has invalid format\n"),
            std::string::npos);
}

TEST_F(DueRulesTest, AudienceByGroupsOfARealAccount) {
  if (!testing_support::TestAccounts::Available()) GTEST_SKIP() << "making accounts needs root";
  testing_support::TestAccounts made;
  const std::string staff = made.AddGroup("st");
  const std::string ops = made.AddGroup("op");
  const std::string guests = made.AddGroup("gu");
  const std::string user = made.AddUser("u", staff, {ops});
  Settings.FullUserId = user;
  const std::string news =
      "#START\n#INCLUDE @" + staff + "\nPrimary group\n" + "#START\n#INCLUDE @" + ops +
      "\nSecondary group\n" + "#START\n#INCLUDE @" + guests + "\nOther group\n" +
      "#START\n#INCLUDE @no-such-group\nUnknown group\n" + "#START\n#INCLUDE @" + staff +
      "\n#EXCLUDE @" + ops + "\nExcluded group\n" + "#START\n#EXCLUDE @" + guests +
      "\nNot excluded\n";
  std::string trace = RunOn({2027, 3, 5}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"Primary group"}, {"Secondary group"}, {"Not excluded"}}));
  EXPECT_EQ(CountOf(trace, "it is not for user '" + user + "'\n"), 3u) << trace;
  // An account that does not exist is in no group.
  Settings.FullUserId = "avistor-nobody-here";
  Settings.IgnoreProcessed = 1;
  RunOn({2027, 3, 5}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"Not excluded"}}));
}

TEST_F(DueRulesTest, FirstTitleLeadsWhenOtherNewsIsDue) {
  const std::string news =
      "#ID 9\n#TITLE\n#COUNT 5\nExpired title\n#EXPIRES 1/1/27\n"
      "#START\n#TITLE\n#END\n"  // a title without text is none
      "#START\n#TITLE\n#ACK\n== Today's news ==\n"
      "#START\nFirst\n"
      "#START\n#TITLE\nSecond title\n"
      "#START\nSecond\n";
  std::string trace = RunOn({2027, 3, 5}, news);
  EXPECT_EQ(ItemLines(), (Texts{{"== Today's news =="}, {"First"}, {"Second"}}));
  EXPECT_TRUE(DueItems()[0].Title);
  EXPECT_EQ(DueItems()[0].AckRequired, 0);
  EXPECT_EQ(CountOf(trace, "a further title\n"), 1u) << trace;
  EXPECT_EQ(CountOf(trace, "a title without text\n"), 1u) << trace;
  EXPECT_EQ(CountOf(trace, "it expired on 2027-01-01\n"), 1u) << trace;
  // Titles are never recorded: only the two messages are.
  EXPECT_EQ(RecordedCids().size(), 2u);
  // Once the messages have been shown, nothing else is due, and neither is the title.
  trace = RunOn({2027, 3, 5}, news);
  EXPECT_TRUE(DueItems().empty());
  EXPECT_NE(trace.find("Not showing the title, no other news item is due\n"), std::string::npos)
      << trace;
}

}  // namespace
