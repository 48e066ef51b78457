// Decimal readers, ASCII upper-casing and upper-casing in the locale.
#include "base/text.h"

#include <climits>
#include <cwchar>
#include <cwctype>

namespace base {

namespace {

// The sign at `pos`, if any; true for a minus.
bool ScanSign(std::string_view text, std::size_t& pos) {
  // The position moves past a sign even when no digit follows, so after a failed scan of "+x" it
  // stands at the x.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
  return false;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void SkipSpace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

bool ScanDecimalWrapping(std::string_view text, std::size_t& pos, std::uint32_t& value) {
  bool negative = ScanSign(text, pos);
  std::size_t first = pos;
  std::uint32_t v = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    // Unsigned arithmetic wraps modulo 2^32: "4294967297" gives 1.
    v = v * 10u + static_cast<std::uint32_t>(text[pos] - '0');
  }
  if (pos == first) return false;
  // Negation wraps in the same way, so "-1" gives 4294967295.
  value = negative ? 0u - v : v;
  return true;
}

bool ScanDecimalSaturating(std::string_view text, std::size_t& pos, long& value, long limit) {
  bool negative = ScanSign(text, pos);
  std::size_t first = pos;
  long magnitude = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    // The limit stops further growth but does not clamp the value: with limit 100, "99999" grows
    // to 999 and stays there. The remaining digits are still consumed, so the position ends after
    // the whole number.
    if (magnitude < limit) magnitude = magnitude * 10 + (text[pos] - '0');
  }
  if (pos == first) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string UpperAscii(std::string text) {
  UpperAsciiInPlace(text);
  return text;
}

void UpperAsciiInPlace(std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) text[i] = UpperAscii(text[i]);
}

std::string UpperInLocale(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  while (!text.empty()) {
    char c = text[0];
    // ASCII letters bypass the locale, so "i" becomes "I" even under Turkish rules.
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(UpperAscii(c));
      text.remove_prefix(1);
      continue;
    }
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, text.data(), text.size(), &state);
    // An invalid or incomplete sequence, or a null character, copies one byte unchanged and resets
    // the state, which is unspecified after an error; decoding resumes at the next byte.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      state = std::mbstate_t{};
      out.push_back(c);
      text.remove_prefix(1);
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t outState{};
    std::size_t m = std::wcrtomb(bytes, static_cast<wchar_t>(std::towupper(wc)), &outState);
    // When the locale cannot encode the upper-case form, the original bytes are kept.
    if (m == static_cast<std::size_t>(-1)) {
      out.append(text.substr(0, n));
    } else {
      out.append(bytes, m);
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace base
