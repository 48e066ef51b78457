// The directives of news data files: the fixed table and its case-insensitive
// prefix look-up, shared by the reader and the item builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace detail {

// Whether `line` starts with `name` (a '#' and capital letters), the letters
// compared without case: a letter matches only itself in either case, so
// setting the 0x20 bit of both sides compares them. The length is known at
// compile time, so the comparison unrolls.
template <std::size_t N>
inline bool StartsWith(std::string_view line, const char (&name)[N]) {
  constexpr std::size_t kLength = N - 1;
  if (line.size() < kLength) return false;
  unsigned differ = 0;
  for (std::size_t i = 1; i < kLength; ++i) {
    differ |= (static_cast<unsigned char>(line[i]) | 0x20u) ^
              (static_cast<unsigned char>(name[i]) | 0x20u);
  }
  return differ == 0;
}

}  // namespace detail

// The DirectiveId of the first row from row 1 on whose Name matches the start
// of `line`, which starts with '#' (letters compared without case), or 0 when
// none does. Matching is by prefix over the length of the name, so
// "#IDENTIFY" is an #ID line and "#ENDNOTE" an #END. No name is a prefix of
// another and no two names share their first three characters unless they
// differ in the fourth, so at most one row matches: the second character
// picks the candidates, and the order of the tests does not matter. Inline,
// for the untraced reading, which meets it on nearly every item.
inline short MatchDirective(std::string_view line) {
  using detail::StartsWith;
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

// MatchDirective for a line that begins with '#', with the two directives of
// nearly every item, #ID and #END, told from the line's first four bytes
// (letters without case, as MatchDirective compares them: clearing the 0x20
// bit matches the same two bytes that setting it does).
inline short QuickDirective(std::string_view line) {
  if (line.size() >= 4) {
    std::uint32_t head;
    std::memcpy(&head, line.data(), sizeof head);
    constexpr std::uint32_t kId = '#' | ('I' << 8) | ('D' << 16);
    constexpr std::uint32_t kEnd = '#' | ('E' << 8) | ('N' << 16) | (static_cast<std::uint32_t>('D') << 24);
    if ((head & 0x00DFDFFFu) == kId) return kDirectiveId;
    if ((head & 0xDFDFDFFFu) == kEnd) return kDirectiveEnd;
  }
  return MatchDirective(line);
}

// MatchDirective with a trace line of what was found.
short FindDirective(std::string_view line);

}  // namespace newsfile
