// The three-way merge of a record. Look-ups find the first holder of a
// composite ID, so the first holder is the one that carries the counts; later
// duplicates are copied as they are.
#include "proclist/record_merge.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace proclist {

namespace {

using FirstHolders = std::unordered_map<std::uint32_t, std::size_t>;

FirstHolders IndexFirstHolders(const EntryVector& entries) {
  FirstHolders first;
  first.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) first.emplace(entries[i].Cid, i);
  return first;
}

short Saturated(long value) {
  if (value > SHRT_MAX) return SHRT_MAX;
  if (value < SHRT_MIN) return SHRT_MIN;
  return static_cast<short>(value);
}

}  // namespace

EntryVector MergeRecord(const EntryVector& loaded, const EntryVector& now,
                        const EntryVector& current) {
  const FirstHolders atLoad = IndexFirstHolders(loaded);
  const FirstHolders onDisk = IndexFirstHolders(current);

  // What this run added, per composite ID, in the order of its first holder
  // in this run's list.
  struct Addition {
    std::uint32_t Cid;
    long Added;
  };
  std::vector<Addition> additions;
  FirstHolders seen;
  for (const ProcessedEntry& e : now) {
    if (!seen.emplace(e.Cid, additions.size()).second) continue;
    auto before = atLoad.find(e.Cid);
    long added = before == atLoad.end() ? e.ShownCount
                                        : long{e.ShownCount} - loaded[before->second].ShownCount;
    additions.push_back({e.Cid, added});
  }

  EntryVector merged = current;
  for (const Addition& a : additions) {
    auto there = onDisk.find(a.Cid);
    if (there != onDisk.end()) {
      ProcessedEntry& e = merged[there->second];
      e.ShownCount = Saturated(long{e.ShownCount} + a.Added);
    } else if (a.Added > 0 && a.Cid != kOptOutCid) {
      merged.push_back({a.Cid, Saturated(a.Added)});
    }
  }
  return merged;
}

}  // namespace proclist
