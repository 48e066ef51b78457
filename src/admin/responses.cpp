// Choosing and judging acknowledgement responses.
#include "admin/responses.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>

#include "admin/text_width.h"
#include "base/text.h"

namespace admin {

// Picks the response that will be entered at an acknowledgement dialogue. ResponseToType splits
// the listed text at commas, tests each piece with CanBeTyped and against the accepted table, and
// falls back to the table itself. CanBeTyped holds for an empty string too, so its callers test
// for emptiness separately.
bool CanBeTyped(const std::string& response, bool utf8) {
  for (std::size_t at = 0; at < response.size();) {
    unsigned char c = static_cast<unsigned char>(response[at]);
    if (c >= 32 && c <= 126) {
      ++at;
      continue;
    }
    Utf8Step step = DecodeUtf8(response, at);
    if (!utf8 || !step.Valid ||
        !IsPrintableUtf8(std::string_view(response).substr(at, step.Length))) {
      return false;
    }
    at += step.Length;
  }
  return true;
}

bool HasTypeableResponse(const std::vector<std::string>& accepted, bool utf8) {
  return std::any_of(accepted.begin(), accepted.end(),
                     [&](const std::string& r) { return !r.empty() && CanBeTyped(r, utf8); });
}

bool InUtf8Locale() {
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

std::optional<std::string> ResponseToType(const std::string& listed,
                                          const std::vector<std::string>& accepted, bool utf8) {
  auto isAccepted = [&](const std::string& r) {
    // Only the sought text is upper-cased, so table entries must already be in upper case: "yes"
    // finds "YES" but not "Yes".
    return std::find(accepted.begin(), accepted.end(), base::UpperInLocale(r)) != accepted.end();
  };
  std::size_t start = 0;
  // For "a,b" start goes 0, 2, 4 and ends the loop; after a trailing comma start equals the size,
  // which substr allows, and the empty piece is skipped.
  while (start <= listed.size()) {
    std::size_t comma = listed.find(',', start);
    if (comma == std::string::npos) comma = listed.size();
    std::string piece = listed.substr(start, comma - start);
    if (!piece.empty() && CanBeTyped(piece, utf8) && isAccepted(piece)) return piece;
    start = comma + 1;
  }
  for (const std::string& r : accepted) {
    if (!r.empty() && CanBeTyped(r, utf8)) return r;
  }
  if (isAccepted("")) return std::string();
  return std::nullopt;
}

}  // namespace admin
