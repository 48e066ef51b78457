// Decimal readers and ASCII upper-casing.
#include "base/text.h"

namespace base {

namespace {

// The sign at `pos`, if any; true for a minus.
bool ScanSign(std::string_view text, std::size_t& pos) {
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
    v = v * 10u + static_cast<std::uint32_t>(text[pos] - '0');
  }
  if (pos == first) return false;
  value = negative ? 0u - v : v;
  return true;
}

bool ScanDecimalSaturating(std::string_view text, std::size_t& pos, long& value, long limit) {
  bool negative = ScanSign(text, pos);
  std::size_t first = pos;
  long magnitude = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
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

}  // namespace base
