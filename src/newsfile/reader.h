// Reading news data files: lines, directives and item boundaries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace newsfile {

// Fills in the name lengths of the directive table; called once before the
// first file is read.
void PrepareDirectiveTable();

// Reads one news data file and hands each group of lines to the item builder.
// A missing or unreadable file is reported and skipped.
void ReadNewsFile(const std::string& path);

// Releases the line buffer at the end of the run.
void ReleaseNewsLineBuffer();

// The lines of the item being read, shared by the reader and the builder.
// Slots are reused for every item and file; Capacity is the traced slot count,
// grown in steps of 10 and never reduced until the release.
struct NewsLineBuffer {
  std::vector<std::string> Slots;
  int Capacity = 0;
};

extern NewsLineBuffer TheNewsLineBuffer;

// Stores `line` in slot `count` (growing the buffer first when needed), empties
// the slot after it and raises `count`.
void StoreNewsLine(int& count, std::string_view line);

}  // namespace newsfile
