// Collecting the due items: every finished item is put to the due decision
// first, and only a due item with text that has not expired is kept.
#include "newsfile/item_list.h"

#include <utility>

#include "debug/trace.h"

namespace newsfile {

namespace {
constexpr int kItemListStep = 5;
}

bool OfferNewsData(ItemList& list, NewsItem& item, const DueDecision& due,
                   const std::vector<std::string_view>* pendingText) {
  TRACE(10, "In AddNewsData\n");
  // Even an expired or empty item is put to `due`, and this happens before any pending text is
  // copied in.
  int answer = due(item);
  bool pending = pendingText != nullptr && !pendingText->empty();
  if (answer >= 0 && (pending || !item.Lines.empty()) && item.Expired != 1) {
    // Capacity is counted apart from the vector's own: the first item raises it from 0 to 5, and
    // the fifth raises it to 10, as 4 + 1 reaches 5.
    if (static_cast<int>(list.Items.size()) + 1 >= list.Capacity) {
      list.Capacity += kItemListStep;
      TRACE(14, "Expanding list of news data items to %d elements\n", list.Capacity);
    }
    // This must come before the move, since the list takes the item with the lines it holds at
    // that moment.
    if (pending) item.Lines.assign(pendingText->begin(), pendingText->end());
    list.Items.push_back(std::move(item));
    return true;
  }
  TRACE(10, "Skipping news item #%d, it expired (%hd) or has been given already (%hd)\n", item.ID,
        static_cast<short>(item.Expired), static_cast<short>(answer));
  return false;
}

void KeepSimpleItem(ItemList& list, const SimpleItem& item, int answer) {
  if (answer < 0 || item.LineCount == 0) return;
  if (static_cast<int>(list.Items.size()) + 1 >= list.Capacity) list.Capacity += kItemListStep;
  NewsItem& kept = list.Items.emplace_back();
  kept.ID = item.ID;
  kept.CRC16 = item.CRC16;
  kept.Count = item.Count;
  kept.Lines.assign(item.Lines, item.Lines + item.LineCount);
}

void TakePendingText(NewsItem& item, std::vector<std::string_view>& pendingText) {
  if (pendingText.empty()) return;
  item.Lines.assign(pendingText.begin(), pendingText.end());
  // Emptied so that a second call returns early and leaves the item's lines alone.
  pendingText.clear();
}

}  // namespace newsfile
