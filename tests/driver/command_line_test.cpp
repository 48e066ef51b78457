// The argument scan, the /S conversion and the program name, driven directly.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "support/scripted_console.h"

namespace {

using driver::ArgumentKind;
// Feeds single arguments to driver::ScanArgument and checks the kind it returns and what it
// stored. Results build up in two places, Settings for the run's options and Startup for the
// directories and news file names, and successive calls in a test share both. Tests rely on that
// for repeated options and for the effect of "--", so the order of calls matters. Two plain tests
// cover the number conversion and the program name without the fixture.
class ScanArgumentTest : public ::testing::Test {
 protected:
  settings::RunSettings Settings;
  driver::StartupValues Startup;
  driver::ArgumentResult ScanArgument(const char* arg) {
    return driver::ScanArgument(arg, Settings, Startup);
  }
  // ValueLengthLimits also calls this between its cases, so it must reset everything that a scan
  // can change.
  void SetUp() override {
    Settings = settings::RunSettings{};
    Startup = driver::StartupValues{};
    // Warnings go to a log so that they are recorded without a key wait.
    Settings.ErrorLogFileName = "/dev/null";
  }
  testing_support::ScopedConsole console_;
};

// The letter works in either case behind every prefix; the user ID keeps the
// case it was typed in, since on Linux it names the user's own file.
TEST_F(ScanArgumentTest, OptionsWorkInEitherCaseBehindEveryPrefix) {
  struct Case {
    const char* Arg;
    const char* Want;
  };
  for (Case c :
       {Case{"/ujoe", "joe"}, Case{"-ujoe", "joe"}, Case{"@UJoe", "Joe"}, Case{"$uJOE", "JOE"}}) {
    // Cleared so that the ID left by the previous case can't satisfy the check for this one.
    Settings.UserId.clear();
    EXPECT_EQ(ScanArgument(c.Arg).Kind, ArgumentKind::kOption) << c.Arg;
    EXPECT_EQ(Settings.UserId, c.Want) << c.Arg;
  }
}

TEST_F(ScanArgumentTest, ValuesKeepOrChangeCaseAsEachOptionSays) {
  ScanArgument("/DSome Dir");
  ScanArgument("/lLog Dir");
  ScanArgument("/PContinue now? ");
  ScanArgument("/ROk,Fine");
  ScanArgument("/emyvar");
  ScanArgument("/kSecret");
  EXPECT_EQ(Startup.UserDataDirectory, "Some Dir");
  EXPECT_EQ(Startup.ErrorLogDirectory, "Log Dir");
  EXPECT_EQ(Settings.PromptLine, "Continue now? ");
  EXPECT_EQ(Settings.PromptResponse, "Ok,Fine");
  // The name of the variable is stored in upper case, unlike the other values here, which keep the
  // case they were typed in.
  EXPECT_EQ(Settings.UserIdVariable, "MYVAR");
  EXPECT_EQ(Settings.UniversalResponse, "Secret");
  // The last occurrence wins, and an empty value stores the empty text.
  ScanArgument("/D");
  ScanArgument("/K");
  EXPECT_EQ(Startup.UserDataDirectory, "");
  EXPECT_EQ(Settings.UniversalResponse, "");
}

TEST_F(ScanArgumentTest, BatchAndIgnoreFlags) {
  ScanArgument("/I");
  EXPECT_EQ(Settings.IgnoreProcessed, 1);
  EXPECT_EQ(Settings.AcknowledgeRequired, 1);
  ScanArgument("/b");
  EXPECT_EQ(Settings.IgnoreProcessed, 1);
  EXPECT_EQ(Settings.AcknowledgeRequired, 0);
  // A second /I must not bring the acknowledgement back once /b has turned it off, so the outcome
  // doesn't depend on which of the two comes last.
  ScanArgument("/I");
  EXPECT_EQ(Settings.AcknowledgeRequired, 0);
}

TEST_F(ScanArgumentTest, ValueLengthLimits) {
  struct Case {
    char letter;
    size_t longest;
  };
  // Each option gets a value of exactly the longest length and then one that is a character
  // longer. The second must be refused as a whole, neither cut to fit nor allowed to clear the
  // first.
  for (Case c : {Case{'E', 255}, Case{'P', 255}, Case{'R', 255}, Case{'U', 255}, Case{'K', 255},
                 Case{'D', 259}, Case{'L', 259}}) {
    // Starts each letter from empty settings, so that a stored value can only come from this
    // round.
    SetUp();
    std::string ok = std::string("/") + c.letter + std::string(c.longest, 'x');
    std::string tooLong = std::string("/") + c.letter + std::string(c.longest + 1, 'y');
    ScanArgument(ok.c_str());
    ScanArgument(tooLong.c_str());
    std::string stored;
    switch (c.letter) {
      case 'E':
        stored = Settings.UserIdVariable;
        break;
      case 'P':
        stored = Settings.PromptLine;
        break;
      case 'R':
        stored = Settings.PromptResponse;
        break;
      case 'U':
        stored = Settings.UserId;
        break;
      case 'K':
        stored = Settings.UniversalResponse;
        break;
      case 'D':
        stored = Startup.UserDataDirectory;
        break;
      case 'L':
        stored = Startup.ErrorLogDirectory;
        break;
    }
    EXPECT_EQ(stored.size(), c.longest) << c.letter;
    // The accepted value is made of x and the refused one of y, so the first character tells which
    // was stored. The upper-case X is for /E, which changes its value to upper case.
    EXPECT_TRUE(stored[0] == 'x' || stored[0] == 'X') << c.letter << " kept the refused value";
  }
}

TEST_F(ScanArgumentTest, HelpInvalidAndFileNames) {
  struct Case {
    const char* arg;
    ArgumentKind kind;
    const char* topic;
  };
  for (Case c : {Case{"/?", ArgumentKind::kHelp, ""}, Case{"/?b", ArgumentKind::kHelp, "B"},
                 Case{"-h?", ArgumentKind::kHelp, "?"}, Case{"/", ArgumentKind::kInvalid, ""},
                 Case{"", ArgumentKind::kInvalid, ""}, Case{"/5", ArgumentKind::kInvalid, ""},
                 Case{"/F", ArgumentKind::kInvalid, ""}, Case{"$x", ArgumentKind::kInvalid, ""},
                 Case{"news.txt", ArgumentKind::kFileName, ""},
                 Case{"./-news", ArgumentKind::kFileName, ""}}) {
    driver::ArgumentResult r = ScanArgument(c.arg);
    EXPECT_EQ(r.Kind, c.kind) << "'" << c.arg << "'";
    EXPECT_EQ(r.HelpTopic, c.topic) << "'" << c.arg << "'";
  }
  // Only the two arguments classed as file names are collected; the empty and invalid ones leave
  // no entry.
  ASSERT_EQ(Startup.NewsFileNames.size(), 2u);
  EXPECT_EQ(Startup.NewsFileNames[0], "news.txt");
  EXPECT_EQ(Startup.NewsFileNames[1], "./-news");
}

// "--" ends the options: every later argument is a news data file name,
// whatever it begins with. --help and --version are matched whole and as typed.
TEST_F(ScanArgumentTest, UnixArguments) {
  struct Case {
    const char* arg;
    ArgumentKind kind;
  };
  // The cases form one sequence and can't be reordered. The first "--" is reported as the end of
  // options; from then on even a second "--", "--help" and the empty argument are file names.
  for (Case c :
       {Case{"--help", ArgumentKind::kUsageText}, Case{"--version", ArgumentKind::kVersionText},
        Case{"--HELP", ArgumentKind::kInvalid}, Case{"--helpme", ArgumentKind::kInvalid},
        Case{"-ujoe", ArgumentKind::kOption}, Case{"--", ArgumentKind::kEndOfOptions},
        Case{"/srv/news.txt", ArgumentKind::kFileName}, Case{"-ujack", ArgumentKind::kFileName},
        Case{"--", ArgumentKind::kFileName}, Case{"--help", ArgumentKind::kFileName},
        Case{"", ArgumentKind::kFileName}}) {
    EXPECT_EQ(ScanArgument(c.arg).Kind, c.kind) << "'" << c.arg << "'";
  }
  // The ID is still joe because -ujack came after "--" and was taken as a file name, not as an
  // option.
  EXPECT_EQ(Settings.UserId, "joe");
  EXPECT_EQ(Startup.NewsFileNames,
            (std::vector<std::string>{"/srv/news.txt", "-ujack", "--", "--help", ""}));
}

TEST_F(ScanArgumentTest, MaxUserIdLength) {
  struct Case {
    const char* arg;
    unsigned short want;
  };
  // Values wrap at 16 bits, so 65536 gives 0 and 65545 gives 65545 - 65536 = 9. Text without
  // leading digits gives 8, while reading stops at the first character that is no digit, as in
  // 5abc.
  for (Case c : {Case{"/S12", 12}, Case{"/S0", 0}, Case{"/S5abc", 5}, Case{"/Sabc", 8},
                 Case{"/S", 8}, Case{"/S65536", 0}, Case{"/S65545", 9}, Case{"/S 7", 7}}) {
    // No case expects 99, so a scan that left the field untouched would fail, also for /S without
    // a number.
    Settings.MaxUserIdLength = 99;
    ScanArgument(c.arg);
    EXPECT_EQ(Settings.MaxUserIdLength, c.want) << c.arg;
  }
}

TEST(ConvertUnsignedShort, ReadsLikeHu) {
  unsigned short v = 1;
  // Without a digit the conversion reports failure, and a sign alone doesn't count as a number.
  EXPECT_FALSE(driver::ConvertUnsignedShort("", v));
  EXPECT_FALSE(driver::ConvertUnsignedShort("-", v));
  EXPECT_TRUE(driver::ConvertUnsignedShort("-1", v));
  // A negative number wraps as well: -1 modulo 65536 is 65535.
  EXPECT_EQ(v, 65535);
  EXPECT_TRUE(driver::ConvertUnsignedShort("+40x", v));
  EXPECT_EQ(v, 40);
  EXPECT_TRUE(driver::ConvertUnsignedShort("99999999999999999999", v));
  EXPECT_EQ(v, 65535);  // 10^20 - 1 modulo 65536
}

TEST(ProgramName, BaseNameInUpperCaseWithoutExtension) {
  struct Case {
    const char* argv0;
    const char* want;
  };
  // A slash, a backslash and a colon all end the directory part. Only the last extension is
  // dropped, so news.bin.exe keeps its inner dot and becomes NEWS.BIN.
  for (Case c : {Case{"/usr/local/bin/avistor", "AVISTOR"}, Case{"build/avistor", "AVISTOR"},
                 Case{"C:\\NET\\AVISTOR.EXE", "AVISTOR"}, Case{"news.bin.exe", "NEWS.BIN"},
                 Case{"x:avi", "AVI"}, Case{"", ""}}) {
    EXPECT_EQ(driver::ProgramNameFrom(c.argv0), c.want) << c.argv0;
  }
}

}  // namespace
