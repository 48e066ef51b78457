// The list of news items that are due in this run, in file order.
#pragma once

#include <vector>

#include "newsfile/news_item.h"

namespace newsfile {

// The items to show; its size is the item count.
extern std::vector<NewsItem> NewsItemList;

// The traced capacity of the list: grown by 5 whenever an item is about to be
// appended and the count plus 1 reaches it.
extern int NewsItemCapacity;

// Takes a finished item over: appends it when it is due and has text, else drops it.
void AddNewsData(NewsItem item);

// AddNewsData for a caller that reuses its item: a kept item is moved into the
// list and true is returned; an item that is not kept stays with the caller,
// whose storage can serve the next item, and false is returned.
bool OfferNewsData(NewsItem& item);

// Frees every item at the end of the run.
void ReleaseNewsItemList();

}  // namespace newsfile
