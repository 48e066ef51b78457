// Help screens and the users manual.
#pragma once

#include <cstdio>
#include <string>

#include "settings/run_settings.h"

namespace help {

// Clears the screen and shows the usage screen (empty topic), the general help
// (? or H) or one option's help; the topic is already in upper case.
void ShowHelp(const std::string& topic, const settings::RunSettings& run);

// Help part numbers besides the option letters' own character codes.
inline constexpr short kUsagePart = 256;
inline constexpr short kVersionPart = 257;

// Writes one numbered help text, filled in from `run`, to `stream`: an option letter's code, 63 or
// 72 for the general help, 256 for the usage text and 257 for the version text. Only when `stream`
// is standard output itself does the general help pause, clear the screen and offer the users
// manual.
void PrintHelpPart(std::FILE* stream, short part, const settings::RunSettings& run);

}  // namespace help
