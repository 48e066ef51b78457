// The directive table and FindDirective. Matching is by prefix over the
// length of the name, so "#IDENTIFY" is an #ID line and "#ENDNOTE" an #END.
#include "newsfile/directive.h"

#include <bit>
#include <cstdint>

#include "base/text.h"
#include "debug/trace.h"

namespace newsfile {

namespace {

// For each character, the rows whose name has it (in either case) as its
// second character, one bit per row: a line is compared only with those.
struct SecondCharacterIndex {
  std::uint16_t Rows[256];
};

constexpr SecondCharacterIndex BuildSecondCharacterIndex() {
  SecondCharacterIndex index{};
  for (int i = 1; i < kDirectiveRows; ++i) {
    char second = base::UpperAscii(DirectiveTable[i].Name[1]);
    for (int c = 0; c < 256; ++c) {
      if (base::UpperAscii(static_cast<char>(c)) == second) {
        index.Rows[c] = static_cast<std::uint16_t>(index.Rows[c] | (1u << i));
      }
    }
  }
  return index;
}

static_assert(kDirectiveRows <= 16, "one bit per row in a 16-bit mask");
constexpr SecondCharacterIndex kRowsBySecondCharacter = BuildSecondCharacterIndex();

bool MatchesRow(std::string_view line, const Directive& row) {
  if (line.size() < row.NameLength) return false;
  for (unsigned short i = 0; i < row.NameLength; ++i) {
    if (base::UpperAscii(line[i]) != base::UpperAscii(row.Name[i])) return false;
  }
  return true;
}

}  // namespace

short FindDirective(std::string_view line) {
  short answer = kDirectiveText;
  // Every name starts with '#', so the second character rules out most rows
  // at once; the others are tried in row order, so the first match still wins.
  unsigned rows =
      line.size() > 1 ? kRowsBySecondCharacter.Rows[static_cast<unsigned char>(line[1])] : 0u;
  for (; rows != 0; rows &= rows - 1) {
    int i = std::countr_zero(rows);
    if (MatchesRow(line, DirectiveTable[i])) {
      answer = DirectiveTable[i].DirectiveId;
      break;
    }
  }
  TRACE(10, "Found command '%s', ID = %hd\n", DirectiveTable[answer].Name, answer);
  return answer;
}

}  // namespace newsfile
