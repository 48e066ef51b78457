// The processed list and the due decision. Entries stay in storing order and
// duplicates are kept; an index from composite ID to the first entry that
// holds it gives the look-up the first-match answer of a scan from the front.
#include "proclist/processed_list.h"

#include <unordered_map>

#include "debug/trace.h"
#include "newsfile/crc16.h"
#include "proclist/load_state.h"

namespace proclist {

bool UserDataLoadIncomplete = false;

namespace {

constexpr int kCapacityStep = 10;

struct ProcessedList {
  bool HasStorage = false;
  std::vector<ProcessedEntry> Entries;  // Used is Entries.size()
  int Capacity = 0;
  bool Changed = false;
  // Composite ID to the position of the first entry that holds it, kept in
  // step with every store; later duplicates never replace the first.
  std::unordered_map<std::uint32_t, std::size_t> FirstIndex;
};

ProcessedList List;

// The position of the first entry with `cid`, or -1.
long long Find(std::uint32_t cid) {
  auto found = List.FirstIndex.find(cid);
  return found == List.FirstIndex.end() ? -1 : static_cast<long long>(found->second);
}

bool OptedOut() {
  if (!List.HasStorage || List.Entries.empty()) return false;
  std::uint32_t first = List.Entries.front().Cid;
  return first == kOptOutCid || first == kStopNewsCid;
}

}  // namespace

int AddToProcessedList(std::uint32_t cid, short shownCount) {
  TRACE(25, "In AddToProcessedList() function\n");
  if (cid == kOptOutCid && List.HasStorage) {
    TRACE(10, "Skipping add to processed list - cid = 0\n");
    return -1;
  }
  int used = static_cast<int>(List.Entries.size());
  TRACE(10, "Adding CID %lu , at position %d\n", static_cast<unsigned long>(cid), used);
  List.HasStorage = true;
  if (List.Capacity <= used + 1) {
    List.Capacity += kCapacityStep;
    TRACE(14, "Expanding list of processed IDs to %d elements\n", List.Capacity);
  }
  List.Entries.push_back(ProcessedEntry{cid, shownCount});
  List.FirstIndex.try_emplace(cid, static_cast<std::size_t>(used));
  List.Changed = true;
  return used;
}

int CheckProcessedList(const newsfile::NewsItem& item) {
  if (OptedOut()) {
    TRACE(10, "Skipping items because user shouldn't get news\n");
    return -1;
  }
  if (item.ID < 0) return 0;
  std::uint32_t cid = newsfile::CompositeId(item.ID, item.CRC16);
  // A composite ID of 0 would read as the opt-out value once stored; such an
  // item is treated like one with a negative ID: due every time, never recorded.
  if (cid == kOptOutCid) return 0;
  if (!List.HasStorage) {
    TRACE(10, "Adding news item to empty processed list\n");
    return AddToProcessedList(cid, 1);
  }
  long long found = Find(cid);
  if (found < 0) {
    TRACE(10, "Adding new news item to processed list\n");
    return AddToProcessedList(cid, 1);
  }
  TRACE(10, "Found CID %lu in processed list\n", static_cast<unsigned long>(cid));
  ProcessedEntry& entry = List.Entries[static_cast<std::size_t>(found)];
  if (entry.ShownCount < item.Count) {
    ++entry.ShownCount;
    return static_cast<int>(found);
  }
  TRACE(10, "Item has been read enough times already, skipping\n");
  return -1;
}

void ReserveProcessedEntries(std::size_t entries) {
  List.Entries.reserve(entries);
  List.FirstIndex.reserve(entries);
}

bool ProcessedListExists() {
  return List.HasStorage;
}

void ReleaseProcessedList() {
  List = ProcessedList();
  UserDataLoadIncomplete = false;
}

const std::vector<ProcessedEntry>& ProcessedEntries() {
  return List.Entries;
}

int ProcessedCapacity() {
  return List.Capacity;
}

bool ProcessedListChanged() {
  return List.Changed;
}

}  // namespace proclist
