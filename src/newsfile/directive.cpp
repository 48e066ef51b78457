// The directive table and FindDirective. Matching is by prefix over the
// length of the name, so "#IDENTIFY" is an #ID line and "#ENDNOTE" an #END.
#include "newsfile/directive.h"

#include <cstddef>

#include "debug/trace.h"

namespace newsfile {

namespace {

// Whether `line` starts with `name` (a '#' and capital letters), the letters
// compared without case: a letter matches only itself in either case, so
// setting the 0x20 bit of both sides compares them. The length is known at
// compile time, so the comparison unrolls.
template <std::size_t N>
bool StartsWith(std::string_view line, const char (&name)[N]) {
  constexpr std::size_t kLength = N - 1;
  if (line.size() < kLength) return false;
  unsigned differ = 0;
  for (std::size_t i = 1; i < kLength; ++i) {
    differ |= (static_cast<unsigned char>(line[i]) | 0x20u) ^
              (static_cast<unsigned char>(name[i]) | 0x20u);
  }
  return differ == 0;
}

// The row that matches `line`, which starts with '#'. No name is a prefix of
// another and no two names share their first three characters unless they
// differ in the fourth, so at most one row matches: the second character
// picks the candidates, and the order of the tests does not matter.
short MatchRow(std::string_view line) {
  if (line.size() < 2) return kDirectiveText;
  switch (static_cast<unsigned char>(line[1]) | 0x20u) {
    case '#' | 0x20u:  // '#' is 0x23, which has the 0x20 bit already
      return line[1] == '#' ? kDirectiveComment : kDirectiveText;
    case 'a':
      return StartsWith(line, "#ACK") ? kDirectiveAck : kDirectiveText;
    case 'c':
      return StartsWith(line, "#COUNT") ? kDirectiveCount : kDirectiveText;
    case 'n':
      return StartsWith(line, "#NOCRC") ? kDirectiveNoCrc : kDirectiveText;
    case 'e':
      if (StartsWith(line, "#END")) return kDirectiveEnd;
      if (StartsWith(line, "#EXPIRES")) return kDirectiveExpires;
      return StartsWith(line, "#EXCLUDE") ? kDirectiveExclude : kDirectiveText;
    case 'i':
      if (StartsWith(line, "#ID")) return kDirectiveId;
      return StartsWith(line, "#INCLUDE") ? kDirectiveInclude : kDirectiveText;
    case 'p':
      return StartsWith(line, "#PROMPT") ? kDirectivePrompt : kDirectiveText;
    case 'r':
      if (StartsWith(line, "#RESPONSE")) return kDirectiveResponse;
      return StartsWith(line, "#RECUR") ? kDirectiveRecur : kDirectiveText;
    case 's':
      return StartsWith(line, "#START") ? kDirectiveStart : kDirectiveText;
    case 't':
      return StartsWith(line, "#TITLE") ? kDirectiveTitle : kDirectiveText;
    default:
      return kDirectiveText;
  }
}

}  // namespace

short FindDirective(std::string_view line) {
  short answer = MatchRow(line);
  TRACE(10, "Found command '%s', ID = %hd\n", DirectiveTable[answer].Name, answer);
  return answer;
}

}  // namespace newsfile
