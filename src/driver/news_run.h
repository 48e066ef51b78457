// What the run owns while it reads the news data files: the reader, the list
// of due items and the user's record, and the wiring between them. The reader
// and the record do not know each other; this is where each item the reader
// yields is first put to the rules of its own directives (expiry, recurrence,
// audience) and then to the record's due decision.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/calendar_date.h"
#include "newsfile/item_list.h"
#include "newsfile/reader.h"
#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace driver {

struct NewsRun {
  NewsRun(const settings::RunSettings& run, const base::CalendarDate& today);

  const settings::RunSettings& Settings;
  // The run's local date: an item's expiry and recurrence are decided for it.
  const base::CalendarDate Today;
  newsfile::NewsReader Reader;
  newsfile::ItemList Items;
  proclist::Record Record;
  // The first title of the run that is for this user today.
  std::optional<newsfile::NewsItem> Title;
  // The groups of the account that the user ID names, looked up once, when
  // the first item that names a group is decided.
  std::optional<std::vector<std::string>> Groups;
  // The record's decision on one item, made once per run.
  newsfile::DueDecision Due;
  // Offers each finished item to Items with Due; made once per run.
  newsfile::ItemSink Sink;
  // Decides a simple item (see newsfile::SimpleItem) as Sink would, without
  // a NewsItem; handed to the reader for the run's own reading, with the run
  // as its owner. Null: every item goes to Sink.
  void (*SimpleSink)(void* owner, const newsfile::SimpleItem& item);

  NewsRun(const NewsRun&) = delete;
  NewsRun& operator=(const NewsRun&) = delete;
};

// Whether `item` exists for this user on the run's day: not expired, for this
// user by its #INCLUDE and #EXCLUDE, and on a day of its #RECUR. An item that
// is not is traced at level 20 with the reason.
bool IsForThisRun(NewsRun& news, const newsfile::NewsItem& item);

// Offers one finished item. An item that is not for this run is dropped
// before the record is asked, so it is neither shown nor recorded; the first
// title is kept aside; for the others the record decides whether they are
// due (and records the showing), and a due item with text is kept. True when
// the run took the item over.
bool OfferItem(NewsRun& news, newsfile::NewsItem& item);

// Reads one news data file, keeping its due items.
void ReadNewsFile(NewsRun& news, const std::string& path);

// After the last file: puts the run's title in front of the due items, when
// there are any; with nothing else to show, the title is not shown either.
void PlaceTitle(NewsRun& news);

}  // namespace driver
