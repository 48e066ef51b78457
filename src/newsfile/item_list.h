// The list of news items that are due in this run, in file order.
#pragma once

#include <functional>
#include <vector>

#include "newsfile/news_item.h"

namespace newsfile {

struct ItemList {
  std::vector<NewsItem> Items;  // the items to show; its size is the item count
  // The traced capacity: grown by 5 whenever an item is about to be appended
  // and the count plus 1 reaches it.
  int Capacity = 0;
};

// The due decision the caller supplies: -1 when the item is not due, else 0 or
// more. The list does not know who decides.
using DueDecision = std::function<int(const NewsItem&)>;

// Puts a finished item to `due` first; a due item with text that has not
// expired is moved into the list and true is returned. An item that is not
// kept stays with the caller, whose storage can serve the next item, and false
// is returned.
bool OfferNewsData(ItemList& list, NewsItem& item, const DueDecision& due);

}  // namespace newsfile
