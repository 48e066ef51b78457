// Write-all and existence check.
#include "base/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

// Writes a buffer through as many write() calls as it takes, and answers existence questions with
// stat(), which follows symbolic links, so a dangling link counts as absent.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace base
