// The item builder: turns one group of lines of the line buffer into a news
// item, applying its directives and computing its CRC.
#pragma once

#include <optional>

#include "newsfile/news_item.h"

namespace newsfile {

// Builds the item from slots 0 to count-1 of the line buffer and passes it to
// AddNewsData; an empty or blank group is dropped with a trace line.
void NewNewsData(int count);

// The building alone: the item that NewNewsData would pass on, or none for an
// empty or blank group. May change the slots in place (trailing white space,
// upper-cased #ACK arguments).
std::optional<NewsItem> BuildNewsItem(int count);

// Frees the storage the builder keeps for reuse; part of the line buffer's release.
void ReleaseBuilderStorage();

}  // namespace newsfile
