// Unit checks of PrintHelpPart and the manual: texts written to a file are
// texts only, the Default lines read the current settings, unknown part
// numbers are answered, and on standard output every pause waits for its key
// after the prompt has been flushed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "expected_texts.h"
#include "help/help.h"
#include "help/manual.h"
#include "settings/run_settings.h"
#include "support/scripted_console.h"

using namespace help_testing;

namespace {

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// Each test owns the settings the texts are filled in from.
struct HelpPartTest : testing::Test {
  settings::RunSettings Settings;
  testing_support::ScopedConsole Console;
  std::FILE* File = std::tmpfile();
  void SetUp() override {
    ASSERT_NE(File, nullptr);
    Settings.ProgramName = "AVISTOR";
  }
  void TearDown() override { std::fclose(File); }
  std::string Part(short part) {
    std::rewind(File);
    EXPECT_EQ(::ftruncate(::fileno(File), 0), 0);
    help::PrintHelpPart(File, part, Settings);
    return Contents(File);
  }
};

TEST_F(HelpPartTest, UnknownPartNumbersAreAnswered) {
  for (int part : {0, -1, int('A'), int('F'), int('X'), int('b'), int('h'), 255, 258, 32767}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(Part(static_cast<short>(part)),
              "Sorry, No information for text part " + std::to_string(part) + "\n\n");
  }
}

TEST_F(HelpPartTest, DefaultLinesReadTheCurrentSettings) {
  settings::RunSettings& s = Settings;
  s.UserDataFileName = "data/JOE.nws";
  s.ErrorLogFileName = "logs/AVISTOR.log";
  s.UserIdVariable = "LOGNAME";
  s.IgnoreProcessed = 1;
  s.PromptLine = "Seen it? ";
  s.PromptResponse = "Seen";
  s.MaxUserIdLength = 65535;
  s.UniversalResponse = "";
  const struct {
    char Letter;
    const char* Line;
  } cases[] = {{'D', "     Default: 'data/JOE.nws'\n"}, {'L', "     Default: 'logs/AVISTOR.log'\n"},
               {'E', "     Default: 'LOGNAME'\n"},      {'I', "     Default: 'True'\n"},
               {'P', "     Default: 'Seen it? '\n"},    {'R', "     Default: 'Seen'\n"},
               {'S', "     Default: 65535\n"},          {'K', "     Default: ''\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Letter);
    EXPECT_EQ(Part(c.Letter), OptionText(c.Letter) + c.Line);
  }
}

TEST_F(HelpPartTest, UsageAndVersionParts) {
  Settings.ProgramName = "LOGIN";
  EXPECT_EQ(Part(help::kUsagePart), UsageText("LOGIN"));
  std::string version = Part(help::kVersionPart);
  EXPECT_EQ(version.rfind("\nVersion    : 1.11\nCompiled   : ", 0), 0u) << version;
  EXPECT_EQ(version.substr(version.size() - 2), "\n\n");
}

TEST_F(HelpPartTest, ToAFileTheGeneralHelpAndTheManualAreTextOnly) {
  Console.Console.Type("ss");
  EXPECT_EQ(Part('?'), GeneralHelp());
  EXPECT_EQ(Part('H'), GeneralHelp());
  std::rewind(File);
  help::PrintUsersManual(File, Settings);
  std::string manual = Contents(File);
  EXPECT_EQ(manual.rfind("                      AVISTOR Users Manual\n", 0), 0u);
  EXPECT_NE(manual.find("\nPOSSIBLE ENHANCEMENTS:\n"), std::string::npos);
  EXPECT_EQ(manual.find("Press any key!"), std::string::npos);
  EXPECT_TRUE(Console.Console.KeyReadAt.empty());
  EXPECT_EQ(Console.Console.Output, "");
}

// A console that notes how much of standard output had reached the file when
// each key was read, so a pause can be matched to the prompt before it.
struct FlushCheckingConsole : testing_support::ScriptedConsole {
  std::vector<off_t> WrittenAtRead;
  int ReadKey() override {
    WrittenAtRead.push_back(::lseek(1, 0, SEEK_CUR));
    return ScriptedConsole::ReadKey();
  }
};

// Runs the general help on standard output, which is sent to a file, with
// the keys of `keys`; returns what was written there.
std::string GeneralHelpOnStdout(FlushCheckingConsole& console, const std::string& cwd,
                                const settings::RunSettings& run) {
  char saveDir[4096];
  EXPECT_NE(::getcwd(saveDir, sizeof saveDir), nullptr);
  EXPECT_EQ(::chdir(cwd.c_str()), 0);
  std::FILE* capture = std::tmpfile();
  std::fflush(stdout);
  int savedOut = ::dup(1);
  ::dup2(::fileno(capture), 1);
  platform::SetConsole(&console);
  help::PrintHelpPart(stdout, '?', run);
  std::fflush(stdout);
  platform::SetConsole(nullptr);
  ::dup2(savedOut, 1);
  ::close(savedOut);
  EXPECT_EQ(::chdir(saveDir), 0);
  std::string text = Contents(capture);
  std::fclose(capture);
  return text;
}

TEST_F(HelpPartTest, OnStdoutEveryPauseWaitsAfterItsPrompt) {
  const struct {
    std::vector<int> Keys;
    size_t Reads;  // key codes read
  } cases[] = {
      {{'x', 'q'}, 21},                        // the rest from end of input
      {{'x', '\r', 224, 72, 0, 59, 'z'}, 23},  // two-code keys count as one press each
  };
  std::string dir = testing_support::MakeTempDir();
  for (const auto& c : cases) {
    FlushCheckingConsole console;
    console.Keys.assign(c.Keys.begin(), c.Keys.end());
    std::string out = GeneralHelpOnStdout(console, dir, Settings);
    EXPECT_EQ(console.WrittenAtRead.size(), c.Reads);
    // Each read of a key press (the second code of a two-code key aside)
    // happens right after a prompt that has already reached the file.
    size_t pressReads = 0;
    for (size_t i = 0; i < console.WrittenAtRead.size(); ++i) {
      off_t at = console.WrittenAtRead[i];
      ASSERT_GE(at, 0);
      std::string before = out.substr(0, static_cast<size_t>(at));
      bool secondCode = i > 0 && console.WrittenAtRead[i - 1] == at;
      if (secondCode) continue;
      ++pressReads;
      bool afterPause = before.size() >= 16 && before.substr(before.size() - 16) == kPageBreak;
      bool afterOffer = before.size() >= 13 && before.substr(before.size() - 13) == "Press A Key! ";
      EXPECT_TRUE(afterPause || afterOffer)
          << "read " << i
          << " after: " << before.substr(before.size() > 60 ? before.size() - 60 : 0);
    }
    EXPECT_EQ(pressReads, 21u);
    EXPECT_EQ(CountOf(out, kPageBreak), 20u);  // the general help's and 19 page breaks
    EXPECT_FALSE(testing_support::FileExists(dir + "/AVISTOR.MAN"));
  }
  testing_support::RemoveTree(dir);
}

}  // namespace
