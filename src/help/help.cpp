// The help screens: the usage and version texts, one text per option and the
// general help that leads to the users manual. Every text is written by
// PrintHelpPart so that the manual can reuse the option texts for its pages.
#include "help/help.h"

#include "avistor_version.h"
#include "help/manual.h"
#include "help/screen_pages.h"
#include "present/presentation.h"
#include "settings/options.h"
#include "settings/run_settings.h"

namespace help {

namespace {

void WriteDefault(std::FILE* stream, const std::string& value) {
  std::fprintf(stream, "     Default: '%s'\n", value.c_str());
}

void WriteUsage(std::FILE* stream, const settings::RunSettings& run) {
  std::fprintf(stream, "Usage: %s [/?BDEFIKLPQRSU] <filespec> [,<filespec>]\n",
               run.ProgramName.c_str());
  std::fputs(
      "     ?  - Show this help screen\n"
      "     ?? - Show general help screen\n"
      "     ?x - Show detailed help screen where 'x' is one of the following\n",
      stream);
  for (const settings::Option& option : settings::kOptions) {
    std::fprintf(stream, "     %c  - %s\n", option.Letter, option.Usage);
  }
}

void WriteVersion(std::FILE* stream) {
  std::fputs("\n", stream);
  std::fprintf(stream, "Version    : %4.2f\n", version::kVersion);
  std::fprintf(stream, "Compiled   : %s, %s\n", version::kBuildDate, version::kBuildTime);
  std::fputs("\n", stream);
}

// The general help; on the screen it pauses, clears and offers the manual.
void WriteGeneralHelp(std::FILE* stream, const settings::RunSettings& run) {
  const char* text =
      "Provides general or specific help for system\n"
      "   Use /? for general help\n"
      "   Use /?? for this help screen\n"
      "   Use /?<Option Letter> to get help on that option\n";
  if (stream != stdout) {
    std::fputs(text, stream);
    return;
  }
  // Under the two rows of the "Looking for help" line.
  WriteScreenPage(text, 2, false, run);
  PressAnyKey(stream);
  present::ClearScreen(run);
  std::fputs("\n\n\n", stream);
  OfferUsersManual(run);
}

// One option's text; false when the letter has none.
bool WriteOptionPart(std::FILE* stream, short letter, const settings::RunSettings& s) {
  const settings::Option* option =
      letter > 0 && letter < 256 ? settings::FindOption(static_cast<char>(letter)) : nullptr;
  if (option == nullptr) return false;
  std::fputs(option->Help, stream);
  switch (option->Default) {
    case settings::OptionDefault::kNone:
      break;
    case settings::OptionDefault::kText:
      WriteDefault(stream, s.*option->DefaultText);
      break;
    case settings::OptionDefault::kIgnoreFlag:
      WriteDefault(stream, s.IgnoreProcessed != 0 ? "True" : "False");
      break;
    case settings::OptionDefault::kMaxUserIdLength:
      std::fprintf(stream, "     Default: %hu\n", s.MaxUserIdLength);
      break;
    case settings::OptionDefault::kLogFile:
      std::fprintf(stream, "     '%s.log'.\n", s.ProgramName.c_str());
      WriteDefault(stream, s.*option->DefaultText);
      break;
  }
  return true;
}

bool HasOwnPart(char topic) {
  return topic == '?' || topic == 'H' || settings::FindOption(topic) != nullptr;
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
