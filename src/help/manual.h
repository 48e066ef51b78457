// The users manual built into the program: the offer to save or show it, and
// its twenty pages written to a file or, page by page, to the screen.
#pragma once

#include <cstdio>

#include "settings/run_settings.h"

namespace help {

// Asks whether to save the manual to <ProgramName>.MAN in the current
// directory (S or s) or to show it on the screen (any other key), then does so.
// Only used on the screen, from the general help.
void OfferUsersManual(const settings::RunSettings& run);

// Writes the manual's pages to `stream`. On standard output itself it clears
// the screen first and pauses for a key and clears between pages; to any other
// stream it writes the texts only.
void PrintUsersManual(std::FILE* stream, const settings::RunSettings& run);

// Writes "\nPress any key!\n" to `stream` and waits for one key press, read
// without echo and discarded.
void PressAnyKey(std::FILE* stream);

}  // namespace help
