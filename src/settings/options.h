// The command-line options in one table. The argument scan, the usage
// screen, each option's help, the manual's option pages and the list of
// letters with a help part of their own are all driven by it, so that a new
// option is one row here (plus its entry in the man page).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/run_settings.h"

namespace settings {

// Values of the command line that only the start-up uses.
struct StartupValues {
  std::vector<std::string> NewsFileNames;
  std::string UserDataDirectory;
  std::string ErrorLogDirectory;
  // /E was given: its variable alone names the user, with no fallback.
  bool UserIdVariableGiven = false;
  // "--" was read: every later argument is a news data file name.
  bool OptionsEnded = false;
};

// What the scan does with an option's value.
enum class OptionAction {
  kBatch,      // IgnoreProcessed on, acknowledgements off
  kIgnore,     // IgnoreProcessed on
  kText,       // the value into Text, as typed
  kUpperText,  // the value into Text, upper-cased
  kPath,       // the value into Path of the start-up values
  kNumber,     // the value read as "%hu" into MaxUserIdLength
  kQuery,      // QueryOnly on
};

// What the option's help shows after its text.
enum class OptionDefault {
  kNone,
  kText,             // "     Default: '<DefaultText>'"
  kIgnoreFlag,       // IgnoreProcessed as True or False
  kMaxUserIdLength,  // "     Default: <n>"
  kLogFile,          // the log's file name line, then DefaultText
};

inline constexpr std::size_t kTextStorage = 256;  // settings: up to 255 characters
inline constexpr std::size_t kPathStorage = 260;  // directories: up to 259 characters

struct Option {
  char Letter;  // upper case; the scan compares the upper-cased argument
  OptionAction Action;
  const char* Usage;  // the usage screen's line, after "     X  - "
  const char* Help;   // the option's own help part
  OptionDefault Default;
  std::string RunSettings::*DefaultText;
  std::string RunSettings::*Text;
  std::string StartupValues::*Path;
  std::size_t Storage;  // a value must be shorter than this
  const char* Warning;  // printf format with one %s for Label: value refused
  const char* Label;
  bool InManual;  // the option's help is one of the manual's pages
};

// In the order of the usage screen and of the manual's option pages.
inline constexpr Option kOptions[] = {
    {'B', OptionAction::kBatch, "Activate batch presentation mode",
     "/B : This option triggers batch processing mode.  It is useful for\n"
     "     showing the news at times other than during the network login\n"
     "     process.  All item in the news file are presented, and the\n"
     "     acknowledge flag is ignored.\n",
     OptionDefault::kNone, nullptr, nullptr, nullptr, 0, nullptr, nullptr, true},
    {'D', OptionAction::kPath, "Directory where user data files are kept",
     "/D : This option should be followed by the name of the directory to\n"
     "     store the user data files.  All users must have complete\n"
     "     read/write permissions in this directory.\n",
     OptionDefault::kText, &RunSettings::UserDataFileName, nullptr,
     &StartupValues::UserDataDirectory, kPathStorage,
     "Warning: File name specified for %s is too long\n", "User Data", true},
    {'E', OptionAction::kUpperText, "Name of environment variable that contains user ID",
     "/E : This option should be followed by the name of the environment\n"
     "     variable that contains a unique identifier for the\n"
     "     user who is executing the program. Note that the '/U' option\n"
     "     bypasses this check.\n",
     OptionDefault::kText, &RunSettings::UserIdVariable, &RunSettings::UserIdVariable, nullptr,
     kTextStorage, "Warning: Environment variable name specified for %s is too long\n",
     "User Environment", true},
    {'I', OptionAction::kIgnore, "Ignore data file, do all updates",
     "/I : This option forces the system to ignore the users processed file,\n"
     "     and show all currently defined news items.\n",
     OptionDefault::kIgnoreFlag, nullptr, nullptr, nullptr, 0, nullptr, nullptr, true},
    {'K', OptionAction::kText, "Set universal response (empty for none)",
     "/K : This option sets the response that is always accepted when a\n"
     "     message requires acknowledgement, in addition to the message's own\n"
     "     responses.  Give it with nothing after the letter to accept only\n"
     "     the listed responses.\n",
     OptionDefault::kText, &RunSettings::UniversalResponse, &RunSettings::UniversalResponse,
     nullptr, kTextStorage, "Warning: Data specified for %s is too long\n",
     "Universal Response (/K)", false},
    {'L', OptionAction::kPath, "Directory to place error log file in",
     "/L : This option should be followed by the name of a directory to\n"
     "     store the system error log file.  All users must have complete\n"
     "     read/write permissions in this directory.  The file name is\n",
     OptionDefault::kLogFile, &RunSettings::ErrorLogFileName, nullptr,
     &StartupValues::ErrorLogDirectory, kPathStorage,
     "Warning: File name specified for %s is too long\n", "Error Log", true},
    {'P', OptionAction::kText, "Set default prompt line",
     "/P : This option is used to change the default system prompt line.\n"
     "     To use a line with spaces you typically must enclose it in\n"
     "     double quotes.\n",
     OptionDefault::kText, &RunSettings::PromptLine, &RunSettings::PromptLine, nullptr,
     kTextStorage, "Warning: Data specified for %s is too long\n", "Prompt Line (/P)", true},
    {'Q', OptionAction::kQuery, "Query: tell whether news is due, show nothing",
     "/Q : This option makes the system decide which news items are due, just\n"
     "     as it would for a normal run, and then show nothing.  It writes the\n"
     "     number of items due to standard output and ends with exit code 0, or\n"
     "     writes nothing and ends with exit code 2 when no item is due.  The\n"
     "     user data file is not changed.  Scripts and graphical logins use it\n"
     "     to decide whether to open a window for the news.\n",
     OptionDefault::kNone, nullptr, nullptr, nullptr, 0, nullptr, nullptr, false},
    {'R', OptionAction::kText, "Set default response line",
     "/R : This option is used to change the default system respose choices.\n"
     "     To use a line with spaces you typically must enclose it in\n"
     "     double quotes.  You may include as many responses as you would\n"
     "     like, each of which should be seperated by a comma.  Case is\n"
     "     ignored during response processing, but spacing must match exactly.\n"
     "     The comma character can't be used in a response string.\n",
     OptionDefault::kText, &RunSettings::PromptResponse, &RunSettings::PromptResponse, nullptr,
     kTextStorage, "Warning: Data specified for %s is too long\n", "Prompt Response (/R)", true},
    {'S', OptionAction::kNumber, "Set maximum length of user data file names",
     "/S : This option changes the maximum length of the users name used\n"
     "     by the system.  The user name is used as the name of the data\n"
     "     file to store which news items have been processed.  If your\n"
     "     operating system supports names longer than the default, you\n"
     "     may increase it.\n",
     OptionDefault::kMaxUserIdLength, nullptr, nullptr, nullptr, 0,
     "Warning: Value specified for %s is too long\n", "Max User ID Length (/S)", true},
    {'U', OptionAction::kText, "User ID (Overrides /E parameter or its default)",
     "/U : This option should be followed by the users name\n"
     "     It overrides the '/E' option or the system default.\n",
     OptionDefault::kNone, nullptr, &RunSettings::UserId, nullptr, kTextStorage,
     "Warning: User ID specified for %s is too long\n", "User ID", true},
};

// The row of `letter` (upper case), or nullptr.
constexpr const Option* FindOption(char letter) {
  for (const Option& option : kOptions) {
    if (option.Letter == letter) return &option;
  }
  return nullptr;
}

// The arguments of a Unix command line beside the option letters, each
// matched whole and as typed.
enum class LongMeaning {
  kEndOfOptions,  // later arguments are news data file names, whatever they begin with
  kUsage,         // the version and usage texts on standard output, exit code 0
  kVersion,       // the version text on standard output, exit code 0
};

struct LongOption {
  const char* Text;
  LongMeaning Meaning;
};

inline constexpr LongOption kLongOptions[] = {
    {"--", LongMeaning::kEndOfOptions},
    {"--help", LongMeaning::kUsage},
    {"--version", LongMeaning::kVersion},
};

constexpr const LongOption* FindLongOption(std::string_view argument) {
  for (const LongOption& option : kLongOptions) {
    if (argument == option.Text) return &option;
  }
  return nullptr;
}

}  // namespace settings
