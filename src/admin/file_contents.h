// Reading a news data file whole for the checks that look at its bytes.
#pragma once

#include <string>

namespace admin {

// The whole file, or false with the reason when it cannot be opened, is not
// a regular file or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace admin
