// The news data files as avistor reads them, for the administrator's tool:
// every item that the builder makes, due or not, with the file it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "newsfile/news_item.h"
#include "newsfile/reader.h"
#include "settings/run_settings.h"

namespace admin {

struct FileItem {
  int FileIndex = 0;  // the file's place on the command line
  newsfile::NewsItem Item;
};

struct NewsItems {
  std::vector<std::string> Files;
  // Per file: true to leave it unread (the caller has reported it already).
  std::vector<bool> Skip;
  std::vector<FileItem> Items;
  // While the files are read: the index of the file being read, -1 before
  // and after, so that a diverted error report can name its file.
  int Reading = -1;
};

// Reads `files` in order with `reader` and `run`, exactly as avistor reads
// them, and keeps every item.
void ReadEveryItem(NewsItems& news, const std::vector<std::string>& files,
                   newsfile::NewsReader& reader, const settings::RunSettings& run);

// The user's record knows an item by its composite ID only when the item is
// no title, has an ID of 0 or more and a composite ID other than 0 (the
// opt-out value); any other item is never recorded.
bool IsRecorded(const newsfile::NewsItem& item);
std::uint32_t CompositeIdOf(const newsfile::NewsItem& item);

// The composite ID for a table: "title" for a title, "-" for an item with a
// negative ID, else the number.
std::string CompositeIdText(const newsfile::NewsItem& item);

// The item's first text line without the blanks in front of it, or "".
std::string FirstTextOf(const newsfile::NewsItem& item);

// "FILE:LINE" of the item's first line.
std::string WhereOf(const NewsItems& news, const FileItem& item);

// An error report as the tool shows it: without avistor's "Error: " or
// "Warning: " in front and without the line end.
std::string ReportText(std::string message);

}  // namespace admin
