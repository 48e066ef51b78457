// Recognising directive lines: case-insensitive prefix match over the name's
// length, first row wins, 0 for anything else.
#include "newsfile/directive.h"

#include <gtest/gtest.h>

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

TEST_F(FindDirectiveTest, TracesTheAnswer) {
  std::string trace = Traced(10, [&] {
    newsfile::FindDirective("#idx");
    newsfile::FindDirective("#FOO");
  });
  EXPECT_EQ(trace, "Found command '#ID', ID = 7\nFound command '#', ID = 0\n");
}

}  // namespace
