// The short exclusive lock that a save of the user's record holds while it
// re-reads, merges and replaces the record: an open file description lock
// (fcntl) on the file "<user data file>.lock" beside the record. Record locks
// conflict across the clients of a network file system as they do locally, and
// the lock of a run that dies is freed with it.
#pragma once

#include <string>

#include "platform/second_sleep.h"

namespace proclist {

// The longest a save waits for the lock in all, in nanoseconds, and the pause
// between two attempts.
inline constexpr long long kRecordLockWaitNanoseconds = 2'000'000'000LL;
inline constexpr long kRecordLockRetryNanoseconds = 10'000'000L;

enum class LockOutcome {
  Got,             // held until UnlockRecord
  TimedOut,        // another run held it for the whole wait
  CouldNotCreate,  // no lock could be had: a read-only directory, a name taken
                   // by something this user must not trust, or a file system
                   // that does not lock (NFS without its lock manager)
};

struct RecordLock {
  int Fd = -1;  // the lock file, open while the lock is held
};

// The name of the lock file for the user data file `userDataFile`.
std::string LockFileName(const std::string& userDataFile);

// Takes the lock for `userDataFile`, trying again after short sleeps until it
// is had or the wait is used up on `clock`'s monotonic clock. The lock file is
// created when missing (mode 0600); one that is not a regular file or that
// belongs to neither this user nor root is not used.
LockOutcome LockRecord(const std::string& userDataFile, RecordLock& lock,
                       const platform::SleepClock& clock = platform::SystemSleepClock());

// Releases the lock; the lock file stays for the next save.
void UnlockRecord(RecordLock& lock);

}  // namespace proclist
