// The two file primitives every layer shares: writing a whole buffer to a
// descriptor and asking whether a name exists (and is a file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Writes all of `text` to `fd`, retrying after EINTR; false when a write
// fails or writes nothing. Only write() is called, so a signal handler may
// use it too.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size());
}

// True when something of that name exists.
bool PathExists(const std::string& path);
// True when something of that name exists and is not a directory.
bool FileExists(const std::string& path);

}  // namespace base
