// The acknowledgement dialogue: the response table, the matching rules and the
// screen rows of a wrong response.
#include "present/acknowledgement.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "support/scripted_console.h"

namespace {

using Table = std::vector<std::string>;

TEST(BuildResponseTable, SplitsAtCommasAndSorts) {
  struct Case {
    std::string responses;
    std::string universal;
    Table want;
  };
  const std::vector<Case> cases = {
      {"Yes,Y,Sure", "KELPO", {"KELPO", "SURE", "Y", "YES"}},
      {"A,,B", "KELPO", {"", "A", "B", "KELPO"}},
      {",A", "KELPO", {"", "A", "KELPO"}},
      {"A,", "KELPO", {"A", "KELPO"}},
      {"", "KELPO", {"KELPO"}},
      {",", "KELPO", {"", "KELPO"}},
      {"Yes it is, no ", "kelpo", {" NO ", "KELPO", "YES IT IS"}},
      {"Yes", "", {"YES"}},
      {"", "", {}},
      // Only a to z change case; bytes above 127 sort after every ASCII one.
      {"caf\xe9,CAF\xc9,cafe", "", {"CAFE", "CAF\xc9", "CAF\xe9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses);
    EXPECT_EQ(present::BuildResponseTable(c.responses, c.universal), c.want);
  }
}

struct Acknowledgement : ::testing::Test {
  testing_support::ScopedConsole Scoped;
  testing_support::ScriptedConsole& Con = Scoped.Console;
  const std::string BlankRow = "\r" + std::string(79, ' ') + "\r";
  settings::RunSettings Settings;
  void SetUp() override {
    Settings.MachineMode = 1;
    Settings.BlankLine.assign(79, ' ');
  }
  // Runs one dialogue on `responses` with `attempt` typed first and "yes" after a
  // refusal (the list must accept "yes" then); returns whether `attempt` was taken.
  bool Accepts(const std::string& responses, const std::string& attempt) {
    Con.Keys.clear();
    Con.Output.clear();
    Con.Type(attempt + "\r" + " " + "yes\r");
    present::GetAcknowledgement("P? ", responses, Settings);
    bool refused = Con.Output.find("Incorrect response") != std::string::npos;
    EXPECT_EQ(Con.Keys.size(), refused ? 0u : 5u) << attempt;
    return !refused;
  }
};

TEST_F(Acknowledgement, MatchingRules) {
  struct Case {
    std::string responses;
    std::string attempt;
    bool want;
  };
  const std::vector<Case> cases = {
      {"Yes,Y,Sure", "yes", true},
      {"Yes,Y,Sure", "YES", true},
      {"Yes,Y,Sure", "y", true},
      {"Yes,Y,Sure", "sUrE", true},
      {"Yes,Y,Sure", "kelpo", true},
      {"Yes,Y,Sure", "KeLpO", true},
      {"Yes,Y,Sure", "ye", false},
      {"Yes,Y,Sure", " yes", false},
      {"Yes,Y,Sure", "yes ", false},
      {"Yes,Y,Sure", "yes sir", false},
      {"Yes,Y,Sure", "", false},
      {"Yes,Y,Sure", "kelp", false},
      {"Yes it is,yes", "yes IT is", true},
      {"Yes it is,yes", "yes  it is", false},
      {"A,,B,yes", "", true},
      {",yes", "", true},
      {"", "kelpo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses + " / " + c.attempt);
    EXPECT_EQ(Accepts(c.responses, c.attempt), c.want);
  }
}

// In a UTF-8 locale a response with a letter outside a to z can be typed in
// either case and is shown upper-cased the same way.
TEST_F(Acknowledgement, NonAsciiLettersInAUtf8Locale) {
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_TRUE(Accepts("J\xc3\xa4,yes", "J\xc3\xa4"));
  EXPECT_NE(Con.Output.find("The correct response(s) are: 'J\xc3\x84,YES'\n"), std::string::npos);
  EXPECT_TRUE(Accepts("J\xc3\xa4,yes", "j\xc3\x84"));
  EXPECT_FALSE(Accepts("J\xc3\xa4,yes", "ja"));
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST_F(Acknowledgement, UniversalResponseFromTheSetting) {
  Settings.UniversalResponse = "Magic";
  EXPECT_TRUE(Accepts("Yes", "mAGIC"));
  EXPECT_FALSE(Accepts("Yes", "kelpo"));
  Settings.UniversalResponse = "";
  EXPECT_FALSE(Accepts("Yes", "magic"));
  EXPECT_FALSE(Accepts("Yes", ""));
}

TEST_F(Acknowledgement, WrongResponseRowAndItsKey) {
  // The key after the refusal is consumed: were it kept, the next response
  // would start with that key, and an arrow key's scan code would type an H.
  Con.Type("no\rnn\r");
  Con.Keys.insert(Con.Keys.end(), {224, 72});
  Con.Type("yes\r");
  present::GetAcknowledgement("Do you acknowledge this? ", "Yes,Y,Sure", Settings);
  const std::string prompt = "Do you acknowledge this? ";
  EXPECT_EQ(Con.Output, "The correct response(s) are: 'YES,Y,SURE'\n" + BlankRow + prompt + "no" +
                            BlankRow + "Incorrect response - Press any key to try again!" +
                            BlankRow + prompt + "n" + BlankRow +
                            "Incorrect response - Press any key to try again!" + BlankRow + prompt +
                            "yes");
  EXPECT_TRUE(Con.Keys.empty());
  EXPECT_EQ(Con.Beeps, 0);
}

TEST_F(Acknowledgement, ShownListIsUpperCasedWithItsCommas) {
  Con.Type("\r");
  present::GetAcknowledgement("> ", "a,,b", Settings);
  EXPECT_EQ(Con.Output, "The correct response(s) are: 'A,,B'\n" + BlankRow + "> ");
  Con.Output.clear();
  Con.Type("kelpo\r");
  present::GetAcknowledgement("> ", "", Settings);
  EXPECT_EQ(Con.Output, "The correct response(s) are: ''\n" + BlankRow + "> kelpo");
}

TEST_F(Acknowledgement, ResponseOfTheFullLength) {
  // 255 characters end the input without Enter; had the dialogue waited for
  // one, the end of input would have ended the run.
  Con.Type(std::string(255, 'r'));
  present::GetAcknowledgement("> ", std::string(255, 'R'), Settings);
  EXPECT_EQ(Con.Output.find("Incorrect"), std::string::npos);
  EXPECT_TRUE(Con.Keys.empty());
}

}  // namespace
