// The byte-level checks of news data files: one small file per problem, and
// the exact diagnostic it gives.
#include "admin/byte_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/diagnostics.h"

namespace {

// Feeds small texts held in memory to the byte checks and compares the formatted diagnostics,
// wording and final line feed included, with the expected lines. Each call starts with an empty
// diagnostic list, so no case sees another's problems. The list is sorted before it is formatted,
// which makes the expected order that of the lines in the text. The last test skips this helper
// and fills a list by hand, to pin down the sorting, the printed form and the two counts.
std::vector<std::string> Check(const std::string& contents) {
  admin::DiagnosticList list;
  admin::CheckFileBytes(contents, 0, "n.txt", list);
  std::vector<std::string> lines;
  for (const admin::Diagnostic& d : list.Sorted()) lines.push_back(admin::FormatDiagnostic(d));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ByteChecks, OneFilePerProblem) {
  struct Case {
    const char* What;
    // A std::string rather than a char pointer, because the NUL case passes an explicit length of
    // 4 to keep the bytes after its zero.
    std::string Contents;
    Lines Want;
  };
  // The parentheses matter: with braces the two values would be taken as a list of two characters
  // instead of a count and a letter.
  const std::string eighty(80, 'x');
  // In a new row, remember that a \x escape swallows every hex digit after it: text that goes on
  // with 0-9 or a-f needs the literal split in two. An empty Want means that no diagnostic at all
  // may appear.
  const Case cases[] = {
      {"clean LF file", "#ID 1\nHello \xC3\xA9t\xC3\xA9\n\tTabbed\n#END\n", {}},
      {"clean CR LF file", "#ID 1\r\nHello\r\n", {}},
      {"80 columns fit", eighty + "\n", {}},
      {"trailing blanks are not shown", eighty + "     \n", {}},
      {"81 columns",
       "a\n" + eighty + "y\n",
       {"n.txt:2: warning: line is 81 columns wide, more than the screen's 80\n"}},
      // A tab advances to the next multiple of 8: 8 + 73 = 81 columns.
      {"tab counts to the next stop",
       "\t" + std::string(73, 'x') + "\n",
       {"n.txt:1: warning: line is 81 columns wide, more than the screen's 80\n"}},
      // 41 wide characters of two columns each, in 123 bytes.
      {"wide characters",
       [] {
         std::string s;
         for (int i = 0; i < 41; ++i) s += "\xE6\x97\xA5";
         return s + "\n";
       }(),
       {"n.txt:1: warning: line is 82 columns wide, more than the screen's 80\n"}},
      // 80 letters with a combining accent each still take 80 columns.
      {"combining marks take no column",
       [] {
         std::string s;
         // 80 x 3 = 240 bytes, which stays below the 255 at which a line is read in pieces, so a
         // count of bytes instead of columns is the one thing that could produce a warning here.
         for (int i = 0; i < 80; ++i) s += "e\xCC\x81";
         return s + "\n";
       }(),
       {}},
      {"mixed line ends",
       "one\r\ntwo\nthree\r\nfour\n",
       {"n.txt:2: warning: mixed line ends: this line ends in LF, line 1 in CR LF\n"}},
      {"a last line without an end is not mixed", "one\r\ntwo", {}},
      {"latin-1 byte",
       "ok\ncaf\xE9\n",
       {"n.txt:2: warning: byte 0xE9 at byte 4 of the line is not valid UTF-8\n"}},
      {"overlong form",
       "\xC0\xAF\n",
       {"n.txt:1: warning: byte 0xC0 at byte 1 of the line is not valid UTF-8\n"}},
      {"surrogate",
       "x\xED\xA0\x80\n",
       {"n.txt:1: warning: byte 0xED at byte 2 of the line is not valid UTF-8\n"}},
      {"cut sequence at the end",
       "ab\xE2\x82",
       {"n.txt:1: warning: byte 0xE2 at byte 3 of the line is not valid UTF-8\n"}},
      {"one warning per line",
       "\xFF\xFE\xFD\n\xFF\n",
       {"n.txt:1: warning: byte 0xFF at byte 1 of the line is not valid UTF-8\n",
        "n.txt:2: warning: byte 0xFF at byte 1 of the line is not valid UTF-8\n"}},
      {"escape",
       "Hello \x1B[1mbold\n",
       {"n.txt:1: warning: control character U+001B at byte 7 of the line\n"}},
      {"lone CR", "a\rb\n", {"n.txt:1: warning: control character U+000D at byte 2 of the line\n"}},
      {"NUL",
       std::string("a\0b\n", 4),
       {"n.txt:1: warning: control character U+0000 at byte 2 of the line\n"}},
      {"DEL", "a\x7F\n", {"n.txt:1: warning: control character U+007F at byte 2 of the line\n"}},
      {"C1 control in UTF-8",
       "a\xC2\x85\n",
       {"n.txt:1: warning: control character U+0085 at byte 2 of the line\n"}},
      {"Ctrl-Z ends the data",
       "one\ntwo\n\x1Athree \xFF\n",
       {"n.txt:3: warning: control character U+001A (Ctrl-Z) ends the data; the rest of the "
        "file is not read\n"}},
      {"Ctrl-Z inside a line",
       "one\ntw\x1Ao\n",
       {"n.txt:2: warning: control character U+001A (Ctrl-Z) ends the data; the rest of the "
        "file is not read\n"}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; What tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(Check(c.Contents), c.Want) << c.What;
}

TEST(ByteChecks, LinesTheReaderTakesInPieces) {
  // Pieces hold 255 characters counting the line feed: 254 and a line feed
  // are one line, 255 and a line feed are that line and an empty one.
  EXPECT_EQ(Check(std::string(254, 'a') + "\n").size(), 1u);  // only too wide
  Lines want255 = {"n.txt:1: warning: line is 255 columns wide, more than the screen's 80\n",
                   "n.txt:1: warning: line of 255 bytes is read as 2 lines\n"};
  EXPECT_EQ(Check(std::string(255, 'a') + "\n"), want255);
  // The CR belongs to the line end: the message still says 255 bytes, not 256.
  EXPECT_EQ(Check(std::string(255, 'a') + "\r\n"), want255);
  // Without a line feed at the end of the file no empty line follows.
  EXPECT_EQ(Check(std::string(255, 'a')).size(), 1u);
  EXPECT_EQ(Check(std::string(256, 'a')).back(),
            "n.txt:1: warning: line of 256 bytes is read as 2 lines\n");
  // 510 letters fill two pieces of 255, and the line feed left over makes the third, empty line.
  EXPECT_EQ(Check(std::string(510, 'a') + "\n").back(),
            "n.txt:1: warning: line of 510 bytes is read as 3 lines\n");
}

// The first argument is the file's position and decides the order before the name does: z.txt at 0
// precedes b.txt at 1.
TEST(Diagnostics, FileOrderThenLineOrderAndTheGnuForm) {
  admin::DiagnosticList list;
  list.Warning(1, "b.txt", 3, "late %s", "warning");
  list.Error(0, "z.txt", 9, "first file, line %d", 9);
  list.Error(1, "b.txt", 0, "whole file");
  list.Warning(0, "z.txt", 2, "line two");
  // Shares file and line with an earlier entry, so the order of adding has to survive the sort.
  list.Error(0, "z.txt", 9, "same line, found later");
  std::string text;
  for (const admin::Diagnostic& d : list.Sorted()) text += admin::FormatDiagnostic(d);
  EXPECT_EQ(text,
            "z.txt:2: warning: line two\n"
            "z.txt:9: error: first file, line 9\n"
            "z.txt:9: error: same line, found later\n"
            "b.txt: error: whole file\n"
            "b.txt:3: warning: late warning\n");
  EXPECT_EQ(list.Errors(), 3);
  EXPECT_EQ(list.Warnings(), 2);
}

}  // namespace
