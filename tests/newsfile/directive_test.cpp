// Recognising directive lines: case-insensitive prefix match over the name's
// length, first row wins, 0 for anything else.
#include "newsfile/directive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>

#include "base/text.h"
#include "news_test_env.h"

namespace {

using news_testing::NewsTest;

class FindDirectiveTest : public NewsTest {};

TEST_F(FindDirectiveTest, MatchesByPrefixIgnoringCase) {
  struct Case {
    const char* line;
    short want;
  } cases[] = {
      {"#id 12", newsfile::kDirectiveId},
      {"#ID12", newsfile::kDirectiveId},
      {"#IDENTIFY", newsfile::kDirectiveId},
      {"#I", newsfile::kDirectiveText},
      {"#", newsfile::kDirectiveText},
      {"# Agenda", newsfile::kDirectiveText},
      {"#FOO", newsfile::kDirectiveText},
      {"##", newsfile::kDirectiveComment},
      {"###", newsfile::kDirectiveComment},
      {"##ID 5", newsfile::kDirectiveComment},
      {"#start", newsfile::kDirectiveStart},
      {"#Start", newsfile::kDirectiveStart},
      {"#STARTING", newsfile::kDirectiveStart},
      {"#ENDNOTE", newsfile::kDirectiveEnd},
      {"#end", newsfile::kDirectiveEnd},
      {"#Ack yes", newsfile::kDirectiveAck},
      {"#ACKNOWLEDGE", newsfile::kDirectiveAck},
      {"#count 3", newsfile::kDirectiveCount},
      {"#COUN", newsfile::kDirectiveText},
      {"#nocrc", newsfile::kDirectiveNoCrc},
      {"#Expires 1/2/3", newsfile::kDirectiveExpires},
      {"#prompt:", newsfile::kDirectivePrompt},
      {"#RESPONSEs", newsfile::kDirectiveResponse},
      {"#\xC9ND", newsfile::kDirectiveText},  // only A to Z fold
      {"#{D", newsfile::kDirectiveText},      // '{' is not 'I' in another case
      // The rows after #START: they take only lines that no older row matches.
      {"#include alice", newsfile::kDirectiveInclude},
      {"#INCLUDEalice", newsfile::kDirectiveInclude},
      {"#INCLUD", newsfile::kDirectiveText},
      {"#IN", newsfile::kDirectiveText},
      {"#Exclude @staff", newsfile::kDirectiveExclude},
      {"#EXCLUDES", newsfile::kDirectiveExclude},
      {"#EX", newsfile::kDirectiveText},
      {"#EXPIRE", newsfile::kDirectiveText},
      {"#title", newsfile::kDirectiveTitle},
      {"#TITLES of today", newsfile::kDirectiveTitle},
      {"#TIT", newsfile::kDirectiveText},
      {"#Recur FRI", newsfile::kDirectiveRecur},
      {"#RECURRING", newsfile::kDirectiveRecur},
      {"#REC", newsfile::kDirectiveText},
      {"#RE", newsfile::kDirectiveText},
      {"#IDINCLUDE", newsfile::kDirectiveId},  // the older row still wins
      {"#ENDTITLE", newsfile::kDirectiveEnd},
      {"#RESPONSERECUR", newsfile::kDirectiveResponse},
  };
  for (const Case& c : cases) EXPECT_EQ(newsfile::FindDirective(c.line), c.want) << c.line;
}

TEST_F(FindDirectiveTest, TableRowsAndNameLengths) {
  const char* names[] = {"#",      "##",       "#ACK",     "#COUNT",  "#NOCRC",
                         "#END",   "#EXPIRES", "#ID",      "#PROMPT", "#RESPONSE",
                         "#START", "#INCLUDE", "#EXCLUDE", "#TITLE",  "#RECUR"};
  for (int i = 0; i < 15; ++i) {
    const newsfile::Directive& row = newsfile::DirectiveTable[i];
    EXPECT_STREQ(row.Name, names[i]);
    EXPECT_EQ(row.DirectiveId, i);
    EXPECT_EQ(row.NameLength, std::string(names[i]).size());
  }
  EXPECT_EQ(newsfile::kDirectiveRows, 15);  // no empty rows after the last directive
  // Only the boundaries end an item; only comments and #START/#END are dropped.
  for (int i = 0; i < 15; ++i) {
    const newsfile::Directive& row = newsfile::DirectiveTable[i];
    bool boundary = i == newsfile::kDirectiveEnd || i == newsfile::kDirectiveId ||
                    i == newsfile::kDirectiveStart;
    bool dropped = i == newsfile::kDirectiveComment || i == newsfile::kDirectiveEnd ||
                   i == newsfile::kDirectiveStart;
    EXPECT_EQ(row.EndsItem, boundary ? 1 : 0) << row.Name;
    EXPECT_EQ(row.KeepLine, dropped ? 0 : 1) << row.Name;
  }
}

// The look-up by the definition: rows from 1 on, in order, each compared
// over its name's length with the letters A to Z folded; the first match wins.
short ByTheTable(std::string_view line) {
  for (int i = 1; i < newsfile::kDirectiveRows; ++i) {
    const newsfile::Directive& row = newsfile::DirectiveTable[i];
    if (line.size() < row.NameLength) continue;
    bool match = true;
    for (unsigned short k = 0; k < row.NameLength && match; ++k) {
      match = base::UpperAscii(line[k]) == base::UpperAscii(row.Name[k]);
    }
    if (match) return row.DirectiveId;
  }
  return newsfile::kDirectiveText;
}

// Every name in every mix of case, cut short at every length and followed by
// each kind of byte, and random lines of bytes that sit next to letters and
// to '#' in the code table: the look-up, and the quick one for lines that
// begin with '#', give what the table scan gives.
TEST_F(FindDirectiveTest, AgreesWithTheTableScan) {
  const std::string tails[] = {"", " 5", "X", "x", "#", "@", "[", "`", "{", "\x03", "\xC9"};
  for (int i = 1; i < newsfile::kDirectiveRows; ++i) {
    const std::string name = newsfile::DirectiveTable[i].Name;
    for (unsigned mix = 0; mix < (1u << name.size()); ++mix) {
      std::string cased = name;
      for (size_t k = 0; k < cased.size(); ++k)
        if (mix & (1u << k)) cased[k] = static_cast<char>(std::tolower(cased[k]));
      for (size_t cut = 0; cut <= cased.size(); ++cut) {
        for (const std::string& tail : tails) {
          std::string line = cased.substr(0, cut) + tail;
          ASSERT_EQ(newsfile::FindDirective(line), ByTheTable(line)) << line;
          if (line[0] == '#') {
            ASSERT_EQ(newsfile::QuickDirective(line), ByTheTable(line)) << line;
          }
        }
      }
    }
  }
  const char bytes[] = "#AaCcDdEeIiNnOoRrSsTtUuXxPpKk@[`{\x03\x0C\xC9\xE9 1";
  std::mt19937 random(99);
  for (int n = 0; n < 200000; ++n) {
    std::string line = "#";
    int length = static_cast<int>(random() % 10);
    for (int k = 0; k < length; ++k) line += bytes[random() % (sizeof bytes - 1)];
    ASSERT_EQ(newsfile::FindDirective(line), ByTheTable(line)) << line;
    ASSERT_EQ(newsfile::QuickDirective(line), ByTheTable(line)) << line;
  }
}

TEST_F(FindDirectiveTest, TracesTheAnswer) {
  std::string trace = Traced(10, [&] {
    newsfile::FindDirective("#idx");
    newsfile::FindDirective("#FOO");
  });
  EXPECT_EQ(trace, "Found command '#ID', ID = 7\nFound command '#', ID = 0\n");
}

}  // namespace
