// The directives of news data files: the fixed table and its case-insensitive
// prefix look-up, shared by the reader and the item builder.
#pragma once

#include <string_view>

namespace newsfile {

// Directive numbers; each equals its row in DirectiveTable.
enum DirectiveId : short {
  kDirectiveText = 0,  // no row matched: the line is text
  kDirectiveComment = 1,
  kDirectiveAck = 2,
  kDirectiveCount = 3,
  kDirectiveNoCrc = 4,
  kDirectiveEnd = 5,
  kDirectiveExpires = 6,
  kDirectiveId = 7,
  kDirectivePrompt = 8,
  kDirectiveResponse = 9,
  kDirectiveStart = 10,
  // Appended after the original rows, so that a line that matched an old
  // directive still matches it first; only lines that used to be text (an
  // unknown '#' name) can match these.
  kDirectiveInclude = 11,
  kDirectiveExclude = 12,
  kDirectiveTitle = 13,
  kDirectiveRecur = 14,
};

struct Directive {
  const char* Name;
  short DirectiveId;
  short KeepLine;  // 1: the line goes on to the item builder
  short EndsItem;  // 1: the lines so far are handed over before this line
  unsigned short NameLength;
};

namespace detail {
constexpr unsigned short LengthOf(const char* name) {
  unsigned short n = 0;
  while (name[n] != '\0') ++n;
  return n;
}
constexpr Directive Row(const char* name, short id, short keepLine, short endsItem) {
  return Directive{name, id, keepLine, endsItem, LengthOf(name)};
}
}  // namespace detail

// One row per directive, in DirectiveId order; row 0 stands for text lines.
inline constexpr Directive DirectiveTable[] = {
    detail::Row("#", kDirectiveText, 1, 0),
    detail::Row("##", kDirectiveComment, 0, 0),
    detail::Row("#ACK", kDirectiveAck, 1, 0),
    detail::Row("#COUNT", kDirectiveCount, 1, 0),
    detail::Row("#NOCRC", kDirectiveNoCrc, 1, 0),
    detail::Row("#END", kDirectiveEnd, 0, 1),
    detail::Row("#EXPIRES", kDirectiveExpires, 1, 0),
    detail::Row("#ID", kDirectiveId, 1, 1),
    detail::Row("#PROMPT", kDirectivePrompt, 1, 0),
    detail::Row("#RESPONSE", kDirectiveResponse, 1, 0),
    detail::Row("#START", kDirectiveStart, 0, 1),
    detail::Row("#INCLUDE", kDirectiveInclude, 1, 0),
    detail::Row("#EXCLUDE", kDirectiveExclude, 1, 0),
    detail::Row("#TITLE", kDirectiveTitle, 1, 0),
    detail::Row("#RECUR", kDirectiveRecur, 1, 0),
};

inline constexpr int kDirectiveRows = sizeof DirectiveTable / sizeof DirectiveTable[0];

// The DirectiveId of the first row from row 1 on whose Name matches the start
// of `line` (letters compared without case), or 0 when none does.
short FindDirective(std::string_view line);

}  // namespace newsfile
