// Opening shared files without following a planted link and without waiting
// on a planted FIFO: O_NOFOLLOW and O_NONBLOCK at the open, fstat before any
// use, and O_NONBLOCK cleared once the file is known to be a regular one.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int kSharedFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// How often an open and read is tried when the network file system reports a
// stale handle; each retry reopens the name, which then finds the new file.
constexpr int kStaleRetries = 5;

FileFacts FactsOf(const struct stat& st) {
  FileFacts f;
  f.Owner = st.st_uid;
  f.Size = st.st_size;
  f.Mode = st.st_mode;
  f.Device = st.st_dev;
  f.Inode = st.st_ino;
  return f;
}

SharedFile FailedWith(int error) {
  SharedFile file;
  file.Error = error;
  switch (error) {
    case ENOENT:
      file.Status = OpenStatus::Missing;
      break;
    case ELOOP:   // the final component is a symbolic link
    case ENXIO:   // a FIFO without a reader, a socket, a device without its driver
    case EISDIR:  // a directory opened for writing
      file.Status = OpenStatus::NotRegular;
      break;
    default:
      file.Status = OpenStatus::Failed;
  }
  return file;
}

// The checks after a successful open: a regular file, made blocking again.
SharedFile Checked(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return FailedWith(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    SharedFile file;
    file.Status = OpenStatus::NotRegular;
    file.Facts = FactsOf(st);
    return file;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    ::close(fd);
    return FailedWith(error);
  }
  SharedFile file;
  file.Status = OpenStatus::Opened;
  file.Fd = fd;
  file.Facts = FactsOf(st);
  return file;
}

}  // namespace

SharedFile OpenShared(const std::string& path, int flags, mode_t mode) {
  int fd = ::open(path.c_str(), flags | kSharedFlags, mode);
  if (fd < 0) return FailedWith(errno);
  return Checked(fd);
}

SharedFile OpenSharedForAppend(const std::string& path, mode_t mode) {
  // Two rounds at most: a file created by another run between the two opens
  // is opened as an existing one in the second round.
  for (int round = 0; round < 2; ++round) {
    SharedFile existing = OpenShared(path, O_WRONLY | O_APPEND);
    if (existing.Status != OpenStatus::Missing) return existing;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | kSharedFlags, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return FailedWith(errno);
    }
    // The umask of whoever happens to create the log must not decide who may
    // append to it later.
    if (::fchmod(fd, mode) != 0) {
      int error = errno;
      ::close(fd);
      return FailedWith(error);
    }
    return Checked(fd);
  }
  return FailedWith(EEXIST);
}

bool OwnedByUserOrRoot(const FileFacts& facts, uid_t user) {
  return facts.Owner == user || facts.Owner == 0;
}

bool WithinSize(const FileFacts& facts, off_t limit) {
  return facts.Size <= limit;
}

ReadResult ReadSharedFile(const std::string& path, off_t limit, std::string& text) {
  ReadResult result;
  for (int attempt = 0; attempt <= kStaleRetries; ++attempt) {
    text.clear();
    SharedFile file = OpenShared(path, O_RDONLY);
    result.Facts = file.Facts;
    result.Error = file.Error;
    switch (file.Status) {
      case OpenStatus::Opened:
        break;
      case OpenStatus::Missing:
        result.Status = ReadStatus::Missing;
        return result;
      case OpenStatus::NotRegular:
        result.Status = ReadStatus::NotRegular;
        return result;
      case OpenStatus::Failed:
        if (file.Error == ESTALE) continue;
        result.Status = ReadStatus::Failed;
        return result;
    }
    if (!WithinSize(file.Facts, limit)) {
      ::close(file.Fd);
      result.Status = ReadStatus::TooLarge;
      return result;
    }
    text.reserve(static_cast<std::size_t>(file.Facts.Size));
    char buffer[65536];
    int error = 0;
    bool tooLarge = false;
    for (;;) {
      ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        break;
      }
      if (n == 0) break;
      // A file that grows while it is read is held to the same limit.
      if (static_cast<off_t>(text.size()) + n > limit) {
        tooLarge = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(file.Fd);
    if (tooLarge) {
      text.clear();
      result.Status = ReadStatus::TooLarge;
      return result;
    }
    if (error == ESTALE) continue;
    if (error != 0) {
      text.clear();
      result.Status = ReadStatus::Failed;
      result.Error = error;
      return result;
    }
    result.Status = ReadStatus::Read;
    result.Error = 0;
    return result;
  }
  text.clear();
  result.Status = ReadStatus::Failed;
  result.Error = ESTALE;
  return result;
}

namespace {

long long Nanos(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// One attempt at the whole-file lock of `type` (F_WRLCK or F_UNLCK).
bool SetWholeFileLock(int fd, short type, int& error) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // the whole file
  range.l_pid = 0;  // required for open file description locks
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
  error = errno;
  return false;
}

}  // namespace

LockWait LockWholeFile(int fd, long long waitNanoseconds, long retryNanoseconds,
                       const SleepClock& clock) {
  const long long deadline = Nanos(clock.Monotonic()) + waitNanoseconds;
  for (;;) {
    int error = 0;
    if (SetWholeFileLock(fd, F_WRLCK, error)) return LockWait::Got;
    // Anything but "held by another" will not change by waiting.
    if (error != EAGAIN && error != EACCES && error != EINTR) return LockWait::Failed;
    long long left = deadline - Nanos(clock.Monotonic());
    if (left <= 0) return LockWait::TimedOut;
    long long pause = left < retryNanoseconds ? left : retryNanoseconds;
    clock.Sleep(
        {static_cast<time_t>(pause / 1'000'000'000LL), static_cast<long>(pause % 1'000'000'000LL)});
  }
}

void UnlockWholeFile(int fd) {
  int ignored = 0;
  SetWholeFileLock(fd, F_UNLCK, ignored);
}

}  // namespace platform
