// Where each item stands in its file, and what the reader tells a checker:
// the file line of a refused directive and of each '#' line with its
// directive. All of it when the reader is asked to number the lines; avistor
// reads the faster way without numbers.
#include <string>
#include <utility>
#include <vector>

#include "debug/error_log.h"
#include "news_test_env.h"
#include "newsfile/directive.h"
#include "newsfile/reader.h"

namespace {

using news_testing::NewsTest;
using Span = std::pair<long, long>;

class SourceLinesTest : public NewsTest {
 protected:
  // The first and last line of every item built from `contents`, due or not.
  std::vector<Span> Spans(const std::string& contents) {
    std::vector<Span> spans;
    Reader().NumberLines = true;
    newsfile::ReadNewsFile(Reader(), Write("news.txt", contents), Settings,
                           [&](newsfile::NewsItem& item) {
                             spans.emplace_back(item.FirstLine, item.LastLine);
                             return false;
                           });
    return spans;
  }
};

TEST_F(SourceLinesTest, ItemsKnowTheirFirstAndLastLine) {
  struct Case {
    const char* Name;
    std::string File;
    std::vector<Span> Want;
  } cases[] = {
      {"boundaries", "#ID 1\nA\n#END\n#START\nB\nC\n", {{1, 2}, {5, 6}}},
      {"blank lines around the text", "\n\n#ID 2\n\nText\n\n   \n#END\n", {{3, 5}}},
      {"comments count as lines", "## head\n## more\nHello\n## in\nWorld\n", {{3, 5}}},
      {"CR LF ends", "#ID 1\r\nA\r\n\r\n#ID 2\r\nB\r\n", {{1, 2}, {4, 5}}},
      {"last line without a line end", "A\n#END\nB", {{1, 1}, {3, 3}}},
      // 300 characters are read as two lines of the file's line 2.
      {"pieces of a long line share its number", "x\n" + std::string(300, 'y') + "\nz\n", {{1, 3}}},
      {"line of exactly 255 characters", std::string(255, 'a') + "\nb\n", {{1, 2}}},
  };
  for (const Case& c : cases) {
    ResetNews();
    EXPECT_EQ(Spans(c.File), c.Want) << c.Name;
  }
  // Without NumberLines the faster loop gives the same items, unnumbered.
  ResetNews();
  std::vector<Span> unnumbered;
  newsfile::ReadNewsFile(Reader(), Write("plain.txt", "#ID 1\nA\n#END\nB\n"), Settings,
                         [&](newsfile::NewsItem& item) {
                           unnumbered.emplace_back(item.FirstLine, item.LastLine);
                           return false;
                         });
  EXPECT_EQ(unnumbered, (std::vector<Span>{{0, 0}, {0, 0}}));
  // The reader's state does not carry line numbers from one file to the next.
  ResetNews();
  Spans("a\nb\nc\n");
  EXPECT_EQ(Spans("#ID 3\nd\n"), (std::vector<Span>{{1, 2}}));
}

TEST_F(SourceLinesTest, RefusedDirectivesAndTextDirectivesCarryTheirLine) {
  std::vector<std::pair<long, std::string>> reports;
  Settings.ErrorDiversion = [&](const std::string& message) {
    reports.emplace_back(Reader().BuildingLine, message);
  };
  std::vector<long> textDirectives;
  std::vector<std::pair<long, short>> directives;
  Reader().DirectiveSeen = [&](long line, short directive, const std::string&) {
    directives.emplace_back(line, directive);
    if (directive == newsfile::kDirectiveText) textDirectives.push_back(line);
  };
  Spans(
      "#ID x\n"          // 1: refused
      "# Agenda\n"       // 2: text
      "Hello\n"          // 3
      "## comment\n"     // 4
      "#COUNT three\n"   // 5: refused
      "#FOO bar\n"       // 6: text
      "#EXPIRES soon\n"  // 7: refused
      "#END\n");
  EXPECT_EQ(reports, (std::vector<std::pair<long, std::string>>{
                         {1, "Error: #ID line '#ID x' has invalid format\n"},
                         {5, "Error: #COUNT line '#COUNT three' has invalid format\n"},
                         {7, "Error: #EXPIRES line '#EXPIRES soon' has invalid format\n"}}));
  EXPECT_EQ(textDirectives, (std::vector<long>{2, 6}));
  // Comments and boundaries never reach the builder; every other '#' line does.
  EXPECT_EQ(directives, (std::vector<std::pair<long, short>>{{1, newsfile::kDirectiveId},
                                                             {2, newsfile::kDirectiveText},
                                                             {5, newsfile::kDirectiveCount},
                                                             {6, newsfile::kDirectiveText},
                                                             {7, newsfile::kDirectiveExpires}}));
  EXPECT_EQ(Reader().BuildingLine, 0);
  // The diversion took the reports: nothing reached the error log.
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
