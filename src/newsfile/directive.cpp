// The directive table and FindDirective. Matching is by prefix over the
// length of the name, so "#IDENTIFY" is an #ID line and "#ENDNOTE" an #END.
#include "newsfile/directive.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "newsfile/hot_trace.h"
#include "newsfile/reader.h"

namespace newsfile {

Directive DirectiveTable[kDirectiveRows] = {
    {"#", kDirectiveText, 1, 0, 0},
    {"##", kDirectiveComment, 0, 0, 0},
    {"#ACK", kDirectiveAck, 1, 0, 0},
    {"#COUNT", kDirectiveCount, 1, 0, 0},
    {"#NOCRC", kDirectiveNoCrc, 1, 0, 0},
    {"#END", kDirectiveEnd, 0, 1, 0},
    {"#EXPIRES", kDirectiveExpires, 1, 0, 0},
    {"#ID", kDirectiveId, 1, 1, 0},
    {"#PROMPT", kDirectivePrompt, 1, 0, 0},
    {"#RESPONSE", kDirectiveResponse, 1, 0, 0},
    {"#START", kDirectiveStart, 0, 1, 0},
    {"", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
};

namespace {

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// For each character, the rows whose name has it (in either case) as its
// second character, one bit per row: a line is compared only with those.
std::uint16_t RowsBySecondCharacter[256];

bool MatchesRow(std::string_view line, const Directive& row) {
  if (line.size() < row.NameLength) return false;
  for (unsigned short i = 0; i < row.NameLength; ++i) {
    if (FoldCase(line[i]) != FoldCase(row.Name[i])) return false;
  }
  return true;
}

}  // namespace

void PrepareDirectiveTable() {
  for (Directive& row : DirectiveTable) {
    row.NameLength = static_cast<unsigned short>(std::strlen(row.Name));
    if (row.Name[0] == '\0') break;
  }
  for (std::uint16_t& rows : RowsBySecondCharacter) rows = 0;
  for (int i = 1; i < kDirectiveRows && DirectiveTable[i].Name[0] != '\0'; ++i) {
    char second = FoldCase(DirectiveTable[i].Name[1]);
    for (int c = 0; c < 256; ++c) {
      if (FoldCase(static_cast<char>(c)) == second)
        RowsBySecondCharacter[c] |= std::uint16_t(1u << i);
    }
  }
}

short FindDirective(std::string_view line) {
  short answer = kDirectiveText;
  // Every name starts with '#', so the second character rules out most rows
  // at once; the others are tried in row order, so the first match still wins.
  unsigned rows = line.size() > 1 ? RowsBySecondCharacter[static_cast<unsigned char>(line[1])] : 0u;
  for (; rows != 0; rows &= rows - 1) {
    int i = std::countr_zero(rows);
    if (MatchesRow(line, DirectiveTable[i])) {
      answer = DirectiveTable[i].DirectiveId;
      break;
    }
  }
  HOT_TRACE(10, "Found command '%s', ID = %hd\n", DirectiveTable[answer].Name, answer);
  return answer;
}

}  // namespace newsfile
