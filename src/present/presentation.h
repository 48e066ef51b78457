// Showing the due news items on the console.
#pragma once

namespace present {

// Shows every item of the news item list: the plain ones paged with the
// enforced wait, then each one that needs an acknowledgement on a fresh screen
// with its dialogue.
void PresentNewsData();

// Erases the display and puts the cursor top left; in real mode also 50 line feeds.
void ClearScreen();

}  // namespace present
