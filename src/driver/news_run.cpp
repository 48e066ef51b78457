// Feeding the items the news reader yields to the rules of their directives
// and then to the record's due decision.
#include "driver/news_run.h"

#include <string>
#include <utility>
#include <vector>

#include "debug/trace.h"
#include "identity/composite_id.h"
#include "newsfile/audience.h"
#include "newsfile/recurrence.h"
#include "platform/accounts.h"
#include "proclist/record_load.h"

namespace driver {

namespace {

unsigned long CidOf(const newsfile::NewsItem& item) {
  return identity::CompositeId(item.ID, item.CRC16);
}

bool NamesGroups(const newsfile::Audience& audience) {
  return !audience.Included.Groups.empty() || !audience.Excluded.Groups.empty();
}

// A simple item has no expiry, recurrence, audience or title, so it is for
// this run, and only the record decides.
void OfferSimpleItem(void* owner, const newsfile::SimpleItem& item) {
  NewsRun& news = *static_cast<NewsRun*>(owner);
  int answer =
      proclist::DueQuickly(news.Record, identity::ItemKey{item.ID, item.CRC16}, item.Count);
  // Most items of a large file are not due: no call for those.
  if (answer >= 0) newsfile::KeepSimpleItem(news.Items, item, answer);
}

}  // namespace

NewsRun::NewsRun(const settings::RunSettings& run, const base::CalendarDate& today)
    : Settings(run),
      Today(today),
      Due([this](const newsfile::NewsItem& item) {
        return proclist::Due(Record, identity::ItemKey{item.ID, item.CRC16}, item.Count);
      }),
      Sink([this](newsfile::NewsItem& item) { return OfferItem(*this, item); }),
      SimpleSink(&OfferSimpleItem) {
  Reader.Today = today;
  Reader.SinkTakesPendingText = true;  // OfferItem hands the pending text on
}

bool IsForThisRun(NewsRun& news, const newsfile::NewsItem& item) {
  if (item.Expired == 1) {
    const std::string last = item.Expires ? base::FormatIsoDate(*item.Expires) : "";
    TRACE(20, "Skipping news item #%d (CID %lu), it expired on %s\n", item.ID, CidOf(item),
          last.c_str());
    return false;
  }
  if (item.Recur && !newsfile::Recurs(*item.Recur, news.Today)) {
    TRACE(20, "Skipping news item #%d (CID %lu), it does not recur on %s\n", item.ID, CidOf(item),
          base::FormatIsoDate(news.Today).c_str());
    return false;
  }
  if (item.For.Everyone()) return true;
  // The groups are looked up (through NSS, perhaps a directory server) only
  // for a list that names one.
  if (NamesGroups(item.For) && !news.Groups) {
    news.Groups = platform::GroupsOfUser(news.Settings.FullUserId);
  }
  const std::vector<std::string> noGroups;
  if (!newsfile::IsFor(item.For, news.Settings.FullUserId, news.Groups ? *news.Groups : noGroups)) {
    TRACE(20, "Skipping news item #%d (CID %lu), it is not for user '%s'\n", item.ID, CidOf(item),
          news.Settings.FullUserId.c_str());
    return false;
  }
  return true;
}

bool OfferItem(NewsRun& news, newsfile::NewsItem& item) {
  if (!IsForThisRun(news, item)) return false;
  if (item.Title) {
    newsfile::TakePendingText(item, news.Reader.PendingText);
    if (item.Lines.empty()) {
      TRACE(20, "Skipping news item #%d (CID %lu), a title without text\n", item.ID, CidOf(item));
      return false;
    }
    if (news.Title) {
      TRACE(20, "Skipping news item #%d (CID %lu), a further title\n", item.ID, CidOf(item));
      return false;
    }
    news.Title = std::move(item);
    return true;
  }
  return newsfile::OfferNewsData(news.Items, item, news.Due, &news.Reader.PendingText);
}

void ReadNewsFile(NewsRun& news, const std::string& path) {
  // Simple items go to the run's own decision only while the run reads.
  news.Reader.SimpleSink = news.SimpleSink;
  news.Reader.SimpleOwner = &news;
  newsfile::ReadNewsFile(news.Reader, path, news.Settings, news.Sink);
  news.Reader.SimpleSink = nullptr;
  news.Reader.SimpleOwner = nullptr;
}

void PlaceTitle(NewsRun& news) {
  if (!news.Title) return;
  if (news.Items.Items.empty()) {
    TRACE(20, "Not showing the title, no other news item is due\n");
    return;
  }
  news.Items.Items.insert(news.Items.Items.begin(), std::move(*news.Title));
  news.Title.reset();
}

}  // namespace driver
