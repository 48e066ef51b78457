// The user's record of shown messages and the due decision it drives. The
// record knows items only by their key; the run sequence owns the record and
// feeds it the items the news reader yields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "identity/composite_id.h"

namespace proclist {

// One item that was found due for this user, and how often.
struct ProcessedEntry {
  std::uint32_t Cid;
  short ShownCount;
};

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

// The record of one run: entries stay in storing order and duplicates are
// kept; the index gives a look-up the first-match answer of a scan from the
// front.
struct Record {
  bool HasStorage = false;
  std::vector<ProcessedEntry> Entries;  // in storing order; its size is the used count
  int Capacity = 0;                     // traced, grown in steps of 10
  bool Changed = false;
  CidIndex FirstIndex;  // kept in step with every store
  // Where the last found entry stood: a user's record mostly lists the items
  // in the order of the news data files, so the entry after it is tried first.
  std::size_t NextGuess = 0;
  // Per entry: 1 when no earlier entry holds its composite ID, so that a
  // guessed entry can answer a look-up without the index.
  std::vector<unsigned char> FirstHolder;
  // Set when the user data file exists but could not be read whole; a save
  // would then replace entries that were never loaded, so it is refused.
  bool LoadIncomplete = false;
};

// A first entry with one of these composite IDs means that the user gets no
// news. 0 is the program's own opt-out value; 4294967295 is how the "-1" that
// the manual tells administrators to write reads.
inline constexpr std::uint32_t kOptOutCid = 0;
inline constexpr std::uint32_t kStopNewsCid = 0xFFFFFFFFu;

// True when the record's first entry says that the user gets no news.
bool OptedOut(const Record& record);

// The entry that the due decision would find for `cid` (the first one that
// holds it), or null; changes nothing, for readers of a record that decide
// nothing.
const ProcessedEntry* FindEntry(const Record& record, std::uint32_t cid);

// Decides whether the item with `key`, to be shown `count` times in all, is
// due and records the showing: -1 when it is not due, else 0 or the index of
// its entry.
int Due(Record& record, const identity::ItemKey& key, short count);

// The one operation that stores an entry: appends it and returns its index, or
// -1 when it is refused (a composite ID of 0 that would not be the first entry).
int AddToProcessedList(Record& record, std::uint32_t cid, short shownCount);

// Makes room for about `entries` entries before a load; storage only, the
// traced capacity is not touched.
void ReserveProcessedEntries(Record& record, std::size_t entries);

// True once the record has storage (an entry was loaded or stored).
bool ProcessedListExists(const Record& record);

// The entries in the order they were stored.
const std::vector<ProcessedEntry>& ProcessedEntries(const Record& record);

// The traced capacity (grown in steps of 10) and the changed flag.
int ProcessedCapacity(const Record& record);
bool ProcessedListChanged(const Record& record);

}  // namespace proclist
