// Opening files that other users can reach (the shared record directory, the
// shared error log, news data files): no final symbolic link is followed, no
// open waits on a FIFO or a device, and only a regular file is used.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/second_sleep.h"

namespace platform {

enum class OpenStatus {
  Opened,      // a regular file; the descriptor is blocking again
  Missing,     // nothing of that name
  NotRegular,  // a symbolic link, FIFO, device, socket or directory: not used
  Failed,      // any other failure (permissions, I/O); Error holds errno
};

// What fstat told about an opened file.
struct FileFacts {
  uid_t Owner = 0;
  off_t Size = 0;
  mode_t Mode = 0;
  dev_t Device = 0;
  ino_t Inode = 0;
};

struct SharedFile {
  OpenStatus Status = OpenStatus::Failed;
  int Fd = -1;    // open only when Status is Opened; the caller closes it
  int Error = 0;  // errno of the failure
  FileFacts Facts;
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND, O_RDWR | O_CREAT...)
// plus O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC, checks with fstat that it is a
// regular file, and then clears O_NONBLOCK. `mode` is used when O_CREAT creates
// the file (and is then subject to the umask).
SharedFile OpenShared(const std::string& path, int flags, mode_t mode = 0);

// Opens `path` for appending as OpenShared does; when nothing of that name
// exists it is created with O_EXCL and given exactly `mode`, whatever the umask.
// A file that another run creates at the same moment is opened instead.
SharedFile OpenSharedForAppend(const std::string& path, mode_t mode);

// True when the file belongs to `user` or to root, the two owners whose files
// a run may trust in a directory that everyone may write.
bool OwnedByUserOrRoot(const FileFacts& facts, uid_t user);

// True when the file holds at most `limit` bytes.
bool WithinSize(const FileFacts& facts, off_t limit);

enum class ReadStatus { Read, Missing, NotRegular, TooLarge, Failed };

struct ReadResult {
  ReadStatus Status = ReadStatus::Failed;
  int Error = 0;
  FileFacts Facts;
};

// Reads the regular file `path` whole into `text`, opened as OpenShared does,
// refusing one larger than `limit` bytes. On a network file system a read may
// fail with ESTALE when another client has just renamed a new file over the
// name; the open and the read are then tried again, a few times.
ReadResult ReadSharedFile(const std::string& path, off_t limit, std::string& text);

enum class LockWait {
  Got,       // held until the descriptor's description is closed or UnlockWholeFile
  TimedOut,  // another holder kept it for the whole wait
  Failed,    // the file system refuses record locks (or another error): waiting
             // will not help
};

// Takes an exclusive open file description lock (F_OFD_SETLK) on all of the
// file open on `fd` (which must be open for writing), trying again after
// pauses of `retryNanoseconds` until `waitNanoseconds` have passed on
// `clock`'s monotonic clock. Record locks work across the clients of a network
// file system with its lock manager, and a dead holder's lock goes with it.
LockWait LockWholeFile(int fd, long long waitNanoseconds, long retryNanoseconds,
                       const SleepClock& clock);

// Releases the lock taken with LockWholeFile; the descriptor stays open.
void UnlockWholeFile(int fd);

}  // namespace platform
