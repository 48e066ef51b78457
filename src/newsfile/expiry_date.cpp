// Reading the two forms of an #EXPIRES date.
#include "newsfile/expiry_date.h"

namespace newsfile {

namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

size_t SkipWhiteSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  return pos;
}

// One "%d" field: white space, an optional sign, at least one digit. The
// value saturates far beyond any valid date part; `digits` counts the digits.
bool ReadField(std::string_view text, size_t& pos, long& value, size_t& digits) {
  pos = SkipWhiteSpace(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  size_t first = pos;
  long magnitude = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (magnitude < 1000000L) magnitude = magnitude * 10 + (text[pos] - '0');
    ++pos;
  }
  digits = pos - first;
  if (digits == 0) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

std::optional<base::CalendarDate> ParseMonthDayYear(std::string_view argument) {
  long parts[3] = {0, 0, 0};
  size_t digits = 0;
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= argument.size() || argument[pos] != '/') return std::nullopt;
      ++pos;
    }
    if (!ReadField(argument, pos, parts[i], digits)) return std::nullopt;
  }
  long year = parts[2];
  if (digits <= 2) {
    if (year < 0) return std::nullopt;
    year += year >= 69 ? 1900 : 2000;
  } else if (digits != 4) {
    return std::nullopt;
  }
  return base::MakeDate(year, parts[0], parts[1]);
}

std::optional<base::CalendarDate> ParseIso(std::string_view argument) {
  size_t pos = SkipWhiteSpace(argument, 0);
  constexpr size_t kIsoLength = 10;
  if (argument.size() - pos < kIsoLength) return std::nullopt;
  if (pos + kIsoLength < argument.size() && !IsWhiteSpace(argument[pos + kIsoLength])) {
    return std::nullopt;
  }
  return base::ParseIsoDate(argument.substr(pos, kIsoLength));
}

}  // namespace

std::optional<base::CalendarDate> ParseExpiryDate(std::string_view argument) {
  if (auto date = ParseMonthDayYear(argument)) return date;
  return ParseIso(argument);
}

}  // namespace newsfile
