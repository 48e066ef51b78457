// The user's record of shown messages: the user data file, loaded at the start
// of a run and written back at its end, and the due decision it drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// One item that was found due for this user, and how often.
struct ProcessedEntry {
  std::uint32_t Cid;
  short ShownCount;
};

// A first entry with one of these composite IDs means that the user gets no
// news. 0 is the program's own opt-out value; 4294967295 is how the "-1" that
// the manual tells administrators to write reads.
inline constexpr std::uint32_t kOptOutCid = 0;
inline constexpr std::uint32_t kStopNewsCid = 0xFFFFFFFFu;

// The one operation that stores an entry: appends it and returns its index, or
// -1 when it is refused (a composite ID of 0 that would not be the first entry).
int AddToProcessedList(std::uint32_t cid, short shownCount);

// The entries in the order they were stored.
const std::vector<ProcessedEntry>& ProcessedEntries();

// The traced capacity (grown in steps of 10) and the changed flag.
int ProcessedCapacity();
bool ProcessedListChanged();

}  // namespace proclist
