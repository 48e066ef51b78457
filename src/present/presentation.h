// Showing the due news items on the console.
#pragma once

#include <vector>

#include "newsfile/news_item.h"
#include "settings/run_settings.h"

namespace present {

// Shows every item of `items`: the plain ones paged with the enforced wait,
// then each one that needs an acknowledgement on a fresh screen with its
// dialogue. False when keyboard input ended before an acknowledgement was
// given; the presentation then stops at once.
bool PresentNewsData(const std::vector<newsfile::NewsItem>& items,
                     const settings::RunSettings& run);

// Erases the display and puts the cursor top left; in real mode also 50 line feeds.
void ClearScreen(const settings::RunSettings& run);

}  // namespace present
