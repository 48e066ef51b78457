// Reading every item with avistor's own reader and builder.
#include "admin/news_items.h"

#include "base/format.h"
#include "identity/composite_id.h"

namespace admin {

// Collects the items of the files into one list in reading order, each tagged with the index of
// its file, and offers the small functions that turn an item or a report into table text.
// ReadEveryItem keeps Reading current, so a report handler called during the read can find the
// file's name.
void ReadEveryItem(NewsItems& news, const std::vector<std::string>& files,
                   newsfile::NewsReader& reader, const settings::RunSettings& run) {
  news.Files = files;
  // Flags the caller set beforehand survive the resize; only added entries become false.
  news.Skip.resize(files.size(), false);
  // Items with their lines, and the builder's reports with theirs.
  reader.NumberLines = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (news.Skip[i]) continue;
    news.Reading = static_cast<int>(i);
    newsfile::ReadNewsFile(reader, files[i], run, [&](newsfile::NewsItem& item) {
      news.Items.push_back(FileItem{static_cast<int>(i), std::move(item)});
      return true;
    });
  }
  news.Reading = -1;
}

bool IsRecorded(const newsfile::NewsItem& item) {
  // The composite ID is computed only after the title and negative ID cases are ruled out.
  return !item.Title && item.ID >= 0 && CompositeIdOf(item) != 0;
}

std::uint32_t CompositeIdOf(const newsfile::NewsItem& item) {
  return identity::CompositeId(identity::ItemKey{item.ID, item.CRC16});
}

std::string CompositeIdText(const newsfile::NewsItem& item) {
  if (item.Title) return "title";
  if (item.ID < 0) return "-";
  return base::Format("%lu", static_cast<unsigned long>(CompositeIdOf(item)));
}

std::string FirstTextOf(const newsfile::NewsItem& item) {
  if (item.Lines.empty()) return std::string();
  const std::string& line = item.Lines.front();
  std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : line.substr(first);
}

std::string WhereOf(const NewsItems& news, const FileItem& item) {
  return base::Format("%s:%ld", news.Files[static_cast<std::size_t>(item.FileIndex)].c_str(),
                      item.Item.FirstLine);
}

std::string ReportText(std::string message) {
  for (const char* prefix : {"Error: ", "Warning: "}) {
    std::string p = prefix;
    if (message.compare(0, p.size(), p) == 0) {
      message.erase(0, p.size());
      // At most one prefix goes: "Error: Warning: x\r\n" becomes "Warning: x".
      break;
    }
  }
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

}  // namespace admin
