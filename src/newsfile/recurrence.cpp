// Reading and matching #RECUR rules.
#include "newsfile/recurrence.h"

#include <string>

#include "base/text.h"

namespace newsfile {

namespace {

// A small scanner over the argument: words are runs of characters other than
// white space and commas.
struct Scanner {
  std::string_view Text;
  size_t Pos = 0;

  // Skips white space; true when some was there.
  bool SkipBlanks() {
    size_t start = Pos;
    while (Pos < Text.size() && base::IsSpace(Text[Pos])) ++Pos;
    return Pos > start;
  }
  bool AtEnd() const { return Pos == Text.size(); }
  bool Take(char c) {
    if (Pos < Text.size() && Text[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  // The next word in upper case (letters a to z only).
  std::string Word() {
    std::string word;
    while (Pos < Text.size() && !base::IsSpace(Text[Pos]) && Text[Pos] != ',') {
      word.push_back(base::UpperAscii(Text[Pos++]));
    }
    return word;
  }
};

// 0 for SUN ... 6 for SAT, or -1.
int DayNumber(const std::string& word) {
  static constexpr std::string_view kDays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int d = 0; d < 7; ++d) {
    if (word == kDays[d]) return d;
  }
  return -1;
}

std::optional<Recurrence::Week> WeekOf(const std::string& word) {
  if (word == "1ST") return Recurrence::Week::kFirst;
  if (word == "2ND") return Recurrence::Week::kSecond;
  if (word == "3RD") return Recurrence::Week::kThird;
  if (word == "4TH") return Recurrence::Week::kFourth;
  if (word == "LAST") return Recurrence::Week::kLast;
  return std::nullopt;
}

// A day number of DAY: decimal digits only, 1 to 31.
bool DayOfMonthOf(const std::string& word, int& day) {
  if (word.empty() || word.size() > 2) return false;
  day = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    day = day * 10 + (c - '0');
  }
  return day >= 1 && day <= 31;
}

// One or more day names separated by commas, up to the end of the argument.
bool ReadDayList(Scanner& in, unsigned char& days) {
  for (;;) {
    in.SkipBlanks();
    int day = DayNumber(in.Word());
    if (day < 0) return false;
    days = static_cast<unsigned char>(days | (1u << day));
    in.SkipBlanks();
    if (in.AtEnd()) return true;
    if (!in.Take(',')) return false;
  }
}

}  // namespace

std::optional<Recurrence> ParseRecurrence(std::string_view argument) {
  Scanner in{argument};
  in.SkipBlanks();
  size_t start = in.Pos;
  std::string first = in.Word();
  Recurrence rule;

  if (first == "DAY") {
    if (!in.SkipBlanks()) return std::nullopt;
    std::string which = in.Word();
    if (which == "LAST") {
      rule.Rule = Recurrence::Kind::kLastDayOfMonth;
    } else if (DayOfMonthOf(which, rule.DayOfMonth)) {
      rule.Rule = Recurrence::Kind::kDayOfMonth;
    } else {
      return std::nullopt;
    }
    in.SkipBlanks();
    if (!in.AtEnd()) return std::nullopt;
    return rule;
  }

  if (auto week = WeekOf(first)) {
    rule.InMonth = *week;
    if (!in.SkipBlanks()) return std::nullopt;
  } else {
    in.Pos = start;  // the first word is a day name
  }
  if (!ReadDayList(in, rule.DaysOfWeek)) return std::nullopt;
  return rule;
}

bool Recurs(const Recurrence& rule, const base::CalendarDate& date) {
  const int lastDay = base::LastDayOfMonth(date.Year, date.Month);
  switch (rule.Rule) {
    case Recurrence::Kind::kDayOfMonth:
      return date.Day == rule.DayOfMonth;
    case Recurrence::Kind::kLastDayOfMonth:
      return date.Day == lastDay;
    case Recurrence::Kind::kWeekdays:
      break;
  }
  if ((rule.DaysOfWeek & (1u << base::DayOfWeek(date))) == 0) return false;
  switch (rule.InMonth) {
    case Recurrence::Week::kEvery:
      return true;
    case Recurrence::Week::kLast:
      return date.Day + 7 > lastDay;
    default:
      // The n-th such day of the month falls on days 7n-6 to 7n.
      return (date.Day - 1) / 7 + 1 == static_cast<int>(rule.InMonth);
  }
}

}  // namespace newsfile
