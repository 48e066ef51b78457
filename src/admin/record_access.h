// The checks a user data file passes before the administrator's tool reads
// it: only a regular file, no symbolic link followed, as on a shared
// directory where any user may plant a link under another user's name.
#pragma once

#include <string>

namespace admin {

// True when `path` is a regular file or does not exist (a user without a
// record); false with the reason otherwise.
bool RecordMayBeRead(const std::string& path, std::string& reason);

}  // namespace admin
