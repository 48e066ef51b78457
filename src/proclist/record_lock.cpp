// The record lock: F_OFD_SETLK on the lock file, retried until the bounded wait
// is over. A lock owned by the open file description (not by the process) is
// released by the close, and it conflicts with another description's lock even
// within one process, which the tests rely on.
#include "proclist/record_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/safe_file.h"

namespace proclist {

namespace {

constexpr int kLockFileOpenAttempts = 5;

}  // namespace

std::string LockFileName(const std::string& userDataFile) {
  return userDataFile + ".lock";
}

LockOutcome LockRecord(const std::string& userDataFile, RecordLock& lock,
                       const platform::SleepClock& clock) {
  lock.Fd = -1;
  platform::SharedFile file;
  // Two clients of a network file system that create the lock file at the same
  // moment may see it missing or stale for an instant: the open is tried again.
  for (int attempt = 0; attempt < kLockFileOpenAttempts; ++attempt) {
    file = platform::OpenShared(LockFileName(userDataFile), O_RDWR | O_CREAT, 0600);
    bool passing = file.Status == platform::OpenStatus::Missing ||
                   (file.Status == platform::OpenStatus::Failed &&
                    (file.Error == ESTALE || file.Error == EEXIST));
    if (!passing) break;
  }
  if (file.Status != platform::OpenStatus::Opened) return LockOutcome::CouldNotCreate;
  // A lock file that someone else planted could be held by its planter for
  // ever; it is not waited for.
  if (!platform::OwnedByUserOrRoot(file.Facts, ::geteuid())) {
    ::close(file.Fd);
    return LockOutcome::CouldNotCreate;
  }
  switch (platform::LockWholeFile(file.Fd, kRecordLockWaitNanoseconds, kRecordLockRetryNanoseconds,
                                  clock)) {
    case platform::LockWait::Got:
      lock.Fd = file.Fd;
      return LockOutcome::Got;
    case platform::LockWait::TimedOut:
      ::close(file.Fd);
      return LockOutcome::TimedOut;
    case platform::LockWait::Failed:
      break;
  }
  ::close(file.Fd);
  return LockOutcome::CouldNotCreate;
}

void UnlockRecord(RecordLock& lock) {
  if (lock.Fd < 0) return;
  // Closing the only descriptor of the description releases its lock.
  ::close(lock.Fd);
  lock.Fd = -1;
}

}  // namespace proclist
