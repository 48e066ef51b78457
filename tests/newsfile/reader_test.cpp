// The news data file reader: item boundaries, comments, line pieces, line ends,
// Ctrl-Z, the line buffer's growth and its trace lines.
#include "newsfile/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "news_test_env.h"
#include "newsfile/crc16.h"

namespace {

using news_testing::CountOf;
using news_testing::NewsTest;
using Items = std::vector<std::vector<std::string>>;

// Items pile up in the fixture's news state, so Read returns whatever has been kept since the last
// ResetNews, not just what came from this call. A test that compares two reads must call ResetNews
// between them.
class ReaderTest : public NewsTest {
 protected:
  // Reads `contents` as a news data file and returns the text of the items kept.
  Items Read(const std::string& contents) {
    ReadNewsFile(Write("news.txt", contents));
    return ItemLines();
  }
};

// The builder is called at each boundary directive and once more at the end of the file, whether
// or not lines were gathered. "start and end" thus gives 3 calls: at #START with 0 lines, at #END
// with "Hello", and at the end with 0 lines. A group of blank lines is different: it has lines, so
// it doesn't count in emptyOnes, but it still yields no item. Blank lines ahead of the first text
// are dropped too, as "After" shows.
TEST_F(ReaderTest, BoundariesCommentsAndText) {
  struct Case {
    const char* name;
    std::string file;
    Items want;
    size_t handOvers;  // calls of the builder
    size_t emptyOnes;  // of which with 0 lines
  } cases[] = {
      {"empty file", "", {}, 1, 1},
      {"comments only", "## one\n##two\n", {}, 1, 1},
      {"start and end", "#START\nHello\n#END\n", {{"Hello"}}, 3, 2},
      {"id splits", "#ID 5\nA\n#ID 6\nB\n", {{"A"}, {"B"}}, 3, 1},
      {"boundaries in any case",
       "#start\nW\n#Start\nX\n#STARTING\nY\n#ENDNOTE\nZ\n",
       {{"W"}, {"X"}, {"Y"}, {"Z"}},
       5,
       1},
      {"comments inside", "A\n## c\nB\n###\nC\n", {{"A", "B", "C"}}, 1, 0},
      {"unknown directives are text",
       "# text\n#FOO\n #ID 5\n",
       {{"# text", "#FOO", " #ID 5"}},
       1,
       0},
      {"last line without LF", "Hello\nGoodbye", {{"Hello", "Goodbye"}}, 1, 0},
      {"lines after #END", "A\n#END\n\n   \nAfter\n", {{"A"}, {"After"}}, 2, 0},
      {"blank group after #END", "A\n#END\n\n  \n", {{"A"}}, 2, 0},
      // A UTF-8 byte-order mark before the first line is not part of it.
      {"byte-order mark before a directive", "\xef\xbb\xbf#START\nA\n#END\n", {{"A"}}, 3, 2},
      {"byte-order mark before text", "\xef\xbb\xbfHello\n", {{"Hello"}}, 1, 0},
      {"byte-order mark only", "\xef\xbb\xbf", {}, 1, 1},
      {"a mark later on stays", "A\n\xef\xbb\xbf#END\n", {{"A", "\xef\xbb\xbf#END"}}, 1, 0},
      {"half a mark stays", "\xef\xbbX\n", {{"\xef\xbbX"}}, 1, 0},
  };
  // The reset keeps one case's items out of the next one's result. The trace is what makes empty
  // hand-overs visible, since they leave nothing in the item list.
  for (const Case& c : cases) {
    ResetNews();
    std::string trace = Traced(10, [&] { EXPECT_EQ(Read(c.file), c.want) << c.name; });
    EXPECT_EQ(CountOf(trace, "In NewNewsData\n"), c.handOvers) << c.name;
    EXPECT_EQ(CountOf(trace, "No real data has been read, skipping add\n"), c.emptyOnes) << c.name;
  }
}

// An #ID line first closes the item being gathered and then gives its number to the next one, so
// "A" keeps 5. #COUNT is no boundary: it sets a value on the item already begun by #ID 6.
TEST_F(ReaderTest, IdLineStartsTheNextItem) {
  Read("#ID 5\nA\n#ID 6\n#COUNT 2\nB\n");
  ASSERT_EQ(DueItems().size(), 2u);
  EXPECT_EQ(DueItems()[0].ID, 5);
  EXPECT_EQ(DueItems()[1].ID, 6);
  EXPECT_EQ(DueItems()[1].Count, 2);
}

// A piece holds at most 255 characters, and the line end counts as one of them. With 254
// characters the LF still fits; with 255 it is left over and read as an empty line of its own.
// Each piece is then treated like any other line, so "#END" starting at character 256 closes the
// item.
TEST_F(ReaderTest, LongLinesAreReadInPiecesOf255) {
  std::string x255(255, 'x'), y45(45, 'y'), z254(254, 'z');
  struct Case {
    const char* name;
    std::string file;
    Items want;
  } cases[] = {
      {"300 characters", x255 + y45 + "\nend\n", {{x255, y45, "end"}}},
      {"exactly 255: an empty line follows", x255 + "\nend\n", {{x255, "", "end"}}},
      {"510: two pieces and an empty line", x255 + x255 + "\nend\n", {{x255, x255, "", "end"}}},
      {"254 and the LF fit", z254 + "\nend\n", {{z254, "end"}}},
      {"CR LF counts as one character", z254 + "\r\nend\r\n", {{z254, "end"}}},
      {"255 with CR LF", x255 + "\r\nend\r\n", {{x255, "", "end"}}},
      {"a piece may be a directive", x255 + "#END\nnext\n", {{x255}, {"next"}}},
  };
  for (const Case& c : cases) {
    ResetNews();
    EXPECT_EQ(Read(c.file), c.want) << c.name;
  }
}

TEST_F(ReaderTest, CrLfFilesGiveTheLinesOfLfFiles) {
  const std::string lf = "#ID 3\nFirst line\n\nlone\rCR inside\n#END\nSecond\nlast";
  std::string crlf;
  // Only the LFs are turned into CR LF. The lone CR inside a line stays as it is and has to
  // survive in both forms.
  for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  Items fromLf = Read(lf);
  ResetNews();
  Items fromCrLf = Read(crlf);
  EXPECT_EQ(fromLf, fromCrLf);
  EXPECT_EQ(fromLf, (Items{{"First line", "", "lone\rCR inside"}, {"Second", "last"}}));
}

TEST_F(ReaderTest, CtrlZEndsTheData) {
  // The literal is split because a hex escape takes in every hex digit after it: "\x1AC" would be
  // one escape, not Ctrl-Z and a "C". The text before Ctrl-Z on the same line is kept, and the end
  // of the data closes the item.
  EXPECT_EQ(Read("A\nB\x1A"
                 "C\n#END\nD\n"),
            (Items{{"A", "B"}}));
  ResetNews();
  EXPECT_EQ(Read("\x1A"
                 "A\n"),
            Items{});
}

TEST_F(ReaderTest, NulBytesEndTheLineText) {
  // The length must be given, since building the string from the literal alone would stop at the
  // NUL. 11 is 6 bytes for the first line and 5 for the second. The "cd" after the NUL is lost,
  // but reading goes on with the next line.
  EXPECT_EQ(Read(std::string("ab\0cd\nnext\n", 11)), (Items{{"ab", "next"}}));
}

TEST_F(ReaderTest, TraceOfASmallFile) {
  std::string path = Write("news.txt", "#START\nHello\n#END\n");
  std::uint16_t crc = 0xFFFF;
  // The item has no #ID, so its ID is 0 and the CID in the trace is the bare checksum. It covers
  // the text without its line end, starting from 0xFFFF.
  newsfile::Crc16Update("Hello", 5, crc);
  std::string trace = Traced(40, [&] { ReadNewsFile(path); });
  // The whole trace is compared, so the order counts: the item is entered in the processed list
  // before the item list grows to take it.
  std::string want = "Processing data file '" + path + "'\n" +
                     "Read: '#START'\n"
                     "Found command '#START', ID = 10\n"
                     "In NewNewsData\n"
                     "No real data has been read, skipping add\n"
                     "Read: 'Hello'\n"
                     "Added line 'Hello'\n"
                     "Expanding list of news lines to 10 lines\n"
                     "Read: '#END'\n"
                     "Found command '#END', ID = 5\n"
                     "In NewNewsData\n"
                     "In AddNewsData\n"
                     "Adding news item to empty processed list\n"
                     "In AddToProcessedList() function\n"
                     "Adding CID " +
                     std::to_string(crc) +
                     " , at position 0\n"
                     "Expanding list of processed IDs to 10 elements\n"
                     "Expanding list of news data items to 5 elements\n"
                     "Read: ''\n"
                     "In NewNewsData\n"
                     "No real data has been read, skipping add\n";
  EXPECT_EQ(trace, want);
}

TEST_F(ReaderTest, PercentSignsInLinesArePlainText) {
  std::string trace = Traced(40, [&] { Read("100% %s %d done\n"); });
  EXPECT_NE(trace.find("Read: '100% %s %d done'\n"), std::string::npos);
}

TEST_F(ReaderTest, LineBufferGrowsBeforeItIsFullAndNeverShrinks) {
  // Each group gets its own letter so that the texts differ. Groups with the same ID and text
  // would share a CID, and the later ones would be dropped as already given.
  auto lines = [](int n, char tag) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(1, tag) + std::to_string(i) + "\n";
    return s;
  };
  std::string file = lines(25, 'a') + "#END\n" + lines(25, 'b') + "#END\n" + lines(30, 'c');
  // The first group's 1st, 10th and 20th lines bring the capacity to 10, 20 and 30. The second
  // group fits into that without a step, so only the third adds one, which makes 4.
  std::string trace = Traced(14, [&] { Read(file); });
  EXPECT_EQ(CountOf(trace, "Expanding list of news lines to"), 4u);
  EXPECT_NE(trace.find("Expanding list of news lines to 10 lines\n"
                       "Expanding list of news lines to 20 lines\n"
                       "Expanding list of news lines to 30 lines\n"),
            std::string::npos);
  // The third item's 30th line needs slot 31: one more step.
  EXPECT_NE(trace.find("Expanding list of news lines to 40 lines\n"), std::string::npos);
  EXPECT_EQ(Reader().Lines.Capacity, 40);
  ASSERT_EQ(DueItems().size(), 3u);
  EXPECT_EQ(DueItems()[2].Lines.size(), 30u);
}

TEST_F(ReaderTest, MissingAndUnreadableFiles) {
  std::string missing = PathOf("nothing.txt");
  std::string trace = Traced(15, [&] { ReadNewsFile(missing); });
  // A missing file is reported in the trace alone and leaves no error log, whereas a path that
  // exists but can't be read, like the directory below, goes to the error log.
  EXPECT_EQ(trace, "Warning: Specified news data file ('" + missing + "') doesn't exist\n");
  EXPECT_FALSE(testing_support::FileExists(PathOf("AVISTOR.log")));

  std::string dir = PathOf("adir");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  trace = Traced(10, [&] { ReadNewsFile(dir); });
  EXPECT_EQ(trace, "");
  EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + dir + "' to read data\n"),
            std::string::npos);
}

// A news data file that is a symbolic link or a FIFO is not read (and an idle
// FIFO is not waited on): the open warning, no items.
TEST_F(ReaderTest, LinksAndFifosAreNotRead) {
  // The link's target is a valid news file, so an empty item list at the end shows that the link
  // itself was refused.
  std::string real = Write("real.txt", "#START\nHello\n#END\n");
  std::string link = PathOf("link.txt");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  std::string fifo = PathOf("fifo.txt");
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {link, fifo}) {
    ReadNewsFile(path);
    EXPECT_NE(ErrorLog().find("Warning: Unable to open file '" + path + "' to read data\n"),
              std::string::npos)
        << path;
  }
  EXPECT_TRUE(ItemLines().empty());
}

// The first file ends without an LF or #END, so the end of the file must close its item. The
// second has no #ID and gets 0, not the 1 left from the file before.
TEST_F(ReaderTest, FilesKeepTheirOrderAndGroupsNeverSpanFiles) {
  std::string first = Write("one.txt", "#ID 1\nOne");
  std::string second = Write("two.txt", "Two\n");
  ReadNewsFile(first);
  ReadNewsFile(second);
  EXPECT_EQ(ItemLines(), (Items{{"One"}, {"Two"}}));
  EXPECT_EQ(DueItems()[1].ID, 0);
}

TEST_F(ReaderTest, HostileInputIsReadToTheEnd) {
  // A line of a megabyte, a hundred thousand directives, binary bytes.
  std::string file = std::string(1 << 20, 'm') + "\n#END\n";
  for (int i = 0; i < 100000; ++i) file += "#COUNT 2\n";
  file += "text\n#END\n";
  std::string binary;
  // The fixed seed gives the same bytes on every run. The unsigned arithmetic wraps by definition,
  // and the byte is taken from the higher bits because the low bits of such a generator repeat
  // quickly.
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    char c = static_cast<char>(state >> 16);
    binary += c == 0x1A ? 'z' : c;  // keep Ctrl-Z out, so that all of it is read
  }
  file += binary + "\n#END\nlast\n";
  Read(file);
  const auto& items = DueItems();
  // How many items the binary part makes depends on its bytes, so only a minimum is checked; the
  // first two items and the last one are fixed by the text around it.
  ASSERT_GE(items.size(), 3u);
  // 1048576 characters make 4112 full pieces and one of 16, so 4113 lines.
  EXPECT_EQ(items[0].Lines.size(), (1u << 20) / 255 + 1);
  EXPECT_EQ(items[1].Count, 2);
  EXPECT_EQ(items[1].Lines, std::vector<std::string>{"text"});
  EXPECT_EQ(items.back().Lines, std::vector<std::string>{"last"});
  for (const newsfile::NewsItem& item : items) {
    for (const std::string& line : item.Lines) {
      EXPECT_LE(line.size(), 255u);
      EXPECT_EQ(line.find('\0'), std::string::npos);
      // Empty lines may stand inside an item but not at its end. The address comparison finds the
      // last line, so the loop has to go by reference.
      ASSERT_FALSE(line.empty() && &line == &item.Lines.back());
    }
  }
}

}  // namespace
