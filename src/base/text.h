// Text scanning and case conversion shared by every layer: the decimal
// readers that stand in for the scanf conversions the file formats and
// options were defined with, and ASCII upper-casing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// White space as isspace() sees it in the C locale.
constexpr bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `line` without the white space at its end.
constexpr std::string_view WithoutTrailingSpace(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsSpace(line[end - 1])) --end;
  return line.substr(0, end);
}

// Advances `pos` past white space.
void SkipSpace(std::string_view text, std::size_t& pos);

// Reads one optional sign and the digits after it at `pos` (no white space is
// skipped) and advances `pos` past the digits. The value wraps modulo 2^32, a
// minus negating modulo 2^32, as "%lu" does; taking the low 16 bits gives
// "%hu" and "%hd". False when no digit is there (`value` is then untouched).
bool ScanDecimalWrapping(std::string_view text, std::size_t& pos, std::uint32_t& value);

// The same, but the magnitude stops growing once it has reached `limit`, so
// that any number of digits is safe and a caller can tell "too large" from a
// value in range by comparing with its own bounds.
bool ScanDecimalSaturating(std::string_view text, std::size_t& pos, long& value, long limit);

// Upper-cases the letters a to z; every other byte stays as it is. Byte-wise
// and locale-free on purpose: option letters and directive names are compared
// this way.
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperAscii(std::string text);
// Upper-cases `text` from position `from` on, in place.
void UpperAsciiInPlace(std::string& text, std::size_t from = 0);

// Upper-cases a response, an accepted response or the shown list of them, so
// that both sides of the comparison change the same way: a to z as UpperAscii
// does, whatever the locale says (towupper would turn i into a dotted capital
// in a Turkish locale); every other character that is valid in the locale's
// LC_CTYPE through towupper; bytes that are not valid there stay as they are.
std::string UpperInLocale(std::string_view text);

}  // namespace base
