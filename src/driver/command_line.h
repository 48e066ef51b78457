// The command line: options into RunSettings, news data file names into the
// start-up values, then the user ID and the names of the user data file and of
// the error log.
#pragma once

#include <string>
#include <vector>

#include "settings/options.h"
#include "settings/run_settings.h"

namespace driver {

using settings::StartupValues;

enum class ArgumentKind {
  kFileName,
  kOption,
  kHelp,
  kInvalid,
  kEndOfOptions,  // "--": every later argument is a news data file name
  kUsageText,     // --help
  kVersionText,   // --version
};

struct ArgumentResult {
  ArgumentKind Kind;
  std::string HelpTopic;  // for kHelp: the rest of the argument, upper case
};

// Takes one argument into `run` or `startup`. Help and invalid options are
// only reported back; the caller decides what follows.
ArgumentResult ScanArgument(const char* arg, settings::RunSettings& run, StartupValues& startup);

// kUsageText and kVersionText: --help and --version, whose texts go to
// standard output without a screen clear or a key wait.
enum class ScanStatus { kDone, kHelp, kInvalid, kUsageText, kVersionText };

struct CommandLine {
  ScanStatus Status = ScanStatus::kDone;
  std::string HelpTopic;  // for kHelp
  StartupValues Startup;
};

// Reads arguments 1 to argc-1 into `run` and the result, up to the first help
// option (kHelp: its help is to be shown with the settings read so far; the
// same for --help and --version) or the first invalid one (kInvalid: already
// reported). After "--" every argument is a news data file name.
CommandLine ScanCommandLine(int argc, char** argv, settings::RunSettings& run);

// Takes the user ID from the environment when /U gave none and cuts it to
// MaxUserIdLength; false, after the report, when there is none or it cannot
// name a file. Without /E, an unset or empty USER gives way to LOGNAME and
// then to the login name of the real user ID.
bool SettleUserId(settings::RunSettings& run, const StartupValues& startup);

// Forms UserDataFileName and then ErrorLogFileName.
void FormFileNames(settings::RunSettings& run, const StartupValues& startup);

// Reads an /S value as "%hu" does; false when no digits are there.
bool ConvertUnsignedShort(const std::string& text, unsigned short& value);

// The program name from argument 0: upper case, without directory and extension.
std::string ProgramNameFrom(const char* argv0);

}  // namespace driver
