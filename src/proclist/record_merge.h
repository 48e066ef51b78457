// The merge of a save made under the record lock: what this run did to the
// record is applied to the record as it is now on disk, so that two runs of one
// user that overlap both keep what they recorded.
#pragma once

#include <vector>

#include "proclist/processed_list.h"

namespace proclist {

// Merges three versions of one user's record:
//   loaded  - the entries as this run loaded them at its start,
//   now     - the entries as they are in memory at the save,
//   current - the entries of the record as it is on disk now, read under the lock.
// For each composite ID the saved count is the current count plus what this run
// added (its count now minus its count at load; an entry this run added counts
// whole). The result holds the current entries in their order, each with this
// run's addition applied to its first holder; then, in this run's order, the
// entries that the current record lacks and to which this run added something.
// An entry that the current record dropped and this run left alone stays
// dropped, so an administrator's reset of an item holds. A composite ID of 0
// (the opt-out value) is kept only where the current record has it; counts
// saturate at the 16-bit range.
EntryVector MergeRecord(const EntryVector& loaded, const EntryVector& now,
                        const EntryVector& current);

}  // namespace proclist
