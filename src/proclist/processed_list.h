// The user's record of shown messages and the due decision it drives. The
// record knows items only by their key; the run sequence owns the record and
// feeds it the items the news reader yields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/populated_allocator.h"
#include "identity/composite_id.h"

namespace proclist {

// One item that was found due for this user, and how often.
struct ProcessedEntry {
  std::uint32_t Cid;
  short ShownCount;
};

// The entries of a record; a large record's array is mapped with its pages in
// place, as the load fills it at once.
using EntryVector = std::vector<ProcessedEntry, base::PopulatedAllocator<ProcessedEntry>>;

// Composite ID to the position of the first entry that holds it: open
// addressing with linear probing in one flat array of positions, the composite
// IDs themselves being read from the entries. Four bytes a slot keep the table
// small enough that a record of a hundred thousand entries costs about 18
// bytes an entry in all.
struct CidIndex {
  std::vector<std::uint32_t, base::PopulatedAllocator<std::uint32_t>>
      Slots;                // position + 1, 0 for a free slot; a power of two, at most half full
  std::size_t Indexed = 0;  // entries [0, Indexed) are in the table
  int Shift = 64;           // 64 - log2(Slots.size())
};

// A load of the user data file that goes on beside the reading of the news
// files (record_load.h).
struct PendingLoad;

// The record's contents: entries stay in storing order and duplicates are
// kept; the index gives a look-up the first-match answer of a scan from the
// front.
struct RecordState {
  bool HasStorage = false;
  EntryVector Entries;  // in storing order; its size is the used count
  int Capacity = 0;     // traced, grown in steps of 10
  bool Changed = false;
  // Kept in step with every store once built; a bulk load builds it in one
  // pass at its end, and ReleaseProcessedIndex gives its memory back.
  CidIndex FirstIndex;
  // Where the last found entry stood: a user's record mostly lists the items
  // in the order of the news data files, so the entry after it is tried first.
  std::size_t NextGuess = 0;
  // Per entry: 1 when no earlier entry holds its composite ID, so that a
  // guessed entry can answer a look-up without the index.
  std::vector<unsigned char> FirstHolder;
  // Set when the user data file exists but could not be read whole; a save
  // would then replace entries that were never loaded, so it is refused.
  bool LoadIncomplete = false;
  // Set when the user data file belongs to another user: it was not loaded and
  // is not replaced.
  bool NotOwnFile = false;
  // The counts of the entries the load stored (the first ones of Entries), so
  // that the save can tell what this run added.
  std::vector<short> LoadedCounts;
};

// The record of one run. While a load goes on beside the reading (Pending is
// set), only the in-order hit of Due is answered from the entries loaded so
// far; every other use (each function below, a copy, a move, the destructor)
// finishes the load first, so that it sees the record as a load at once
// would have left it. Code that reads the fields directly calls
// FinishLoading before.
struct Record : RecordState {
  Record();
  Record(const Record& other);
  Record(Record&& other);
  Record& operator=(const Record& other);
  Record& operator=(Record&& other);
  ~Record();

  std::unique_ptr<PendingLoad> Pending;
  // A load taken back before its thread began, kept until the thread, which
  // only looks at it and returns, is joined by the destructor.
  std::unique_ptr<PendingLoad> TakenBack;
};

// Finishes a load that goes on beside the reading, on this thread; nothing
// when there is none. A record whose load is pending is never truly const:
// the const readers below finish it too.
void FinishLoading(const Record& record);

// A first entry with one of these composite IDs means that the user gets no
// news. 0 is the program's own opt-out value; 4294967295 is how the "-1" that
// the manual tells administrators to write reads.
inline constexpr std::uint32_t kOptOutCid = 0;
inline constexpr std::uint32_t kStopNewsCid = 0xFFFFFFFFu;

// The traced capacity grows in steps of this many entries.
inline constexpr int kProcessedCapacityStep = 10;

// True when the record's first entry says that the user gets no news.
bool OptedOut(const Record& record);

// The entry that the due decision would find for `cid` (the first one that
// holds it), or null, for readers of a record that decide nothing: no entry
// changes (the look-up index may be built).
const ProcessedEntry* FindEntry(Record& record, std::uint32_t cid);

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

// Makes the index's table large enough for `entries` entries, so that
// indexing them later never builds it anew.
void ReserveProcessedIndex(Record& record, std::size_t entries);

// Stores like AddToProcessedList (the same refusal of a composite ID of 0,
// capacity and changed flag) but prints no trace line and leaves the index to
// IndexProcessedEntries. For a load in which no trace of the store is due.
inline void StoreUntraced(Record& record, std::uint32_t cid, short shownCount) {
  if (record.Pending) FinishLoading(record);
  if (cid == kOptOutCid && record.HasStorage) return;
  record.HasStorage = true;
  int used = static_cast<int>(record.Entries.size());
  if (record.Capacity <= used + 1) record.Capacity += kProcessedCapacityStep;
  record.Entries.push_back(ProcessedEntry{cid, shownCount});
  record.Changed = true;
}

// Brings the index up to date with every entry stored, in one pass that
// prefetches the slots ahead of the inserts.
void IndexProcessedEntries(Record& record);

// Frees the index once no more look-ups are expected; a later look-up or
// store builds it again.
void ReleaseProcessedIndex(Record& record);

// True once the record has storage (an entry was loaded or stored).
bool ProcessedListExists(const Record& record);

// The entries in the order they were stored.
const EntryVector& ProcessedEntries(const Record& record);

// The traced capacity (grown in steps of 10) and the changed flag.
int ProcessedCapacity(const Record& record);
bool ProcessedListChanged(const Record& record);

}  // namespace proclist
