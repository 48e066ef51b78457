// The load of a large user data file beside the reading of the news files:
// a second thread parses the lines in the written form from the front of the
// file, stores them in a record of its own and indexes them, publishing how
// many are ready; it stops at the first line it cannot take (or at the end,
// or when its reserved room is full). The main thread answers the in-order
// hits of the due decision from the ready entries; anything else joins the
// thread, takes its record over and goes on with the ordinary load from where
// the thread stopped, so that the result is the load at once's.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "debug/trace.h"
#include "identity/composite_id.h"
#include "platform/background.h"
#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace proclist {

struct PendingLoad {
  // Shared: written by the thread with release, read by the main thread with
  // acquire. A cache line of their own, so that the main thread's reads of
  // them never take away the line that the thread's stores go to.
  alignas(64) std::atomic<std::size_t> Ready{
      0};                            // entries stored, indexed and with FirstHolder set
  std::atomic<bool> Stopped{false};  // the thread does no more; Ready is final
  // Set by the main thread when it wants the record: the thread stops at its
  // next batch.
  std::atomic<bool> StopRequested{false};
  // Whether the thread has begun: a main thread that wants the record before
  // then takes the load back whole instead of waiting for the thread to be
  // scheduled, and the thread then does nothing.
  std::atomic<int> State{kNotBegun};
  static constexpr int kNotBegun = 0, kWorking = 1, kTakenBack = 2;
  // The thread's entries and first-holder flags: the first
  // HeadRoom in the head's arrays, set before Ready first grows,
  // the others in the whole record's, set before Ready goes beyond the head.
  // The room of both is reserved up front and never moves while the thread
  // runs. The main thread may raise the counts of ready entries; a count
  // raised in the head is the one that counts.
  ProcessedEntry* HeadEntries = nullptr;
  const unsigned char* HeadHolder = nullptr;
  ProcessedEntry* Entries = nullptr;
  const unsigned char* FirstHolder = nullptr;

  // The main thread's: the last Ready it read, so that the shared line is
  // read again only when the guessed entry lies beyond it.
  alignas(64) std::size_t SeenReady = 0;

  // The thread's own until it is joined (but for the counts of ready
  // entries): the head and the whole record.
  alignas(64) Record Head;
  Record Loading;
  off_t Consumed = 0;        // bytes of the file taken
  bool ReachedEnd = false;   // every byte up to the end of the file was taken
  bool ReadFailed = false;   // a read failed; the main thread reads on from Consumed
  bool WholeRecord = false;  // Loading holds the entries; otherwise the head holds them all

  // Set before the start, read by both.
  alignas(64) int Fd = -1;
  std::size_t HeadRoom = 0;  // the entries that the head holds at most
  off_t Size = 0;
  const settings::RunSettings* Run = nullptr;
  std::string FileName;
  platform::BackgroundThread Thread;
};

// Joins the thread and finishes the load on this thread (user_data_file.cpp).
void FinishPendingLoad(Record& record);

// Due's usual answer for the next item of a large file, inline, for the
// caller that decides nearly every item of it: the entry after the last one
// found holds `cid` and is its first holder, in a record that is loaded (or
// ready that far, while it loads beside the reading) and not opted out, and
// no trace is due. Answers as Due would and returns true; false, having
// changed nothing, for everything else.
inline bool DueInOrder(Record& record, std::uint32_t cid, short count, int& answer) {
  if (debug::DebugLevel >= 10 || cid == kOptOutCid) return false;
  std::size_t guess = record.NextGuess;
  ProcessedEntry* entry = nullptr;
  if (PendingLoad* load = record.Pending.get()) {
    // Only entries that the thread has been seen to publish: Due waits for
    // the others (DueFromReady).
    if (guess >= load->SeenReady) return false;
    std::uint32_t first = load->HeadEntries[0].Cid;
    if (first == kOptOutCid || first == kStopNewsCid) return false;
    bool inHead = guess < load->HeadRoom;
    entry = inHead ? &load->HeadEntries[guess] : &load->Entries[guess];
    if (entry->Cid != cid || (inHead ? load->HeadHolder[guess] : load->FirstHolder[guess]) == 0)
      return false;
  } else {
    if (!record.HasStorage || guess >= record.Entries.size()) return false;
    std::uint32_t first = record.Entries[0].Cid;
    if (first == kOptOutCid || first == kStopNewsCid) return false;
    // FirstHolder is right only for entries that the index holds.
    if (guess >= record.FirstIndex.Indexed || record.FirstIndex.Slots.empty()) return false;
    entry = &record.Entries[guess];
    if (entry->Cid != cid || record.FirstHolder[guess] == 0) return false;
  }
  record.NextGuess = guess + 1;
  if (entry->ShownCount < count) {
    ++entry->ShownCount;
    answer = static_cast<int>(guess);
  } else {
    answer = -1;
  }
  return true;
}

// Due, with its usual answer for the next item of a large file inline.
inline int DueQuickly(Record& record, const identity::ItemKey& key, short count) {
  int answer = 0;
  if (key.Id >= 0 && DueInOrder(record, identity::CompositeId(key), count, answer)) return answer;
  return Due(record, key, count);
}

// Waits for the thread of a load taken back.
void JoinPendingLoad(PendingLoad& load);

}  // namespace proclist
