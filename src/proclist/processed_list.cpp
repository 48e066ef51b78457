// The processed list and the due decision. Entries stay in storing order and
// duplicates are kept; an index from composite ID to the first entry that
// holds it gives the look-up the first-match answer of a scan from the front.
#include "proclist/processed_list.h"

#include <bit>

#include "debug/trace.h"
#include "newsfile/crc16.h"
#include "proclist/load_state.h"

namespace proclist {

bool UserDataLoadIncomplete = false;

namespace {

constexpr int kCapacityStep = 10;

// Composite ID to the position of the first entry that holds it: open
// addressing with linear probing in one flat array, so that a look-up costs a
// single cache miss even for a record of a hundred thousand entries.
struct CidIndex {
  struct Slot {
    std::uint32_t Cid;
    std::uint32_t PositionPlusOne;  // 0: the slot is free
  };
  std::vector<Slot> Slots;  // a power of two, at most half full
  std::size_t Filled = 0;
  int Shift = 64;  // 64 - log2(Slots.size())
};

std::size_t SlotOf(const CidIndex& index, std::uint32_t cid) {
  // Fibonacci hashing: the top bits of the product depend on every bit of the ID.
  std::uint64_t mixed = static_cast<std::uint64_t>(cid) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> index.Shift);
}

// The position of the first entry with `cid`, or -1.
long long FindFirst(const CidIndex& index, std::uint32_t cid) {
  if (index.Slots.empty()) return -1;
  for (std::size_t i = SlotOf(index, cid);; i = (i + 1) & (index.Slots.size() - 1)) {
    const CidIndex::Slot& slot = index.Slots[i];
    if (slot.PositionPlusOne == 0) return -1;
    if (slot.Cid == cid) return static_cast<long long>(slot.PositionPlusOne) - 1;
  }
}

void PlaceSlot(CidIndex& index, CidIndex::Slot entry) {
  std::size_t i = SlotOf(index, entry.Cid);
  while (index.Slots[i].PositionPlusOne != 0) i = (i + 1) & (index.Slots.size() - 1);
  index.Slots[i] = entry;
}

// Makes room for `entries` composite IDs without passing half the slots.
void Reserve(CidIndex& index, std::size_t entries) {
  std::size_t size = index.Slots.empty() ? 64 : index.Slots.size();
  while (entries * 2 > size) size *= 2;
  if (size == index.Slots.size()) return;
  std::vector<CidIndex::Slot> old = std::move(index.Slots);
  index.Slots.assign(size, CidIndex::Slot{0, 0});
  index.Shift = 64 - std::countr_zero(size);
  for (const CidIndex::Slot& slot : old) {
    if (slot.PositionPlusOne != 0) PlaceSlot(index, slot);
  }
}

// Records `position` for `cid` unless an earlier entry already holds it;
// true when it does. One walk of the probe sequence does both.
bool NoteFirst(CidIndex& index, std::uint32_t cid, std::size_t position) {
  Reserve(index, index.Filled + 1);
  for (std::size_t i = SlotOf(index, cid);; i = (i + 1) & (index.Slots.size() - 1)) {
    CidIndex::Slot& slot = index.Slots[i];
    if (slot.PositionPlusOne == 0) {
      slot = CidIndex::Slot{cid, static_cast<std::uint32_t>(position + 1)};
      ++index.Filled;
      return true;
    }
    if (slot.Cid == cid) return false;
  }
}

struct ProcessedList {
  bool HasStorage = false;
  std::vector<ProcessedEntry> Entries;  // Used is Entries.size()
  int Capacity = 0;
  bool Changed = false;
  CidIndex FirstIndex;  // kept in step with every store
  // Where the last found entry stood: a user's record mostly lists the items
  // in the order of the news data files, so the entry after it is tried first.
  std::size_t NextGuess = 0;
  // Per entry: 1 when no earlier entry holds its composite ID, so that a
  // guessed entry can answer a look-up without the index.
  std::vector<unsigned char> FirstHolder;
};

ProcessedList List;

// The position of the first entry with `cid`, or -1. The guessed entry answers
// only when it is the first holder of its composite ID.
long long Find(std::uint32_t cid) {
  std::size_t guess = List.NextGuess;
  if (guess < List.Entries.size() && List.Entries[guess].Cid == cid && List.FirstHolder[guess]) {
    return static_cast<long long>(guess);
  }
  return FindFirst(List.FirstIndex, cid);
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
  List.FirstHolder.push_back(NoteFirst(List.FirstIndex, cid, static_cast<std::size_t>(used)) ? 1
                                                                                             : 0);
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
  List.NextGuess = static_cast<std::size_t>(found) + 1;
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
  List.FirstHolder.reserve(entries);
  Reserve(List.FirstIndex, entries);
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
