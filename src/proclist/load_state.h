// State shared by the processed list and the user data file code: whether the
// load left entries of an existing file unread.
#pragma once

#include <cstddef>

namespace proclist {

// Set when the user data file exists but could not be read whole; a save would
// then replace entries that were never loaded, so it is refused. Cleared by
// the load and by the release.
extern bool UserDataLoadIncomplete;

// Makes room for about `entries` entries before a load; storage only, the
// traced capacity is not touched.
void ReserveProcessedEntries(std::size_t entries);

}  // namespace proclist
