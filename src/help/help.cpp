// The help screens: the usage and version texts, one text per option and the
// general help that leads to the users manual. Every text is written by
// PrintHelpPart so that the manual can reuse the option texts for its pages.
#include "help/help.h"

#include "avistor_version.h"
#include "help/manual.h"
#include "present/presentation.h"
#include "settings/run_settings.h"

namespace help {

namespace {

void WriteDefault(std::FILE* stream, const std::string& value) {
  std::fprintf(stream, "     Default: '%s'\n", value.c_str());
}

void WriteUsage(std::FILE* stream, const settings::RunSettings& run) {
  std::fprintf(stream, "Usage: %s [/?BDEFIKLPRSU] <filespec> [,<filespec>]\n",
               run.ProgramName.c_str());
  std::fputs(
      "     ?  - Show this help screen\n"
      "     ?? - Show general help screen\n"
      "     ?x - Show detailed help screen where 'x' is one of the following\n"
      "     B  - Activate batch presentation mode\n"
      "     D  - Directory where user data files are kept\n"
      "     E  - Name of environment variable that contains user ID\n"
      "     I  - Ignore data file, do all updates\n"
      "     K  - Set universal response (empty for none)\n"
      "     L  - Directory to place error log file in\n"
      "     P  - Set default prompt line\n"
      "     R  - Set default response line\n"
      "     S  - Set maximum length of user data file names\n"
      "     U  - User ID (Overrides /E parameter or its default)\n",
      stream);
}

void WriteVersion(std::FILE* stream) {
  std::fputs("\n", stream);
  std::fprintf(stream, "Version    : %4.2f\n", version::kVersion);
  std::fprintf(stream, "Compiled   : %s, %s\n", version::kBuildDate, version::kBuildTime);
  std::fputs("\n", stream);
}

// The general help; on the screen it pauses, clears and offers the manual.
void WriteGeneralHelp(std::FILE* stream, const settings::RunSettings& run) {
  std::fputs(
      "Provides general or specific help for system\n"
      "   Use /? for general help\n"
      "   Use /?? for this help screen\n"
      "   Use /?<Option Letter> to get help on that option\n",
      stream);
  if (stream != stdout) return;
  PressAnyKey(stream);
  present::ClearScreen(run);
  std::fputs("\n\n\n", stream);
  OfferUsersManual(run);
}

// One option's text; false when the letter has none.
bool WriteOptionPart(std::FILE* stream, short letter, const settings::RunSettings& s) {
  switch (letter) {
    case 'B':
      std::fputs(
          "/B : This option triggers batch processing mode.  It is useful for\n"
          "     showing the news at times other than during the network login\n"
          "     process.  All item in the news file are presented, and the\n"
          "     acknowledge flag is ignored.\n",
          stream);
      return true;
    case 'D':
      std::fputs(
          "/D : This option should be followed by the name of the directory to\n"
          "     store the user data files.  All users must have complete\n"
          "     read/write permissions in this directory.\n",
          stream);
      WriteDefault(stream, s.UserDataFileName);
      return true;
    case 'E':
      std::fputs(
          "/E : This option should be followed by the name of the environment\n"
          "     variable that contains a unique identifier for the\n"
          "     user who is executing the program. Note that the '/U' option\n"
          "     bypasses this check.\n",
          stream);
      WriteDefault(stream, s.UserIdVariable);
      return true;
    case 'I':
      std::fputs(
          "/I : This option forces the system to ignore the users processed file,\n"
          "     and show all currently defined news items.\n",
          stream);
      WriteDefault(stream, s.IgnoreProcessed != 0 ? "True" : "False");
      return true;
    case 'K':
      std::fputs(
          "/K : This option sets the response that is always accepted when a\n"
          "     message requires acknowledgement, in addition to the message's own\n"
          "     responses.  Give it with nothing after the letter to accept only\n"
          "     the listed responses.\n",
          stream);
      WriteDefault(stream, s.UniversalResponse);
      return true;
    case 'L':
      std::fputs(
          "/L : This option should be followed by the name of a directory to\n"
          "     store the system error log file.  All users must have complete\n"
          "     read/write permissions in this directory.  The file name is\n",
          stream);
      std::fprintf(stream, "     '%s.log'.\n", s.ProgramName.c_str());
      WriteDefault(stream, s.ErrorLogFileName);
      return true;
    case 'P':
      std::fputs(
          "/P : This option is used to change the default system prompt line.\n"
          "     To use a line with spaces you typically must enclose it in\n"
          "     double quotes.\n",
          stream);
      WriteDefault(stream, s.PromptLine);
      return true;
    case 'R':
      std::fputs(
          "/R : This option is used to change the default system respose choices.\n"
          "     To use a line with spaces you typically must enclose it in\n"
          "     double quotes.  You may include as many responses as you would\n"
          "     like, each of which should be seperated by a comma.  Case is\n"
          "     ignored during response processing, but spacing must match exactly.\n"
          "     The comma character can't be used in a response string.\n",
          stream);
      WriteDefault(stream, s.PromptResponse);
      return true;
    case 'S':
      std::fputs(
          "/S : This option changes the maximum length of the users name used\n"
          "     by the system.  The user name is used as the name of the data\n"
          "     file to store which news items have been processed.  If your\n"
          "     operating system supports names longer than the default, you\n"
          "     may increase it.\n",
          stream);
      std::fprintf(stream, "     Default: %hu\n", s.MaxUserIdLength);
      return true;
    case 'U':
      std::fputs(
          "/U : This option should be followed by the users name\n"
          "     It overrides the '/E' option or the system default.\n",
          stream);
      return true;
    default:
      return false;
  }
}

bool HasOwnPart(char topic) {
  switch (topic) {
    case '?':
    case 'H':
    case 'B':
    case 'D':
    case 'E':
    case 'I':
    case 'K':
    case 'L':
    case 'P':
    case 'R':
    case 'S':
    case 'U':
      return true;
    default:
      return false;
  }
}

}  // namespace

void ShowHelp(const std::string& topic, const settings::RunSettings& run) {
  present::ClearScreen(run);
  if (topic.empty()) {
    PrintHelpPart(stdout, kVersionPart, run);
    PrintHelpPart(stdout, kUsagePart, run);
    return;
  }
  // Only the first character after the help option names the topic.
  char letter = topic[0];
  // The clear is still in the output buffer; on a terminal it must come first.
  std::fflush(stdout);
  std::fprintf(stderr, "Looking for help on option '%c'\n\n", letter);
  if (HasOwnPart(letter)) {
    PrintHelpPart(stdout, static_cast<unsigned char>(letter), run);
    return;
  }
  std::fprintf(stdout, "Sorry, No specific help is available for option '%c'\n\n", letter);
  PrintHelpPart(stdout, kUsagePart, run);
}

void PrintHelpPart(std::FILE* stream, short part, const settings::RunSettings& run) {
  switch (part) {
    case kUsagePart:
      WriteUsage(stream, run);
      return;
    case kVersionPart:
      WriteVersion(stream);
      return;
    case '?':
    case 'H':
      WriteGeneralHelp(stream, run);
      return;
    default:
      if (!WriteOptionPart(stream, part, run)) {
        std::fprintf(stream, "Sorry, No information for text part %hd\n\n", part);
      }
  }
}

}  // namespace help
