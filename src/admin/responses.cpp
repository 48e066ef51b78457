// Choosing and judging acknowledgement responses.
#include "admin/responses.h"

#include <algorithm>

#include "base/text.h"

namespace admin {

bool CanBeTyped(const std::string& response) {
  return std::all_of(response.begin(), response.end(), [](char c) { return c >= 32 && c <= 126; });
}

bool HasTypeableResponse(const std::vector<std::string>& accepted) {
  return std::any_of(accepted.begin(), accepted.end(),
                     [](const std::string& r) { return !r.empty() && CanBeTyped(r); });
}

std::optional<std::string> ResponseToType(const std::string& listed,
                                          const std::vector<std::string>& accepted) {
  auto isAccepted = [&](const std::string& r) {
    return std::find(accepted.begin(), accepted.end(), base::UpperAscii(r)) != accepted.end();
  };
  std::size_t start = 0;
  while (start <= listed.size()) {
    std::size_t comma = listed.find(',', start);
    if (comma == std::string::npos) comma = listed.size();
    std::string piece = listed.substr(start, comma - start);
    if (!piece.empty() && CanBeTyped(piece) && isAccepted(piece)) return piece;
    start = comma + 1;
  }
  for (const std::string& r : accepted) {
    if (!r.empty() && CanBeTyped(r)) return r;
  }
  if (isAccepted("")) return std::string();
  return std::nullopt;
}

}  // namespace admin
