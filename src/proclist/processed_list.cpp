// The processed list's index and the due decision.
#include "proclist/processed_list.h"

#include <bit>
#include <utility>

#include "debug/trace.h"
#include "proclist/record_load.h"

namespace proclist {

namespace {

std::size_t SlotOf(const CidIndex& index, std::uint32_t cid) {
  // Fibonacci hashing: the top bits of the product depend on every bit of the ID.
  std::uint64_t mixed = static_cast<std::uint64_t>(cid) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> index.Shift);
}

// The position of the first entry with `cid`, or -1.
long long FindFirst(const Record& record, std::uint32_t cid) {
  const CidIndex& index = record.FirstIndex;
  if (index.Slots.empty()) return -1;
  std::size_t mask = index.Slots.size() - 1;
  for (std::size_t i = SlotOf(index, cid);; i = (i + 1) & mask) {
    std::uint32_t slot = index.Slots[i];
    if (slot == 0) return -1;
    if (record.Entries[slot - 1].Cid == cid) return static_cast<long long>(slot) - 1;
  }
}

// Puts entry `position` into the table unless an earlier entry holds its
// composite ID; true when it is the first holder.
bool Insert(Record& record, std::size_t position) {
  CidIndex& index = record.FirstIndex;
  std::uint32_t cid = record.Entries[position].Cid;
  std::size_t mask = index.Slots.size() - 1;
  for (std::size_t i = SlotOf(index, cid);; i = (i + 1) & mask) {
    std::uint32_t& slot = index.Slots[i];
    if (slot == 0) {
      slot = static_cast<std::uint32_t>(position + 1);
      return true;
    }
    if (record.Entries[slot - 1].Cid == cid) return false;
  }
}

// A table of at least twice `entries` slots; a new size means that every
// entry is inserted again.
void Reserve(Record& record, std::size_t entries) {
  CidIndex& index = record.FirstIndex;
  std::size_t size = index.Slots.empty() ? 64 : index.Slots.size();
  while (entries * 2 > size) size *= 2;
  if (size == index.Slots.size()) return;
  index.Slots.assign(size, 0);
  index.Shift = 64 - std::countr_zero(size);
  index.Indexed = 0;
}

// Inserts the entries from Indexed on; the slot of the entry a few places
// ahead is fetched while the current one is inserted, so that the cache
// misses of a large table overlap instead of coming one after the other.
void IndexFromIndexed(Record& record) {
  CidIndex& index = record.FirstIndex;
  std::size_t n = record.Entries.size();
  Reserve(record, n);
  // The flags there are already are right whatever the table (a new table
  // only takes the same entries again), and are not written again: a load
  // beside the reading publishes them as they are set.
  std::size_t flagged = record.FirstHolder.size();
  record.FirstHolder.resize(n);
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = index.Indexed; i < n; ++i) {
    if (i + kAhead < n) {
      __builtin_prefetch(&index.Slots[SlotOf(index, record.Entries[i + kAhead].Cid)], 1);
    }
    bool first = Insert(record, i);
    if (i >= flagged) record.FirstHolder[i] = first ? 1 : 0;
  }
  index.Indexed = n;
}

void EnsureIndexed(Record& record) {
  if (record.FirstIndex.Indexed != record.Entries.size() || record.FirstIndex.Slots.empty()) {
    IndexFromIndexed(record);
  }
}

// The in-order hit of Due while the load goes on beside the reading
// (DueInOrder), once the thread has made the guessed entry ready: when it is
// not ready yet, this waits for the thread to get there or to stop. False
// for everything else, which the caller leaves to the finished load.
bool DueFromReady(Record& record, const identity::ItemKey& key, short count, int& answer) {
  if (debug::DebugLevel >= 10 || key.Id < 0) return false;
  std::uint32_t cid = identity::CompositeId(key);
  if (cid == kOptOutCid) return false;
  PendingLoad& load = *record.Pending;
  std::size_t guess = record.NextGuess;
  if (guess >= load.SeenReady) {
    std::size_t ready = load.Ready.load(std::memory_order_acquire);
    while (ready <= guess) {
      if (load.Stopped.load(std::memory_order_acquire)) {
        ready = load.Ready.load(std::memory_order_acquire);
        if (ready <= guess) return false;
        break;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      ready = load.Ready.load(std::memory_order_acquire);
    }
    load.SeenReady = ready;
  }
  return DueInOrder(record, cid, count, answer);
}

// The position of the first entry with `cid`, or -1. The guessed entry answers
// only when it is the first holder of its composite ID.
long long Find(Record& record, std::uint32_t cid) {
  EnsureIndexed(record);
  std::size_t guess = record.NextGuess;
  if (guess < record.Entries.size() && record.Entries[guess].Cid == cid &&
      record.FirstHolder[guess]) {
    return static_cast<long long>(guess);
  }
  return FindFirst(record, cid);
}

// The record as a const reader sees it: finished first.
const Record& Finished(const Record& record) {
  FinishLoading(record);
  return record;
}

}  // namespace

Record::Record() = default;

// A copy or a move takes the other record finished.
Record::Record(const Record& other)
    : RecordState((FinishLoading(other), static_cast<const RecordState&>(other))) {}

Record::Record(Record&& other)
    : RecordState((FinishLoading(other), std::move(static_cast<RecordState&>(other)))) {}

Record& Record::operator=(const Record& other) {
  if (this == &other) return *this;
  FinishLoading(*this);
  RecordState::operator=(Finished(other));
  return *this;
}

Record& Record::operator=(Record&& other) {
  if (this == &other) return *this;
  FinishLoading(*this);
  FinishLoading(other);
  RecordState::operator=(std::move(static_cast<RecordState&>(other)));
  return *this;
}

Record::~Record() {
  FinishLoading(*this);
  if (TakenBack) JoinPendingLoad(*TakenBack);
}

void FinishLoading(const Record& record) {
  // Never truly const while pending: only a record that GetProcessedList was
  // given can be.
  if (record.Pending) FinishPendingLoad(const_cast<Record&>(record));
}

bool OptedOut(const Record& record) {
  FinishLoading(record);
  if (!record.HasStorage || record.Entries.empty()) return false;
  std::uint32_t first = record.Entries.front().Cid;
  return first == kOptOutCid || first == kStopNewsCid;
}

const ProcessedEntry* FindEntry(Record& record, std::uint32_t cid) {
  FinishLoading(record);
  long long found = Find(record, cid);
  return found < 0 ? nullptr : &record.Entries[static_cast<std::size_t>(found)];
}

int AddToProcessedList(Record& record, std::uint32_t cid, short shownCount) {
  FinishLoading(record);
  TRACE(25, "In AddToProcessedList() function\n");
  if (cid == kOptOutCid && record.HasStorage) {
    TRACE(10, "Skipping add to processed list - cid = 0\n");
    return -1;
  }
  int used = static_cast<int>(record.Entries.size());
  TRACE(10, "Adding CID %lu , at position %d\n", static_cast<unsigned long>(cid), used);
  record.HasStorage = true;
  if (record.Capacity <= used + 1) {
    record.Capacity += kProcessedCapacityStep;
    TRACE(14, "Expanding list of processed IDs to %d elements\n", record.Capacity);
  }
  record.Entries.push_back(ProcessedEntry{cid, shownCount});
  IndexFromIndexed(record);
  record.Changed = true;
  return used;
}

int Due(Record& record, const identity::ItemKey& key, short count) {
  if (record.Pending) {
    int answer = 0;
    if (DueFromReady(record, key, count, answer)) return answer;
    FinishLoading(record);
  }
  if (OptedOut(record)) {
    TRACE(10, "Skipping items because user shouldn't get news\n");
    return -1;
  }
  if (key.Id < 0) return 0;
  std::uint32_t cid = identity::CompositeId(key);
  // A composite ID of 0 would read as the opt-out value once stored; such an
  // item is treated like one with a negative ID: due every time, never recorded.
  if (cid == kOptOutCid) return 0;
  if (!record.HasStorage) {
    TRACE(10, "Adding news item to empty processed list\n");
    return AddToProcessedList(record, cid, 1);
  }
  long long found = Find(record, cid);
  if (found < 0) {
    TRACE(10, "Adding new news item to processed list\n");
    return AddToProcessedList(record, cid, 1);
  }
  TRACE(10, "Found CID %lu in processed list\n", static_cast<unsigned long>(cid));
  record.NextGuess = static_cast<std::size_t>(found) + 1;
  ProcessedEntry& entry = record.Entries[static_cast<std::size_t>(found)];
  if (entry.ShownCount < count) {
    ++entry.ShownCount;
    return static_cast<int>(found);
  }
  TRACE(10, "Item has been read enough times already, skipping\n");
  return -1;
}

void ReserveProcessedEntries(Record& record, std::size_t entries) {
  FinishLoading(record);
  record.Entries.reserve(entries);
  record.FirstHolder.reserve(entries);
}

void ReserveProcessedIndex(Record& record, std::size_t entries) {
  FinishLoading(record);
  Reserve(record, entries);
}

void IndexProcessedEntries(Record& record) {
  FinishLoading(record);
  IndexFromIndexed(record);
}

void ReleaseProcessedIndex(Record& record) {
  FinishLoading(record);
  decltype(record.FirstIndex.Slots)().swap(record.FirstIndex.Slots);
  std::vector<unsigned char>().swap(record.FirstHolder);
  record.FirstIndex.Indexed = 0;
  record.FirstIndex.Shift = 64;
}

bool ProcessedListExists(const Record& record) {
  FinishLoading(record);
  return record.HasStorage;
}

const EntryVector& ProcessedEntries(const Record& record) {
  FinishLoading(record);
  return record.Entries;
}

int ProcessedCapacity(const Record& record) {
  FinishLoading(record);
  return record.Capacity;
}

bool ProcessedListChanged(const Record& record) {
  FinishLoading(record);
  return record.Changed;
}

}  // namespace proclist
