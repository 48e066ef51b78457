// The record check, with the platform's open for shared files.
#include "admin/record_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/safe_file.h"

namespace admin {

// Opens the path only to learn its status and closes it again without reading a byte. A missing
// file passes, while a refusal sets the reason, either fixed text or the system's error; on
// success the reason is left untouched.
bool RecordMayBeRead(const std::string& path, std::string& reason) {
  platform::SharedFile file = platform::OpenShared(path, O_RDONLY);
  switch (file.Status) {
    case platform::OpenStatus::Opened:
      ::close(file.Fd);
      return true;
    case platform::OpenStatus::Missing:
      return true;
    case platform::OpenStatus::NotRegular:
      reason = "not a regular file (a link is not followed)";
      return false;
    case platform::OpenStatus::Failed:
      break;
  }
  reason = std::strerror(file.Error);
  return false;
}

}  // namespace admin
