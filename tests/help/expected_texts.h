// The help texts as an administrator must see them, written out once for the
// help and manual tests, and small helpers to run the program and cut its
// screen output into pages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_runner.h"

namespace help_testing {

inline std::string UsageText(const std::string& program = "AVISTOR") {
  return "Usage: " + program +
         " [/?BDEFIKLPRSU] <filespec> [,<filespec>]\n"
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
         "     U  - User ID (Overrides /E parameter or its default)\n";
}

// An option's text up to its Default line; the L text names the log file.
inline std::string OptionText(char letter, const std::string& program = "AVISTOR") {
  switch (letter) {
    case 'B':
      return "/B : This option triggers batch processing mode.  It is useful for\n"
             "     showing the news at times other than during the network login\n"
             "     process.  All item in the news file are presented, and the\n"
             "     acknowledge flag is ignored.\n";
    case 'D':
      return "/D : This option should be followed by the name of the directory to\n"
             "     store the user data files.  All users must have complete\n"
             "     read/write permissions in this directory.\n";
    case 'E':
      return "/E : This option should be followed by the name of the environment\n"
             "     variable that contains a unique identifier for the\n"
             "     user who is executing the program. Note that the '/U' option\n"
             "     bypasses this check.\n";
    case 'I':
      return "/I : This option forces the system to ignore the users processed file,\n"
             "     and show all currently defined news items.\n";
    case 'K':
      return "/K : This option sets the response that is always accepted when a\n"
             "     message requires acknowledgement, in addition to the message's own\n"
             "     responses.  Give it with nothing after the letter to accept only\n"
             "     the listed responses.\n";
    case 'L':
      return "/L : This option should be followed by the name of a directory to\n"
             "     store the system error log file.  All users must have complete\n"
             "     read/write permissions in this directory.  The file name is\n"
             "     '" +
             program + ".log'.\n";
    case 'P':
      return "/P : This option is used to change the default system prompt line.\n"
             "     To use a line with spaces you typically must enclose it in\n"
             "     double quotes.\n";
    case 'R':
      return "/R : This option is used to change the default system respose choices.\n"
             "     To use a line with spaces you typically must enclose it in\n"
             "     double quotes.  You may include as many responses as you would\n"
             "     like, each of which should be seperated by a comma.  Case is\n"
             "     ignored during response processing, but spacing must match exactly.\n"
             "     The comma character can't be used in a response string.\n";
    case 'S':
      return "/S : This option changes the maximum length of the users name used\n"
             "     by the system.  The user name is used as the name of the data\n"
             "     file to store which news items have been processed.  If your\n"
             "     operating system supports names longer than the default, you\n"
             "     may increase it.\n";
    case 'U':
      return "/U : This option should be followed by the users name\n"
             "     It overrides the '/E' option or the system default.\n";
  }
  ADD_FAILURE() << "no expected text for option " << letter;
  return "";
}

inline const char kGeneralHelp[] =
    "Provides general or specific help for system\n"
    "   Use /? for general help\n"
    "   Use /?? for this help screen\n"
    "   Use /?<Option Letter> to get help on that option\n";

inline const char kPageBreak[] = "\nPress any key!\n";

inline std::string OfferText(const std::string& program = "AVISTOR") {
  return "Type 'S' to save a copy of the manual to your current\n"
         "     directory (named '" +
         program +
         ".MAN'), or any other key to show\n"
         "     it on screen\n"
         "\nPress A Key! ";
}

inline testing_support::RunResult RunArgs(std::vector<std::string> args, std::string input = "",
                                          std::string workDir = "") {
  testing_support::RunOptions o;
  o.Args = std::move(args);
  o.Input = std::move(input);
  o.WorkDir = std::move(workDir);
  return testing_support::RunProgram(o);
}

// The screen-clearing sequence of this build, as it opens the usage screen.
inline const std::string& ClearSequence() {
  static const std::string clear = [] {
    std::string out = RunArgs({}).Out;
    return out.substr(0, out.find("\nVersion    : "));
  }();
  return clear;
}

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

inline std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

// What follows the manual offer and its answer line (the echoed key, if any,
// and the line end); empty when the offer is missing.
inline std::string AfterOffer(const std::string& out, const std::string& echo) {
  std::string answer = "\nPress A Key! " + echo + "\n";
  size_t at = out.find(answer);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no offer answered with '" << echo << "' in:\n" << out;
    return "";
  }
  return out.substr(at + answer.size());
}

// The pages of a manual shown on the screen.
inline std::vector<std::string> ScreenPages(const std::string& manual) {
  const std::string& clear = ClearSequence();
  if (manual.compare(0, clear.size(), clear) != 0) {
    ADD_FAILURE() << "the manual does not begin with a screen clear";
    return {};
  }
  return Split(manual.substr(clear.size()), kPageBreak + clear);
}

}  // namespace help_testing
