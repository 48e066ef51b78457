// Which acknowledgement responses a user can type: the line input takes the
// printable ASCII characters and, in a UTF-8 locale, every printable
// character of several bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace admin {

// `utf8`: whether the user's locale is a UTF-8 one.
bool CanBeTyped(const std::string& response, bool utf8);

// True when `accepted` (a response table) holds a response that is not empty
// and can be typed.
bool HasTypeableResponse(const std::vector<std::string>& accepted, bool utf8);

// The response a user would type at a dialogue: the first of `listed`
// (comma-separated, as written) that is accepted, not empty and can be typed;
// else any such response of the table (the universal response); else the
// empty response (Enter alone) when it is accepted; else none, and the
// dialogue cannot be answered.
std::optional<std::string> ResponseToType(const std::string& listed,
                                          const std::vector<std::string>& accepted, bool utf8);

// Whether this process's LC_CTYPE is a UTF-8 locale, as the line input asks.
bool InUtf8Locale();

}  // namespace admin
