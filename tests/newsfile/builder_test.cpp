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

class BuilderTest : public NewsTest {
 protected:
  std::optional<newsfile::NewsItem> Build(const Lines& lines) {
    int count = 0;
    for (const std::string& line : lines) newsfile::StoreNewsLine(Reader().Lines, count, line);
    std::optional<newsfile::NewsItem> built;
    newsfile::NewNewsData(Reader(), count, Settings, [&](newsfile::NewsItem& item) {
      built = item;
      return false;
    });
    return built;
  }
};

TEST_F(BuilderTest, DirectiveArguments) {
  struct Case {
    Lines group;
    short id = 0, count = 1, ack = 0;
    std::optional<std::string> prompt = std::nullopt, response = std::nullopt;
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
      {{"#EXPIRES 1/ 2/ -3", "x"}},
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
    std::string before = ErrorLog();
    std::optional<newsfile::NewsItem> item = Build(c.group);
    std::string what = ::testing::PrintToString(c.group);
    ASSERT_TRUE(item) << what;
    EXPECT_EQ(item->ID, c.id) << what;
    EXPECT_EQ(item->Count, c.count) << what;
    EXPECT_EQ(item->AckRequired, c.ack) << what;
    EXPECT_EQ(item->Prompt, c.prompt) << what;
    EXPECT_EQ(item->Response, c.response) << what;
    EXPECT_EQ(item->Lines, Lines{"x"}) << what;
    std::string added = ErrorLog().substr(before.size());
    if (c.logged.empty()) {
      EXPECT_EQ(added, "") << what;
    } else {
      EXPECT_NE(added.find("User ID = TESTER\n" + c.logged), std::string::npos) << what << added;
    }
  }
}

TEST_F(BuilderTest, BatchModeIgnoresAck) {
  Settings.AcknowledgeRequired = 0;
  for (const char* line : {"#ACK", "#ACK Yes", "#ACK no"}) {
    auto item = Build({line, "x"});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->AckRequired, 0) << line;
  }
}

TEST_F(BuilderTest, GroupShapes) {
  struct Case {
    const char* name;
    Lines group;
    bool built;
    Lines want;
    const char* traced;  // a trace line that must appear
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
    std::string trace = Traced(30, [&] { item = Build(c.group); });
    ASSERT_EQ(item.has_value(), c.built) << c.name;
    if (item) {
      EXPECT_EQ(item->Lines, c.want) << c.name;
    }
    EXPECT_EQ(CountOf(trace, c.traced), c.times) << c.name << "\n" << trace;
  }
}

TEST_F(BuilderTest, ItemOfDirectivesOnly) {
  auto item = Build({"#COUNT 2"});
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Lines.empty());
  EXPECT_EQ(item->CRC16, 0xFFFF);
  EXPECT_EQ(item->Count, 2);
}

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
  ASSERT_NE(abd, 0x514A);
  cases[7].crc = abd;
  for (const Case& c : cases) {
    auto item = Build(c.group);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->CRC16, c.crc) << ::testing::PrintToString(c.group);
  }
  auto five = Build({"#ID 5", "abc"});
  EXPECT_EQ(identity::CompositeId(five->ID, five->CRC16), 348485u);
  auto nocrc = Build({"#ID 5", "#NOCRC", "abc"});
  EXPECT_EQ(identity::CompositeId(nocrc->ID, nocrc->CRC16), 327675u);
}

TEST_F(BuilderTest, AckArgumentIsUpperCasedInTheSlot) {
  Build({"#ACK maybe", "x"});
  EXPECT_EQ(Reader().Lines.Slots[0], "#ACK MAYBE");
}

}  // namespace
