// Writing an item's rules back in the form of their directives.
#include "admin/item_text.h"

namespace admin {

namespace {

// Turns parsed rules back into short text in two independent functions. RecurrenceText picks its
// form from the rule's kind and looks names up in these tables; day indexes match the bit numbers
// of DaysOfWeek, so bit 0 is Sunday. AudienceText has AppendNames build the included and excluded
// lists separately, then joins them.
constexpr const char* kDayNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr const char* kWeekNames[] = {"", "1ST ", "2ND ", "3RD ", "4TH ", "LAST "};

void AppendNames(std::string& text, const newsfile::NameList& list, const char* mark,
                 const char* separator) {
  for (const std::string& user : list.Users) {
    if (!text.empty()) text += separator;
    text += mark + user;
  }
  for (const std::string& group : list.Groups) {
    if (!text.empty()) text += separator;
    text += std::string(mark) + "@" + group;
  }
}

}  // namespace

std::string RecurrenceText(const newsfile::Recurrence& rule) {
  using Kind = newsfile::Recurrence::Kind;
  if (rule.Rule == Kind::kLastDayOfMonth) return "DAY LAST";
  if (rule.Rule == Kind::kDayOfMonth) return "DAY " + std::to_string(rule.DayOfMonth);
  std::string text = kWeekNames[static_cast<int>(rule.InMonth)];
  // A week name may already stand in the text, so its emptiness cannot tell whether a comma is
  // due. DaysOfWeek 42 sets bits 1, 3 and 5: "MON,WED,FRI".
  bool first = true;
  // Monday first, as a week is written; Sunday last.
  for (int d : {1, 2, 3, 4, 5, 6, 0}) {
    if ((rule.DaysOfWeek & (1u << d)) == 0) continue;
    if (!first) text += ',';
    text += kDayNames[d];
    first = false;
  }
  return text;
}

std::string AudienceText(const newsfile::Audience& audience) {
  if (audience.Everyone()) return "all";
  std::string text;
  AppendNames(text, audience.Included, "", ",");
  std::string excluded;
  AppendNames(excluded, audience.Excluded, "-", ",");
  // With exclusions alone there is no leading blank: "-bob,-@temps".
  if (!excluded.empty()) text += (text.empty() ? "" : " ") + excluded;
  return text;
}

}  // namespace admin
