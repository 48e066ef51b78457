// Reading news data files: lines, directives and item boundaries. The reader
// knows nothing of the user's record: each finished item goes to the sink the
// caller gives it.
#pragma once

#include <deque>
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
  // A deque, so that growing it leaves the slots (and views of them) in place.
  std::deque<std::string> Slots;
  // Per slot, when the reader numbers the lines: the line of the file it was
  // read from, counted from 1 as an editor counts them (the pieces of a long
  // line share one number).
  std::vector<long> SourceLines;
  int Capacity = 0;
  // The untraced reading keeps the lines as views, mostly into the input
  // buffer; a line still waiting when the buffer moves is copied into its
  // slot first. Ids holds each line's directive as the reader found it.
  std::vector<std::string_view> Views;
  std::vector<short> Ids;
  // While simple items are decided as they are read: the slots of the text
  // lines of the group being read, in order.
  std::vector<int> TextSlots;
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
  std::string DirectiveLine;          // a directive line the untraced builder applies
  std::string Text;                   // the untraced builder's text lines, run together for the CRC
  std::vector<std::size_t> TextEnds;  // where each of those lines ends in Text
  // Set by an owner whose sink hands PendingText to OfferNewsData: the
  // untraced builder then gives the sink an item whose text lines are still
  // views here, copied only when the list keeps the item. Empty outside the
  // sink's call.
  bool SinkTakesPendingText = false;
  std::vector<std::string_view> PendingText;
  // Set by an owner that decides simple items (see SimpleItem) by itself, for
  // the reading it does with its own sink: the untraced reading then hands
  // such an item to SimpleSink, with SimpleOwner, as soon as its group ends,
  // instead of building a NewsItem for the sink. A plain function, as it is
  // called for nearly every item of a large file.
  void (*SimpleSink)(void* owner, const SimpleItem& item) = nullptr;
  void* SimpleOwner = nullptr;
  // For the administrator's checker; avistor sets none of these. With
  // NumberLines the reader takes its line-by-line loop, which numbers the
  // lines (each item gets its FirstLine and LastLine) instead of the faster
  // one. While the builder applies a line there, BuildingLine is that line's
  // number (0 outside the building), so that a diverted report can name it;
  // and DirectiveSeen is called for each line of a group that begins with
  // '#', after it was applied, with its number, its directive
  // (kDirectiveText for a name that is no directive, and so is text) and the
  // line.
  bool NumberLines = false;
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
