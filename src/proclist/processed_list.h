// The user's record of shown messages: the user data file, loaded at the start
// of a run and written back at its end, and the due decision it drives.
#pragma once

#include <cstdint>
#include <string>

#include "newsfile/news_item.h"

namespace proclist {

// Loads the user data file (unless IgnoreProcessed is set).
void GetProcessedList(const std::string& fileName);

// True once the list has storage (an entry was loaded or stored).
bool ProcessedListExists();

// Writes the list back to the user data file (unless IgnoreProcessed is set).
void PutProcessedList(const std::string& fileName);

// Frees the list at the end of the run.
void ReleaseProcessedList();

// Decides whether `item` is due and records the showing: -1 when it is not due,
// else 0 or the index of its entry.
int CheckProcessedList(const newsfile::NewsItem& item);

}  // namespace proclist
