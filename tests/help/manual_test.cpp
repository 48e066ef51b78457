// End-to-end checks of the users manual: shown on the screen with a pause
// between its twenty pages, saved to <program>.MAN without pauses or screen
// control, an old file replaced, and the screen used when the file can't be made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "expected_texts.h"

using namespace help_testing;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RemoveTree;
using testing_support::WriteFile;

namespace {

const char kExamplePage[] =
    "\n"
    "An example of a AVISTOR data file is:\n"
    "-------------------------------------------------------\n"
    "#START\n"
    "#COUNT 2\n"
    "#PROMPT Isn't this new program great\n"
    "#RESPONSE Yes it is,The best,Nothing like it,Yes,No,Maybe\n"
    "#ACK Yes\n"
    "The message that you are seeing is being presented by the AVISTOR\n"
    "program.  It will only appear one more time before being marked as\n"
    "read by the system, whereupon you will never see it again.  This\n"
    "message will remain on your screen forever unless type one of the\n"
    "responses shown at the bottom of the screen.  Have a nice day.\n"
    "#END\n"
    "--------------------------------------------------------\n";

// How each of the twenty pages opens.
const char* const kPageOpenings[20] = {
    "                      AVISTOR Users Manual\n\nOVERVIEW:\n\n",
    "\nNotes:  1) ",
    "\nFILE COMMANDS:\n\n",
    "\n##        -    ",
    "#START    -    ",
    "#PROMPT   -    ",
    "\nAn example of a AVISTOR data file is:\n",
    "\nUSER DATA DIRECTORY:\n\n",
    "\nERROR LOG DIRECTORY:\n\n",
    "\nCOMMAND LINE OPTIONS:\n\n",
    "/B : ",
    "/D : ",
    "/E : ",
    "/I : ",
    "/L : ",
    "/P : ",
    "/R : ",
    "/S : ",
    "/U : ",
    "\nPOSSIBLE ENHANCEMENTS:\n\n",
};

// The manual shown on the screen after the general help, answered with `key`.
std::vector<std::string> ShownPages(std::vector<std::string> args, const std::string& key,
                                    const std::string& echo, const std::string& argv0 = "") {
  testing_support::RunOptions o;
  o.Args = std::move(args);
  o.Args.push_back("/??");
  o.Input = "x" + key;
  o.Argv0 = argv0;
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  return ScreenPages(AfterOffer(r.Out, echo));
}

std::string Joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const auto& p : pages) all += p;
  return all;
}

TEST(ManualOnScreen, AnyKeyButSShowsTwentyPagesWithNineteenBreaks) {
  const struct {
    const char* Key;
    const char* Echo;
  } cases[] = {{"q", "q"}, {"\r", "\r"}, {"\n", "\n"}, {" ", " "}, {"", ""}, {"x", "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key code " << (c.Key[0] ? int(c.Key[0]) : -1));
    std::vector<std::string> pages = ShownPages({}, c.Key, c.Echo);
    ASSERT_EQ(pages.size(), 20u);
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(testing::Message() << "page " << i + 1);
      EXPECT_EQ(pages[i].rfind(kPageOpenings[i], 0), 0u) << pages[i];
      EXPECT_EQ(pages[i].find("Press any key!"), std::string::npos);
    }
    // The manual ends after page 20 without a pause, with an empty line.
    EXPECT_EQ(pages[19].substr(pages[19].size() - 2), "\n\n");
  }
}

TEST(ManualOnScreen, PagesCarryTheExampleTheUsageAndTheOptionTexts) {
  std::vector<std::string> pages = ShownPages({"/I", "/EMYVAR", "/S20"}, "q", "q");
  ASSERT_EQ(pages.size(), 20u);
  EXPECT_EQ(pages[6], kExamplePage);
  // The last page: the directives that once were possible enhancements, each
  // with its syntax and an example.
  EXPECT_EQ(pages[19], HelpText("manual-page-20.txt", ""));
  const std::string usage = "\n" + UsageText();
  EXPECT_EQ(pages[9].substr(pages[9].size() - usage.size()), usage);
  // The option pages are the option help, Default lines included, as the
  // options before the help option left them.
  const std::string letters = "BDEILPRSU";
  for (size_t i = 0; i < letters.size(); ++i) {
    SCOPED_TRACE(letters[i]);
    auto r = RunArgs({"/I", "/EMYVAR", "/S20", std::string("/?") + letters[i]});
    EXPECT_EQ(ClearSequence() + pages[10 + i], r.Out);
  }
  EXPECT_NE(pages[13].find("     Default: 'True'\n"), std::string::npos);
  EXPECT_NE(pages[12].find("     Default: 'MYVAR'\n"), std::string::npos);
  EXPECT_NE(pages[17].find("     Default: 20\n"), std::string::npos);
}

// What an administrator reads on an 80 by 25 screen: lines that fit, pages
// that leave room for the pause prompt, and directive entries in their columns.
TEST(ManualOnScreen, FitsTheScreenAndKeepsTheDirectiveColumns) {
  std::vector<std::string> pages = ShownPages({}, "q", "q");
  ASSERT_EQ(pages.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(testing::Message() << "page " << i + 1);
    std::vector<std::string> lines = Split(pages[i], "\n");
    ASSERT_EQ(lines.back(), "");  // every page ends with a line end
    lines.pop_back();
    // The page, the empty line and "Press any key!" leave the cursor on row
    // 25; the last page has no pause and leaves the last row to the shell.
    EXPECT_LE(lines.size(), i < 19 ? 22u : 24u);
    for (const auto& line : lines) EXPECT_LE(line.size(), 79u) << line;
  }
  for (int i : {3, 4, 5, 19}) {
    SCOPED_TRACE(testing::Message() << "page " << i + 1);
    bool inEntry = false;
    int entries = 0;
    for (const auto& line : Split(pages[i], "\n")) {
      if (line.rfind("#", 0) == 0) {
        // The name, blanks up to column 10, the dash and four blanks.
        size_t nameEnd = line.find(' ');
        EXPECT_LE(nameEnd, 10u) << line;
        EXPECT_EQ(line.find_first_not_of(' ', nameEnd), 10u) << line;
        EXPECT_EQ(line.compare(10, 5, "-    "), 0) << line;
        EXPECT_GT(line.size(), 15u) << line;
        if (line.size() > 15) {
          EXPECT_NE(line[15], ' ') << line;
        }
        inEntry = true;
        ++entries;
      } else if (line.empty()) {
        inEntry = false;
      } else if (inEntry) {
        EXPECT_EQ(line.rfind(std::string(15, ' '), 0), 0u) << line;
        EXPECT_NE(line[15], ' ') << line;
      } else if (i != 19) {
        ADD_FAILURE() << "line outside a directive entry: " << line;
      }
    }
    EXPECT_EQ(entries, i == 3 ? 4 : i == 4 ? 3 : i == 5 ? 2 : 5);
  }
}

TEST(ManualFile, SOrSSavesTheManualWithoutPausesOrScreenControl) {
  const std::string shown = Joined(ShownPages({}, "q", "q"));
  ASSERT_FALSE(shown.empty());
  for (const char* key : {"S", "s"}) {
    SCOPED_TRACE(key);
    std::string dir = MakeTempDir();
    auto r = RunArgs({"/??"}, std::string("x") + key, dir);
    EXPECT_EQ(r.ExitCode, 0);
    // Nothing more appears on the screen once the answer is echoed.
    const std::string tail = OfferText() + key + "\n";
    ASSERT_GE(r.Out.size(), tail.size());
    EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
    ASSERT_TRUE(FileExists(dir + "/AVISTOR.MAN"));
    std::string saved = ReadFile(dir + "/AVISTOR.MAN");
    EXPECT_EQ(saved.find("Press any key!"), std::string::npos);
    EXPECT_EQ(saved.find('\x1b'), std::string::npos);
    // The same twenty pages as on the screen, one after the other.
    EXPECT_EQ(saved, shown);
    RemoveTree(dir);
  }
}

TEST(ManualFile, ReplacesAnOldFileAndFollowsTheProgramName) {
  const std::string shown = Joined(ShownPages({}, "q", "q", "/opt/bin/news"));
  ASSERT_FALSE(shown.empty());
  std::string dir = MakeTempDir();
  WriteFile(dir + "/NEWS.MAN", std::string(200000, 'O'));
  testing_support::RunOptions o;
  o.Argv0 = "/opt/bin/news";
  o.Args = {"/??"};
  o.Input = "xs";
  o.WorkDir = dir;
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find(OfferText("NEWS") + "s\n"), std::string::npos) << r.Out;
  std::string saved = ReadFile(dir + "/NEWS.MAN");
  EXPECT_EQ(saved.find('O' + std::string(10, 'O')), std::string::npos);
  // The manual's own texts stay; the usage and log names follow the program.
  EXPECT_EQ(saved.rfind("                      AVISTOR Users Manual\n", 0), 0u);
  EXPECT_NE(saved.find(UsageText("NEWS")), std::string::npos);
  EXPECT_NE(saved.find("'NEWS.log'.\n"), std::string::npos);
  EXPECT_EQ(saved, shown);
  EXPECT_FALSE(FileExists(dir + "/AVISTOR.MAN"));
  RemoveTree(dir);
}

TEST(ManualFile, UnwritableDirectoryShowsTheErrorThenTheManualOnScreen) {
  const std::string shown = Joined(ShownPages({}, "q", "q"));
  std::string dir = MakeTempDir();
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  testing_support::RunOptions o;
  o.Args = {"/??"};
  o.Input = "xs";
  o.WorkDir = dir;
  o.AsNobody = true;
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  std::string after = AfterOffer(r.Out, "s");
  const std::string error = "Error opening file 'AVISTOR.MAN' to write out the manual\n";
  ASSERT_EQ(after.rfind(error, 0), 0u) << after;
  std::vector<std::string> pages = ScreenPages(after.substr(error.size()));
  EXPECT_EQ(pages.size(), 20u);
  EXPECT_EQ(Joined(pages), shown);
  EXPECT_FALSE(FileExists(dir + "/AVISTOR.MAN"));
  ::chmod(dir.c_str(), 0755);
  RemoveTree(dir);
}

}  // namespace
