// Reading news data files: lines, directives and item boundaries. The reader
// knows nothing of the user's record: each finished item goes to the sink the
// caller gives it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar_date.h"
#include "base/text_file.h"
#include "newsfile/news_item.h"
#include "settings/run_settings.h"

namespace newsfile {

// The lines of the item being read, shared by the reader and the builder.
// Slots are reused for every item and file; Capacity is the traced slot count,
// grown in steps of 10 and never reduced.
struct NewsLineBuffer {
  std::vector<std::string> Slots;
  // Per slot: the line of the file it was read from, counted from 1 as an
  // editor counts them (the pieces of a long line share one number).
  std::vector<long> SourceLines;
  int Capacity = 0;
};

// What the reader keeps between items and files so that reading costs no
// allocation: the input buffer, the line buffer, the item the builder builds
// into and the text lines of dropped items, whose buffers are reused (most
// items of a large file are not due).
struct NewsReader {
  // The run's local date, set by the run before the first file: the builder
  // decides expiry against it and adds it to a recurring item's CRC.
  base::CalendarDate Today;
  base::TextFile Input;
  NewsLineBuffer Lines;
  NewsItem Spare;
  std::vector<std::string> SpareLines;
  // For a checker of news data files (avistor sets neither): the file line
  // that the builder is applying while it reports a refused directive, 0
  // outside the building; and a call for each line of a group that begins
  // with '#', after the builder applied it, with its file line, its
  // directive number (kDirectiveText for a name that is no directive, and so
  // is text) and the line.
  long BuildingLine = 0;
  std::function<void(long line, short directive, const std::string& text)> DirectiveSeen;
};

// Receives each finished item; returns true when it took the item over
// (moved it away), false when the item stays with the reader for reuse.
using ItemSink = std::function<bool(NewsItem&)>;

// Reads one news data file and hands each finished item to `sink`. A missing
// or unreadable file is reported and skipped.
void ReadNewsFile(NewsReader& reader, const std::string& path, const settings::RunSettings& run,
                  const ItemSink& sink);

// Stores `line`, read from file line `sourceLine`, in slot `count` (growing the
// buffer first when needed), empties the slot after it and raises `count`.
void StoreNewsLine(NewsLineBuffer& buffer, int& count, std::string_view line, long sourceLine = 0);

}  // namespace newsfile
