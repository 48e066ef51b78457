// Temporary: the item list is not built yet.
#include "newsfile/item_list.h"
namespace newsfile {
std::vector<NewsItem> NewsItemList;
void AddNewsData(NewsItem) {}
void ReleaseNewsItemList() { NewsItemList.clear(); }
}  // namespace newsfile
