// The command line: options into RunSettings, news data file names into the
// start-up values, then the user ID and the names of the user data file and of
// the error log.
#pragma once

#include <string>
#include <vector>

namespace driver {

// Values that only the run sequence uses.
struct StartupValues {
  std::vector<std::string> NewsFileNames;
  std::string UserDataDirectory;
  std::string ErrorLogDirectory;
};

extern StartupValues Startup;

enum class ArgumentKind { kFileName, kOption, kHelp, kInvalid };

struct ArgumentResult {
  ArgumentKind Kind;
  std::string HelpTopic;  // for kHelp: the rest of the argument, upper case
};

// Takes one argument into the settings or the news data file names. Help and
// invalid options are only reported back; the caller decides what follows.
ArgumentResult ScanArgument(const char* arg);

// Reads arguments 1 to argc-1. Help options show their help and end the
// process with exit code 0; an invalid option ends it with exit code 1.
void ScanCommandLine(int argc, char** argv);

// Takes the user ID from the environment when /U gave none and cuts it to
// MaxUserIdLength; ends the process with exit code 1 when there is none or it
// cannot name a file.
void SettleUserId();

// Forms UserDataFileName and then ErrorLogFileName.
void FormFileNames();

// Reads an /S value as "%hu" does; false when no digits are there.
bool ConvertUnsignedShort(const std::string& text, unsigned short& value);

// The program name from argument 0: upper case, without directory and extension.
std::string ProgramNameFrom(const char* argv0);

}  // namespace driver
