// Reading the two forms of an #EXPIRES date.
#include "newsfile/expiry_date.h"

#include "base/text.h"

namespace newsfile {

namespace {

// Larger than any part of a valid date; longer numbers stop growing here.
constexpr long kFieldLimit = 1000000L;

// One "%d" field: white space, an optional sign, at least one digit.
// `digits` counts the digits.
bool ReadField(std::string_view text, size_t& pos, long& value, size_t& digits) {
  base::SkipSpace(text, pos);
  size_t start = pos;
  if (!base::ScanDecimalSaturating(text, pos, value, kFieldLimit)) return false;
  digits = pos - start - (text[start] == '+' || text[start] == '-' ? 1 : 0);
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
  size_t pos = 0;
  base::SkipSpace(argument, pos);
  constexpr size_t kIsoLength = 10;
  if (argument.size() - pos < kIsoLength) return std::nullopt;
  if (pos + kIsoLength < argument.size() && !base::IsSpace(argument[pos + kIsoLength])) {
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
