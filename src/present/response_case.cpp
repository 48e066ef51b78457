// Upper-casing one character at a time with mbrtowc, towupper and wcrtomb.
#include "present/response_case.h"

#include <climits>
#include <cwchar>
#include <cwctype>

namespace present {

// Consumes the view from the front, at least one byte a pass; the result can differ in length from
// `text`, since a capital may encode in more or fewer bytes.
std::string UpperResponseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
      text.remove_prefix(1);
      continue;
    }
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, text.data(), text.size(), &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      // A failed conversion leaves the state unusable, so it starts afresh; only one byte is
      // passed over, so in UTF-8 0xC3 followed by 'a' gives 0xC3 and 'A'.
      state = std::mbstate_t{};
      out.push_back(static_cast<char>(c));
      text.remove_prefix(1);
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t outState{};
    std::size_t m = std::wcrtomb(bytes, static_cast<wchar_t>(std::towupper(wc)), &outState);
    if (m == static_cast<std::size_t>(-1)) {
      // The locale cannot encode the capital, so the character's original n bytes are kept.
      out.append(text.substr(0, n));
    } else {
      out.append(bytes, m);
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace present
