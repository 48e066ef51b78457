// End-to-end checks of the help screens: the usage and version screen, every
// option's text with the Default line that the earlier options leave, the
// Sorry screen and the general help up to the manual offer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "expected_texts.h"

using namespace help_testing;

namespace {

// True for a build stamp line such as "Compiled   : Dec 01 1991, 17:35:19\n":
// a month's abbreviation, a two-digit day, four-digit year, 24-hour time.
bool IsCompiledLine(const std::string& line) {
  // The template works by position: a 0 stands for any digit, an M or m is passed over in the
  // loop, and every other character has to match as it stands.
  const std::string shape = "Compiled   : Mmm 00 0000, 00:00:00\n";
  // Equal length comes first because the loop and the fixed offsets below index the line without
  // checks of their own.
  if (line.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0') {
      // The cast matters because isdigit is undefined for a negative char value.
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    } else if (shape[i] != 'M' && shape[i] != 'm' && line[i] != shape[i]) {
      return false;
    }
  }
  // A month counts only at a multiple of three in this string: "Dec" is found at 33 and passes,
  // while "anF" is found at 1 and fails.
  const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::string month = line.substr(13, 3);
  const char* found = std::strstr(months, month.c_str());
  if (found == nullptr || (found - months) % 3 != 0) return false;
  // The loop has already proved these positions to be digits, so stoi can't throw. In the stamp
  // the day sits at 17, the hour at 26, the minute at 29 and the second at 32.
  int day = std::stoi(line.substr(17, 2)), hour = std::stoi(line.substr(26, 2));
  int minute = std::stoi(line.substr(29, 2)), second = std::stoi(line.substr(32, 2));
  // The day is not matched against the month, so Feb 31 passes. A second of 60 is let through, as
  // a leap second would show it.
  return day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 61;
}

// In the last case the help option comes first, so the bad option and the file name after it cause
// no error output and leave the exit code at 0.
TEST(UsageScreen, ShownForNoArgumentsAndTheHelpOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"/?"}, {"/H"}, {"-h"}, {"$?"}, {"@H"}, {"/DEBUG"}, {"/?", "/Xbad", "news.txt"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
    auto r = RunArgs(args);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    // An empty sequence would make the prefix check below true for any output.
    ASSERT_FALSE(ClearSequence().empty());
    // This has to be an ASSERT, since the substr below would throw on output shorter than the
    // sequence.
    ASSERT_EQ(r.Out.compare(0, ClearSequence().size(), ClearSequence()), 0) << r.Out;
    std::string rest = r.Out.substr(ClearSequence().size());
    const std::string head = "\nVersion    : 1.11\n";
    ASSERT_EQ(rest.compare(0, head.size(), head), 0) << rest;
    // The search starts after the version line, and the + 1 keeps the line end in the stamp.
    // Without a line end npos + 1 gives 0, and the comparisons below then fail instead of
    // throwing.
    size_t stampEnd = rest.find('\n', head.size()) + 1;
    EXPECT_TRUE(IsCompiledLine(rest.substr(head.size(), stampEnd - head.size()))) << rest;
    EXPECT_EQ(rest.substr(stampEnd), "\n" + UsageText());
  }
}

TEST(UsageScreen, NamesTheProgramAsStarted) {
  testing_support::RunOptions o;
  // The directory and the extension are dropped and the rest is upper-cased, so this path gives
  // NEWS.
  o.Argv0 = "/usr/local/bin/news.exe";
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find(UsageText("NEWS")), std::string::npos) << r.Out;
}

// Args are in command line order, which decides the result: the Default line shows the setting as
// it stands when the help option is reached.
struct OptionCase {
  std::vector<std::string> Args;
  char Letter;              // the part expected
  const char* DefaultLine;  // nullptr: the part has none
};

// Options after the help option don't count: "/?P" followed by "/PToo late" still shows the
// built-in prompt. /B turns the /I default to True, and /E upper-cases its value while /K keeps
// the case, so "/Kroger" leaves 'roger'.
TEST(OptionHelp, EachPartWithTheDefaultLeftByEarlierOptions) {
  const OptionCase cases[] = {
      {{"/?B"}, 'B', nullptr},
      {{"/?b"}, 'B', nullptr},
      {{"-?BD"}, 'B', nullptr},
      {{"/HB"}, 'B', nullptr},
      {{"/?D"}, 'D', "     Default: ''\n"},
      {{"/DSOMEDIR", "/?D"}, 'D', "     Default: ''\n"},
      {{"/?E"}, 'E', "     Default: 'USER'\n"},
      {{"/EMYVAR", "/?E"}, 'E', "     Default: 'MYVAR'\n"},
      {{"/Emyvar", "/?e"}, 'E', "     Default: 'MYVAR'\n"},
      {{"/?I"}, 'I', "     Default: 'False'\n"},
      {{"/I", "/?I"}, 'I', "     Default: 'True'\n"},
      {{"/B", "/?I"}, 'I', "     Default: 'True'\n"},
      {{"/?K"}, 'K', "     Default: 'KELPO'\n"},
      {{"/Kroger", "/?K"}, 'K', "     Default: 'roger'\n"},
      {{"/K", "/?K"}, 'K', "     Default: ''\n"},
      {{"/?L"}, 'L', "     Default: ''\n"},
      {{"/LSOMEDIR", "/?L"}, 'L', "     Default: ''\n"},
      {{"/?P"}, 'P', "     Default: 'Do you acknowledge this? '\n"},
      {{"/PRead it, please? ", "/?P"}, 'P', "     Default: 'Read it, please? '\n"},
      {{"/?P", "/PToo late"}, 'P', "     Default: 'Do you acknowledge this? '\n"},
      {{"/?Q"}, 'Q', nullptr},
      {{"/?q"}, 'Q', nullptr},
      {{"/?R"}, 'R', "     Default: 'Yes,Y,Sure'\n"},
      {{"/ROk,Got it", "/?R"}, 'R', "     Default: 'Ok,Got it'\n"},
      {{"/?S"}, 'S', "     Default: 8\n"},
      {{"/S12", "/?S"}, 'S', "     Default: 12\n"},
      {{"/S0", "/?S"}, 'S', "     Default: 0\n"},
      {{"/?U"}, 'U', nullptr},
      {{"/UJOE", "/?U"}, 'U', nullptr},
  };
  for (const OptionCase& c : cases) {
    std::string label;
    for (const auto& a : c.Args) label += a + " ";
    SCOPED_TRACE(label);
    auto r = RunArgs(c.Args);
    EXPECT_EQ(r.ExitCode, 0);
    // The letter is reported in upper case even when typed in lower case, and this line goes to
    // standard error, apart from the screen text.
    EXPECT_EQ(r.Err, std::string("Looking for help on option '") + c.Letter + "'\n\n");
    std::string want = ClearSequence() + OptionText(c.Letter);
    if (c.DefaultLine != nullptr) want += c.DefaultLine;
    EXPECT_EQ(r.Out, want);
  }
}

// The default stays empty here; the log file name inside the option's text is what must change to
// the upper-cased program name.
TEST(OptionHelp, LogFileNameFollowsTheProgramName) {
  testing_support::RunOptions o;
  o.Argv0 = "news";
  o.Args = {"/?L"};
  auto r = testing_support::RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, ClearSequence() + OptionText('L', "NEWS") + "     Default: ''\n");
}

// Whatever character follows the help option is taken as the topic, so digits, '-' and '/' get the
// same answer as a letter without a part. The usage follows without the version and build lines.
TEST(OptionHelp, LettersWithoutAPartGetTheSorryLineAndTheUsage) {
  const struct {
    const char* Arg;
    char Shown;
  } cases[] = {{"/?F", 'F'}, {"/?f", 'F'}, {"/?X", 'X'}, {"/?A", 'A'},
               {"/?1", '1'}, {"/H-", '-'}, {"/?/", '/'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    auto r = RunArgs({c.Arg});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, std::string("Looking for help on option '") + c.Shown + "'\n\n");
    EXPECT_EQ(r.Out, ClearSequence() + "Sorry, No specific help is available for option '" +
                         c.Shown + "'\n\n" + UsageText());
  }
}

TEST(GeneralHelp, PausesClearsAndOffersTheManual) {
  const struct {
    const char* Arg;
    char Topic;
  } cases[] = {{"/??", '?'}, {"/?H", 'H'}, {"/h?", '?'}, {"-hh", 'H'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    // The x answers the pause after the general help and the q answers the manual offer.
    auto r = RunArgs({c.Arg}, "xq");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, std::string("Looking for help on option '") + c.Topic + "'\n\n");
    std::string want = ClearSequence() + GeneralHelp() + kPageBreak + ClearSequence() + "\n\n\n" +
                       OfferText() + "q\n";
    // Only the start is compared, because a q makes the program go on to show the whole manual
    // after the echoed key.
    EXPECT_EQ(r.Out.substr(0, want.size()), want);
  }
}

}  // namespace
