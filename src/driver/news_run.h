// What the run owns while it reads the news data files: the reader, the list
// of due items and the user's record, and the wiring between them. The reader
// and the record do not know each other; this is where each item the reader
// yields is put to the record's due decision.
#pragma once

#include <string>

#include "newsfile/item_list.h"
#include "newsfile/reader.h"
#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace driver {

struct NewsRun {
  explicit NewsRun(const settings::RunSettings& run);

  const settings::RunSettings& Settings;
  newsfile::NewsReader Reader;
  newsfile::ItemList Items;
  proclist::Record Record;
  // The record's decision on one item, made once per run.
  newsfile::DueDecision Due;
  // Offers each finished item to Items with Due; made once per run.
  newsfile::ItemSink Sink;

  NewsRun(const NewsRun&) = delete;
  NewsRun& operator=(const NewsRun&) = delete;
};

// Offers one finished item: the record decides whether it is due (and
// records the showing), and a due item with text is kept. True when the list
// took the item over.
bool OfferItem(NewsRun& news, newsfile::NewsItem& item);

// Reads one news data file, keeping its due items.
void ReadNewsFile(NewsRun& news, const std::string& path);

}  // namespace driver
