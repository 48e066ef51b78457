// The list of news items that are due in this run, in file order.
#pragma once

#include <functional>
#include <string_view>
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
// is returned. `pendingText`, when given and not empty, holds the item's text
// lines not yet copied into it (see NewsReader::PendingText); they are copied
// only into an item that is kept, and the due decision does not see them.
bool OfferNewsData(ItemList& list, NewsItem& item, const DueDecision& due,
                   const std::vector<std::string_view>* pendingText = nullptr);

// For a simple item that the due decision has answered with `answer`: a due
// item with text is copied into the list, as OfferNewsData would keep it.
void KeepSimpleItem(ItemList& list, const SimpleItem& item, int answer);

// Copies the text lines still pending for `item` into it, for an owner that
// keeps the item by other means than OfferNewsData.
void TakePendingText(NewsItem& item, std::vector<std::string_view>& pendingText);

}  // namespace newsfile
