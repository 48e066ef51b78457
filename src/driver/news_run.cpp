// Feeding the items the news reader yields to the record's due decision.
#include "driver/news_run.h"

namespace driver {

NewsRun::NewsRun(const settings::RunSettings& run)
    : Settings(run),
      Due([this](const newsfile::NewsItem& item) {
        return proclist::Due(Record, identity::ItemKey{item.ID, item.CRC16}, item.Count);
      }),
      Sink([this](newsfile::NewsItem& item) { return OfferItem(*this, item); }) {}

bool OfferItem(NewsRun& news, newsfile::NewsItem& item) {
  return newsfile::OfferNewsData(news.Items, item, news.Due);
}

void ReadNewsFile(NewsRun& news, const std::string& path) {
  newsfile::ReadNewsFile(news.Reader, path, news.Settings, news.Sink);
}

}  // namespace driver
