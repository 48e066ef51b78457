// The item builder: trimming, blank groups, every directive with its argument
// rules and error-log messages, and the CRC over the kept text.
#include "newsfile/builder.h"

#include <optional>
#include <string>
#include <vector>

#include "news_test_env.h"
#include "newsfile/crc16.h"
#include "newsfile/reader.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using Lines = std::vector<std::string>;

// Feeds one group of lines through the same storing and building calls for each test. The reader
// and the settings come from the base fixture, and a test changes them before it calls Build.
class BuilderTest : public NewsTest {
 protected:
  // Returns the item handed to the callback, or nothing when the builder skips the group and never
  // calls it.
  std::optional<newsfile::NewsItem> Build(const Lines& lines) {
    int count = 0;
    // StoreNewsLine moves count on as it fills the reader's slots. The reader is used again by
    // later builds, so count is what tells the builder how many slots belong to this group.
    for (const std::string& line : lines) newsfile::StoreNewsLine(Reader().Lines, count, line);
    std::optional<newsfile::NewsItem> built;
    newsfile::NewNewsData(Reader(), count, Settings, [&](newsfile::NewsItem& item) {
      // The item is copied so that it can be examined after the builder has returned.
      built = item;
      return false;
    });
    return built;
  }
};

// Numbers must fit 16 bits, and a line that doesn't parse is logged and leaves the default. Text
// after a number is ignored, so "#COUNT 3 times" gives 3. #PROMPT drops exactly one character
// after its name, whatever it is: "#PROMPTHello" gives "ello", and two blanks leave one.
TEST_F(BuilderTest, DirectiveArguments) {
  struct Case {
    Lines group;
    // The defaults are those of an item without directives, so a row names only what its directive
    // changes.
    short id = 0, count = 1, ack = 0;
    // No value means that the directive is absent, while an empty string means that it was given
    // without text. A {} in the rows stands for no value.
    std::optional<std::string> prompt = std::nullopt, response = std::nullopt;
    // The message quotes the line after its trailing white space has been trimmed, as the "#COUNT
    // three   " row shows.
    std::string logged = "";  // the error-log message, if any
  } cases[] = {
      {{"#ID -5", "x"}, -5},
      {{"#ID\t12 apples", "x"}, 12},
      {{"#IDENTIFY", "x"}, 0, 1, 0, {}, {}, "Error: #ID line '#IDENTIFY' has invalid format\n"},
      {{"#ID 32767", "x"}, 32767},
      {{"#ID -32768", "x"}, -32768},
      {{"#ID 32768", "x"}, 0, 1, 0, {}, {}, "Error: #ID line '#ID 32768' has invalid format\n"},
      {{"#ID 99999999999999999999", "x"},
       0,
       1,
       0,
       {},
       {},
       "Error: #ID line '#ID 99999999999999999999' has invalid format\n"},
      {{"#COUNT 3 times", "x"}, 0, 3},
      {{"#COUNT +4", "x"}, 0, 4},
      {{"#COUNT 0", "x"}, 0, 0},
      {{"#COUNT -2", "x"}, 0, -2},
      {{"#COUNT 2", "#COUNT 7", "x"}, 0, 7},  // the later line wins
      {{"#COUNT", "x"}, 0, 1, 0, {}, {}, "Error: #COUNT line '#COUNT' has invalid format\n"},
      {{"#COUNT three   ", "x"},
       0,
       1,
       0,
       {},
       {},
       "Error: #COUNT line '#COUNT three' has invalid format\n"},
      {{"#COUNT -", "x"}, 0, 1, 0, {}, {}, "Error: #COUNT line '#COUNT -' has invalid format\n"},
      {{"#COUNT -32769", "x"},
       0,
       1,
       0,
       {},
       {},
       "Error: #COUNT line '#COUNT -32769' has invalid format\n"},
      {{"#ACK", "x"}, 0, 1, 1},
      {{"#ACK Yes", "x"}, 0, 1, 1},
      {{"#ACK TRUE", "x"}, 0, 1, 1},
      {{"#ACK 0", "x"}, 0, 1, 1},
      {{"#ACK no", "x"}, 0, 1, 0},
      {{"#ACK false", "x"}, 0, 1, 0},
      {{"#ACK NONE", "x"}, 0, 1, 0},
      {{"#ACKNOWLEDGE", "x"}, 0, 1, 0},
      {{"#EXPIRES 12/31/93", "x"}},
      {{"#EXPIRES 1/ 2/ 3", "x"}},
      {{"#EXPIRES 1/ 2/ -3", "x"},  // there is no year before the year 1
       0,
       1,
       0,
       {},
       {},
       "Error: #EXPIRES line '#EXPIRES 1/ 2/ -3' has invalid format\n"},
      {{"#EXPIRES 12-31-99", "x"},
       0,
       1,
       0,
       {},
       {},
       "Error: #EXPIRES line '#EXPIRES 12-31-99' has invalid format\n"},
      {{"#EXPIRES 12 /31/93", "x"},
       0,
       1,
       0,
       {},
       {},
       "Error: #EXPIRES line '#EXPIRES 12 /31/93' has invalid format\n"},
      {{"#PROMPT Isn't this new program great", "x"}, 0, 1, 0, "Isn't this new program great"},
      {{"#PROMPT:Continue?", "x"}, 0, 1, 0, "Continue?"},
      {{"#PROMPT  Two blanks", "x"}, 0, 1, 0, " Two blanks"},
      {{"#PROMPTHello", "x"}, 0, 1, 0, "ello"},
      {{"#PROMPT", "x"}, 0, 1, 0, ""},
      {{"#PROMPT trailing \t ", "x"}, 0, 1, 0, "trailing"},
      {{"#RESPONSE Yes it is,The best,Maybe", "x"}, 0, 1, 0, {}, "Yes it is,The best,Maybe"},
      {{"#RESPONSE", "x"}, 0, 1, 0, {}, ""},
  };
  for (const Case& c : cases) {
    // The log grows from case to case, so its length is noted here and only what this build adds
    // is checked.
    std::string before = ErrorLog();
    std::optional<newsfile::NewsItem> item = Build(c.group);
    std::string what = ::testing::PrintToString(c.group);
    // Stops the test before an empty optional would be dereferenced below.
    ASSERT_TRUE(item) << what;
    EXPECT_EQ(item->ID, c.id) << what;
    EXPECT_EQ(item->Count, c.count) << what;
    EXPECT_EQ(item->AckRequired, c.ack) << what;
    EXPECT_EQ(item->Prompt, c.prompt) << what;
    EXPECT_EQ(item->Response, c.response) << what;
    // Directive lines, the invalid ones included, must not stay in the text.
    EXPECT_EQ(item->Lines, Lines{"x"}) << what;
    std::string added = ErrorLog().substr(before.size());
    if (c.logged.empty()) {
      EXPECT_EQ(added, "") << what;
    } else {
      // A search is enough because a log entry holds more than the message. The user line in front
      // pins the message to its place right after it.
      EXPECT_NE(added.find("User ID = TESTER\n" + c.logged), std::string::npos) << what << added;
    }
  }
}

TEST_F(BuilderTest, BatchModeIgnoresAck) {
  // This setting overrides the directive: the #ACK forms that ask for an acknowledgment elsewhere
  // leave the item at 0 here.
  Settings.AcknowledgeRequired = 0;
  for (const char* line : {"#ACK", "#ACK Yes", "#ACK no"}) {
    auto item = Build({line, "x"});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->AckRequired, 0) << line;
  }
}

// A group without lines and a group of blank lines are both skipped, but with different trace
// messages. For "trailing blank lines" the two blank lines at the end are trimmed with a message
// each, the one after #ID goes without that message, and the one between Hello and World stays.
TEST_F(BuilderTest, GroupShapes) {
  struct Case {
    const char* name;
    Lines group;
    bool built;
    Lines want;
    const char* traced;  // a trace line that must appear
    // The exact number of appearances, so a message repeated too often fails as well.
    size_t times;
  } cases[] = {
      {"no lines", {}, false, {}, "No real data has been read, skipping add\n", 1},
      {"blank group", {"", "   ", "\t\r"}, false, {}, "Warning: Blank news item found\n", 1},
      {"trailing blank lines",
       {"#ID 5", "", "Hello", "", "World", "", "   "},
       true,
       {"Hello", "", "World"},
       "Trimming blank line from end of message\n",
       2},
      {"leading blank lines",
       {"#COUNT 2", "", "  ", "text"},
       true,
       {"text"},
       "In NewNewsData\n",
       1},
      {"trailing white space",
       {"Total:   ", "tab\t\v\f"},
       true,
       {"Total:", "tab"},
       "In NewNewsData\n",
       1},
      {"bytes above 0x7F are not white space",
       {"caf\xE9", "nb\xA0"},
       true,
       {"caf\xE9", "nb\xA0"},
       "In NewNewsData\n",
       1},
      {"unknown directives are text",
       {"#FOO bar", "Hello"},
       true,
       {"#FOO bar", "Hello"},
       "Found command '#', ID = 0\n",
       1},
      {"leading blanks kept", {"  indented"}, true, {"  indented"}, "In NewNewsData\n", 1},
  };
  for (const Case& c : cases) {
    std::optional<newsfile::NewsItem> item;
    // Runs the build at trace level 30 and returns what was traced; the item comes out through the
    // captured variable.
    std::string trace = Traced(30, [&] { item = Build(c.group); });
    // Compared with the expected result first, so that a skipped group is not dereferenced.
    ASSERT_EQ(item.has_value(), c.built) << c.name;
    if (item) {
      EXPECT_EQ(item->Lines, c.want) << c.name;
    }
    EXPECT_EQ(CountOf(trace, c.traced), c.times) << c.name << "\n" << trace;
  }
}

// Directives without text still make an item, unlike a group of blank lines.
TEST_F(BuilderTest, ItemOfDirectivesOnly) {
  auto item = Build({"#COUNT 2"});
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Lines.empty());
  // The CRC starts at 0xFFFF and no byte was fed to it. This differs from #NOCRC, which gives 0.
  EXPECT_EQ(item->CRC16, 0xFFFF);
  EXPECT_EQ(item->Count, 2);
}

// The kept lines are fed one after the other without their line ends, so "a" and "bc" give the
// same CRC as "abc". Directives add nothing, wherever they stand in the group.
TEST_F(BuilderTest, CrcCoversTheKeptTextOnly) {
  struct Case {
    Lines group;
    std::uint16_t crc;
  } cases[] = {
      {{"abc"}, 0x514A},
      {{"a", "bc"}, 0x514A},
      {{"", "abc   ", "", " "}, 0x514A},  // blank lines around and trailing blanks add nothing
      {{"#COUNT 3", "#ACK", "#PROMPT p", "#RESPONSE r", "#EXPIRES 1/2/3", "abc"}, 0x514A},
      {{"ab", "", "c"}, 0x514A},  // inner blank lines stay but add no bytes
      {{"#NOCRC", "abc"}, 0},
      {{"abc", "#NOCRC"}, 0},
      {{"abd"}, 0},  // filled below: one changed character changes it
  };
  std::uint16_t abd = 0xFFFF;
  newsfile::Crc16Update("abd", 3, abd);
  // The last row proves something only if the changed text really has another CRC.
  ASSERT_NE(abd, 0x514A);
  // Index 7 is the "abd" row; it has to be kept in step when rows are added or moved.
  cases[7].crc = abd;
  for (const Case& c : cases) {
    auto item = Build(c.group);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->CRC16, c.crc) << ::testing::PrintToString(c.group);
  }
  auto five = Build({"#ID 5", "abc"});
  // The ID times 65535 plus the CRC: 5 * 65535 = 327675, and 0x514A is 20810, which makes 348485.
  EXPECT_EQ(identity::CompositeId(five->ID, five->CRC16), 348485u);
  auto nocrc = Build({"#ID 5", "#NOCRC", "abc"});
  // With a CRC of 0 only the ID's share is left, so a change of the text would not change the
  // composite ID.
  EXPECT_EQ(identity::CompositeId(nocrc->ID, nocrc->CRC16), 327675u);
}

TEST_F(BuilderTest, AckArgumentIsUpperCasedInTheSlot) {
  Build({"#ACK maybe", "x"});
  // The builder works on the reader's own slot, so a caller that looks at the stored line after
  // the build finds it changed.
  EXPECT_EQ(Reader().Lines.Slots[0], "#ACK MAYBE");
}

// The directives that say when and for whom: their fields, the expiry against
// the run's date, later lines and bad arguments.
TEST_F(BuilderTest, ScheduleAndAudienceDirectives) {
  using base::CalendarDate;
  using Names = std::vector<std::string>;
  // Each row sets the run's date itself, so the results don't depend on the day on which the test
  // runs.
  struct Case {
    Lines group;
    CalendarDate today;
    std::optional<CalendarDate> expires;
    // 1 once the run's date is past the expiry date. An item that expires on 6/30/27 is still
    // current on that day and expired on 7/1. A later valid #EXPIRES line decides afresh, so
    // 1/1/27 followed by 12/31/27 is not expired on 6/1.
    unsigned char expired;
    // Tells only whether a rule is held. After a good #RECUR line, a bad one is logged and the
    // earlier rule stays.
    bool recurs;
    Names included, excluded;  // users, then @groups
    std::string logged;
  } cases[] = {
      {{"#EXPIRES 6/30/27", "x"}, {2027, 6, 30}, CalendarDate{2027, 6, 30}, 0, false, {}, {}, ""},
      {{"#EXPIRES 6/30/27", "x"}, {2027, 7, 1}, CalendarDate{2027, 6, 30}, 1, false, {}, {}, ""},
      {{"#EXPIRES 2027-06-30", "x"},
       {2026, 12, 31},
       CalendarDate{2027, 6, 30},
       0,
       false,
       {},
       {},
       ""},
      {{"#EXPIRES 12/31/93", "x"}, {2027, 1, 1}, CalendarDate{1993, 12, 31}, 1, false, {}, {}, ""},
      {{"#expires 1/1/27", "#EXPIRES 12/31/27", "x"},
       {2027, 6, 1},
       CalendarDate{2027, 12, 31},
       0,
       false,
       {},
       {},
       ""},
      {{"#EXPIRES 1/1/27", "#EXPIRES 2/30/27", "x"},  // a bad line changes nothing
       {2027, 6, 1},
       CalendarDate{2027, 1, 1},
       1,
       false,
       {},
       {},
       "Error: #EXPIRES line '#EXPIRES 2/30/27' has invalid format\n"},
      {{"#EXPIRES 13/1/27", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {},
       {},
       "Error: #EXPIRES line '#EXPIRES 13/1/27' has invalid format\n"},
      {{"#RECUR LAST FRI", "x"}, {2027, 6, 1}, std::nullopt, 0, true, {}, {}, ""},
      {{"#RECUR MON", "#RECUR 5TH MON   ", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       true,
       {},
       {},
       "Error: #RECUR line '#RECUR 5TH MON' has invalid format\n"},
      {{"#RECUR FRIDAY", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {},
       {},
       "Error: #RECUR line '#RECUR FRIDAY' has invalid format\n"},
      {{"#INCLUDE alice, @staff", "#EXCLUDE @guests", "#Include bob", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {"alice", "bob", "@staff"},
       {"@guests"},
       ""},
      {{"#INCLUDE alice", "#INCLUDE", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {"alice"},
       {},
       "Error: #INCLUDE line '#INCLUDE' has invalid format\n"},
      {{"#EXCLUDE , ,  ", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {},
       {},
       "Error: #EXCLUDE line '#EXCLUDE , ,' has invalid format\n"},
      {{"#EXCLUDE bob, @", "x"},
       {2027, 6, 1},
       std::nullopt,
       0,
       false,
       {},
       {},
       "Error: #EXCLUDE line '#EXCLUDE bob, @' has invalid format\n"},
  };
  // Joins both lists into one that can be compared, with the @ put back to tell groups from users.
  // Users come first, so bob stands before @staff although his line was read later.
  auto names = [](const newsfile::NameList& list) {
    Names all = list.Users;
    for (const std::string& group : list.Groups) all.push_back("@" + group);
    return all;
  };
  for (const Case& c : cases) {
    std::string what = ::testing::PrintToString(c.group);
    std::string before = ErrorLog();
    // Must be set before the build, because the builder decides there whether the item has
    // expired.
    Reader().Today = c.today;
    auto item = Build(c.group);
    ASSERT_TRUE(item) << what;
    EXPECT_EQ(item->Expires, c.expires) << what;
    EXPECT_EQ(item->Expired, c.expired) << what;
    EXPECT_EQ(item->Recur.has_value(), c.recurs) << what;
    EXPECT_EQ(names(item->For.Included), c.included) << what;
    EXPECT_EQ(names(item->For.Excluded), c.excluded) << what;
    EXPECT_EQ(item->Lines, Lines{"x"}) << what;
    EXPECT_FALSE(item->Title) << what;
    std::string added = ErrorLog().substr(before.size());
    if (c.logged.empty()) {
      EXPECT_EQ(added, "") << what;
    } else {
      EXPECT_NE(added.find("User ID = TESTER\n" + c.logged), std::string::npos) << what << added;
      // A bad line is logged once, and the good lines beside it add no error.
      EXPECT_EQ(CountOf(added, "Error:"), 1u) << what << added;
    }
  }
  // The fields start afresh for the next item of the reader.
  Reader().Today = {2027, 6, 1};
  auto plain = Build({"plain"});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Expires || plain->Recur || plain->Title || plain->Expired);
  // With both lists empty the item is meant for everyone.
  EXPECT_TRUE(plain->For.Everyone());
}

// A recurring item's CRC covers the run's date after its text, so that every
// day gives it a new composite ID; with #NOCRC the date alone.
TEST_F(BuilderTest, RecurringItemsCrcCoversTheDate) {
  // Works out the expected value with the same CRC routine and the same start value as the
  // builder, so the rows can show the bytes that count: the text, then the date as year-month-day.
  auto crcOf = [](const std::string& bytes) {
    std::uint16_t crc = 0xFFFF;
    newsfile::Crc16Update(bytes.data(), static_cast<std::uint32_t>(bytes.size()), crc);
    return crc;
  };
  // #NOCRC leaves out the text but not the date, whichever of the two directives comes first.
  // Expiry, audience and title lines leave the CRC of "abc" at 0x514A, and so does a #RECUR line
  // that is refused.
  struct Case {
    Lines group;
    base::CalendarDate today;
    std::uint16_t crc;
  } cases[] = {
      {{"#RECUR FRI", "abc"}, {2027, 3, 5}, crcOf("abc2027-03-05")},
      {{"#RECUR FRI", "a", "", "bc"}, {2027, 3, 5}, crcOf("abc2027-03-05")},
      {{"#RECUR FRI", "abc"}, {2027, 3, 12}, crcOf("abc2027-03-12")},
      {{"#RECUR THU", "abc"}, {2027, 3, 5}, crcOf("abc2027-03-05")},  // not today: no matter
      {{"abc", "#RECUR DAY 5"}, {2027, 3, 5}, crcOf("abc2027-03-05")},
      {{"#NOCRC", "#RECUR FRI", "abc"}, {2027, 3, 5}, crcOf("2027-03-05")},
      {{"#RECUR FRI", "#NOCRC", "abc"}, {2027, 3, 5}, crcOf("2027-03-05")},
      {{"#RECUR FRI"}, {2027, 3, 5}, crcOf("2027-03-05")},  // no text
      {{"#RECUR FRIDAY", "abc"}, {2027, 3, 5}, 0x514A},     // a bad rule: no recurrence
      {{"#EXPIRES 3/31/27", "#INCLUDE a", "#EXCLUDE b", "#TITLE", "abc"}, {2027, 3, 5}, 0x514A},
  };
  for (const Case& c : cases) {
    // The date goes into the CRC during the build, so it has to be in place first. The same text
    // gives different values on 2027-03-05 and 2027-03-12.
    Reader().Today = c.today;
    auto item = Build(c.group);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->CRC16, c.crc) << ::testing::PrintToString(c.group);
  }
  Reader().Today = {2027, 3, 5};
  auto five = Build({"#ID 5", "#RECUR FRI", "abc"});
  // The date reaches the composite ID through the CRC alone; the ID's share stays 5 * 65535.
  EXPECT_EQ(identity::CompositeId(five->ID, five->CRC16), 5u * 65535u + crcOf("abc2027-03-05"));
}

// A title keeps its text and drops what would record, count or acknowledge it,
// tracing each dropped line at level 20.
TEST_F(BuilderTest, TitleIgnoresCountAckPromptAndResponse) {
  // Declared outside the lambda because Traced returns only the trace text.
  std::optional<newsfile::NewsItem> item;
  std::string trace = Traced(20, [&] {
    // #COUNT stands before #TITLE here and is dropped all the same, so the result must not depend
    // on the order of the lines.
    item = Build({"#ID 3", "#COUNT 4", "#TITLE", "#ACK", "#PROMPT p", "#RESPONSE r", "Today"});
  });
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Title);
  // The ID is the one number that a title keeps.
  EXPECT_EQ(item->ID, 3);
  // The default count, not the 4 that was given.
  EXPECT_EQ(item->Count, 1);
  EXPECT_EQ(item->AckRequired, 0);
  EXPECT_FALSE(item->Prompt);
  EXPECT_FALSE(item->Response);
  EXPECT_EQ(item->Lines, Lines{"Today"});
  // One search for all four lines together also checks that they follow each other directly and in
  // this order.
  EXPECT_NE(trace.find("Ignoring the #COUNT line of a title\n"
                       "Ignoring the #ACK line of a title\n"
                       "Ignoring the #PROMPT line of a title\n"
                       "Ignoring the #RESPONSE line of a title\n"),
            std::string::npos)
      << trace;

  // The directive is known in lower case too, and text after it is accepted. With no line to drop,
  // nothing is traced even at level 20.
  trace = Traced(20, [&] { item = Build({"#title of the day", "Today"}); });
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Title);
  EXPECT_EQ(CountOf(trace, "Ignoring"), 0u) << trace;
  // Below level 20 the dropped lines are not traced.
  trace = Traced(19, [&] { item = Build({"#TITLE", "#COUNT 2", "Today"}); });
  EXPECT_EQ(CountOf(trace, "Ignoring"), 0u) << trace;
  // The line is dropped whether or not it is traced, so the count stays 1 at level 19 too.
  EXPECT_EQ(item->Count, 1);
}

}  // namespace
