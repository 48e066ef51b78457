// Collecting the due items: every finished item is put to the due check first,
// and only a due item with text that has not expired is kept.
#include "newsfile/item_list.h"

#include <utility>

#include "debug/trace.h"
#include "proclist/processed_list.h"

namespace newsfile {

std::vector<NewsItem> NewsItemList;
int NewsItemCapacity = 0;

namespace {
constexpr int kItemListStep = 5;
}

void AddNewsData(NewsItem item) {
  // An item that is not kept is freed with `item`.
  OfferNewsData(item);
}

bool OfferNewsData(NewsItem& item) {
  TRACE(10, "In AddNewsData\n");
  int answer = proclist::CheckProcessedList(item);
  if (answer >= 0 && !item.Lines.empty() && item.Expired != 1) {
    if (static_cast<int>(NewsItemList.size()) + 1 >= NewsItemCapacity) {
      NewsItemCapacity += kItemListStep;
      TRACE(14, "Expanding list of news data items to %d elements\n", NewsItemCapacity);
    }
    NewsItemList.push_back(std::move(item));
    return true;
  }
  TRACE(10, "Skipping news item #%d, it expired (%hd) or has been given already (%hd)\n", item.ID,
        static_cast<short>(item.Expired), static_cast<short>(answer));
  return false;
}

void ReleaseNewsItemList() {
  NewsItemList.clear();
  NewsItemList.shrink_to_fit();
  NewsItemCapacity = 0;
}

}  // namespace newsfile
