// The help texts as an administrator must see them, kept byte for byte under
// tests/data/help/ for the help and manual tests, and small helpers to run the
// program and cut its screen output into pages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/test_files.h"
#include "support/text.h"

namespace help_testing {

// The text of tests/data/help/<name> with the program's name in place of each
// @PROGRAM@ (the usage line, the log and manual file names carry it).
inline std::string HelpText(const std::string& name, const std::string& program) {
  const std::string placeholder = "@PROGRAM@";
  std::string text = testing_support::TestData("help/" + name);
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + program.size())) {
    text.replace(at, placeholder.size(), program);
  }
  return text;
}

inline std::string UsageText(const std::string& program = "AVISTOR") {
  return HelpText("usage.txt", program);
}

// An option's text up to its Default line; the L text names the log file.
inline std::string OptionText(char letter, const std::string& program = "AVISTOR") {
  return HelpText(std::string("option-") + letter + ".txt", program);
}

inline std::string GeneralHelp() {
  return HelpText("general.txt", "");
}

inline const char kPageBreak[] = "\nPress any key!\n";

inline std::string OfferText(const std::string& program = "AVISTOR") {
  return HelpText("manual-offer.txt", program);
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

using testing_support::CountOf;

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
