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

long long Nanos(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// One attempt: true when the whole-file write lock is granted now.
bool TryLock(int fd, int& error) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // the whole file
  range.l_pid = 0;  // required for open file description locks
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
  error = errno;
  return false;
}

}  // namespace

std::string LockFileName(const std::string& userDataFile) {
  return userDataFile + ".lock";
}

LockOutcome LockRecord(const std::string& userDataFile, RecordLock& lock,
                       const platform::SleepClock& clock) {
  lock.Fd = -1;
  platform::SharedFile file =
      platform::OpenShared(LockFileName(userDataFile), O_RDWR | O_CREAT, 0600);
  if (file.Status != platform::OpenStatus::Opened) return LockOutcome::CouldNotCreate;
  // A lock file that someone else planted could be held by its planter for
  // ever; it is not waited for.
  if (!platform::OwnedByUserOrRoot(file.Facts, ::geteuid())) {
    ::close(file.Fd);
    return LockOutcome::CouldNotCreate;
  }
  const long long deadline = Nanos(clock.Monotonic()) + kRecordLockWaitNanoseconds;
  for (;;) {
    int error = 0;
    if (TryLock(file.Fd, error)) {
      lock.Fd = file.Fd;
      return LockOutcome::Got;
    }
    // Anything but "held by another" will not change by waiting.
    if (error != EAGAIN && error != EACCES && error != EINTR) {
      ::close(file.Fd);
      return LockOutcome::CouldNotCreate;
    }
    long long left = deadline - Nanos(clock.Monotonic());
    if (left <= 0) break;
    long long pause = left < kRecordLockRetryNanoseconds ? left : kRecordLockRetryNanoseconds;
    clock.Sleep(
        {static_cast<time_t>(pause / 1'000'000'000LL), static_cast<long>(pause % 1'000'000'000LL)});
  }
  ::close(file.Fd);
  return LockOutcome::TimedOut;
}

void UnlockRecord(RecordLock& lock) {
  if (lock.Fd < 0) return;
  // Closing the only descriptor of the description releases its lock.
  ::close(lock.Fd);
  lock.Fd = -1;
}

}  // namespace proclist
