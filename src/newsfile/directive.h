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
};

struct Directive {
  char Name[32];
  short DirectiveId;
  short KeepLine;  // 1: the line goes on to the item builder
  short EndsItem;  // 1: the lines so far are handed over before this line
  unsigned short NameLength;
};

inline constexpr int kDirectiveRows = 16;

// Rows 0 to 10 filled, the rest empty; an empty Name ends the table.
extern Directive DirectiveTable[kDirectiveRows];

// The DirectiveId of the first row from row 1 on whose Name matches the start
// of `line` (letters compared without case), or 0 when none does.
short FindDirective(std::string_view line);

}  // namespace newsfile
