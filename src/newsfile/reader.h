// Reading news data files: lines, directives and item boundaries.
#pragma once

#include <string>

namespace newsfile {

// Fills in the name lengths of the directive table; called once before the
// first file is read.
void PrepareDirectiveTable();

// Reads one news data file and hands each group of lines to the item builder.
// A missing or unreadable file is reported and skipped.
void ReadNewsFile(const std::string& path);

// Releases the line buffer at the end of the run.
void ReleaseNewsLineBuffer();

}  // namespace newsfile
