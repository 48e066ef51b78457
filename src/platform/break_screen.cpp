// Storage for the texts the break guard reads: fixed arrays, so that the
// handler reads them without allocating.
#include "platform/break_screen.h"

#include <cstring>

#include "platform/process.h"

namespace platform {

namespace {

// Wider terminals get their rows erased up to this many columns.
constexpr std::size_t kBlankStorage = 1024;
char Blank[kBlankStorage];

}  // namespace

void SetBreakBlankLine(std::string_view blanks) {
  std::size_t n = blanks.size() < kBlankStorage - 1 ? blanks.size() : kBlankStorage - 1;
  HoldBreakSignals();
  std::memcpy(Blank, blanks.data(), n);
  Blank[n] = '\0';
  ReleaseBreakSignals();
}

const char* BreakBlankLine() {
  return Blank;
}

}  // namespace platform
