// The written form of the record's entries: one "%10lu %6hd\n" line of 18
// bytes per entry, formatted without snprintf, whose cost would be most of a
// large record's save.
#pragma once

#include <cstddef>

#include "proclist/processed_list.h"

namespace proclist {

// Every written line is 18 bytes: "%10lu" of a 32-bit composite ID and "%6hd"
// of a 16-bit count never need more than their columns.
inline constexpr std::size_t kLineBytes = 18;

// Writes the lines of `entries[0, n)` to `out` (n * kLineBytes bytes), the
// same bytes as snprintf with "%10lu %6hd\n" gives.
void FormatLines(const ProcessedEntry* entries, std::size_t n, char* out);

}  // namespace proclist
