// The untraced reading (lines as views, directives looked up once, records in
// the written form taken at fixed columns, the index built after the load)
// against the traced reading, which follows the file format step by step:
// random news data files and user data files go through both, and the due
// items, the record, the saved bytes and the error log must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "newsfile/news_test_env.h"
#include "support/process_runner.h"

namespace {

using news_testing::NewsTest;

// Everything a run leaves behind that the two readings could disagree on.
struct Outcome {
  std::vector<newsfile::NewsItem> Items;
  std::optional<newsfile::NewsItem> Title;
  std::vector<std::pair<std::uint32_t, short>> Entries;
  int Capacity = 0;
  bool Changed = false;
  std::string Saved;
  std::string Log;
};

bool SameItem(const newsfile::NewsItem& a, const newsfile::NewsItem& b) {
  return a.ID == b.ID && a.CRC16 == b.CRC16 && a.Expired == b.Expired &&
         a.AckRequired == b.AckRequired && a.Count == b.Count && a.Prompt == b.Prompt &&
         a.Response == b.Response && a.Lines == b.Lines && a.Expires == b.Expires &&
         a.Recur == b.Recur && a.For == b.For && a.Title == b.Title;
}

// Random files made of the pieces the format cares about: every directive
// with good and bad arguments, boundaries, comments, blank and white-space
// lines, lines around the 255-character limit, NUL bytes, CR LF and lone CR,
// a Ctrl-Z, and no line end at the end.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string Text() {
    static const char* const kWords[] = {"news", "Server", "down", "%s", "#", "\xE4", "a", "  "};
    std::string s;
    int words = Below(6);
    for (int i = 0; i < words; ++i) s += std::string(kWords[Below(8)]) + (Below(3) ? " " : "");
    return s;
  }

  std::string Line() {
    switch (Below(32)) {
      case 0:
        return "#ID " + std::to_string(Below(40) - 5);
      case 1:
        return "#id" + std::to_string(Below(5));
      case 2: {
        // Near misses of the directives that the reading tells quickly, and
        // arguments at the edges of the quick and the full reading.
        static const char* const kNear[] = {
            "#IDENTIFY", "#IDX 5",     "#ID",        "#iD 5",       "#I D 3",   "#ID\t5",
            "#ID  +5",   "#ID 99999",  "#ID -",      "#ID 0005",    "#ID 32768", "#ID -32768",
            "#ID 12 34", "#ID 1x",     "#END2",      "#ENd",        "#EN",      "#E",
            "#COUNTER 2", "#COUNT",    "##ID 5",     "#\xC9" "D 5",   "#ID 123456", "#COUNT 00002"};
        return kNear[Below(static_cast<int>(sizeof kNear / sizeof kNear[0]))];
      }
      case 3:
        return "#COUNT " + std::to_string(Below(5) - 1);
      case 4:
        return "#COUNT three";
      case 5:
        return "#NOCRC";
      case 6:
        return Below(2) ? "#ACK" : "#ack no";
      case 7:
        return Below(2) ? "#EXPIRES 12/31/93" : "#EXPIRES 12-31-99";
      case 8:
        return "#PROMPT " + Text();
      case 9:
        return "#RESPONSE Yes,No";
      case 10:
        return Below(2) ? "#START" : "#start now";
      case 11:
        return Below(2) ? "#END" : "#ENDNOTE";
      case 12:
        return "## comment";
      case 13:
        return "#FOO bar";
      case 14:
        return "";
      case 15:
        return std::string(static_cast<size_t>(Below(4)), ' ') + (Below(2) ? "\t" : "");
      case 16:
        return std::string(static_cast<size_t>(250 + Below(12)), 'x');
      case 17:
        return std::string(static_cast<size_t>(500 + Below(30)), 'y') + " ";
      case 18:
        return "with" + std::string(1, '\0') + "nul";
      case 19:
        return std::string(1, '\0') + "lead";
      case 20:
        return "lone\rcr";
      case 21:
        return "  #ID 7";
      case 22:
        return "\r";
      case 23: {
        static const char* const kLater[] = {"#TITLE",
                                             "#RECUR MON,WED,FRI",
                                             "#RECUR DAY 1",
                                             "#RECUR LAST FRI",
                                             "#RECUR sometimes",
                                             "#EXPIRES 2027-06-30",
                                             "#EXPIRES 2001-01-01",
                                             "#INCLUDE alice, @staff",
                                             "#EXCLUDE TESTER",
                                             "#INCLUDE TESTER",
                                             "#EXCLUDE @nobody-here"};
        return kLater[Below(11)];
      }
      default:
        return Text() + (Below(4) ? "" : "  ");
    }
  }

  std::string NewsFile(int lines) {
    std::string file;
    for (int i = 0; i < lines; ++i) {
      file += Line();
      file += Below(6) ? "\n" : "\r\n";
    }
    if (Below(10) == 0)
      file +=
          "\x1A"
          "after the end\n";
    if (Below(4) == 0) file += Text();  // no line end
    return file;
  }

  // Files of mostly simple items (text lines with #ID, #COUNT and #NOCRC):
  // repeated and negative IDs, an ID of 0 with #NOCRC, blank and white-space
  // lines around and inside the text, a lone CR in front, unrecognised
  // directives as text, long lines and NULs; now and then a bad argument or
  // another directive, which the full builder must take.
  std::string SimpleNewsFile(int items) {
    std::string file;
    for (int k = 0; k < items; ++k) {
      switch (Below(4)) {
        case 0:
          file += "#START\n";
          break;
        case 1:
          break;  // the #ID line below, or the end of the last item, is the boundary
        default:
          file += "#END\n";
      }
      if (Below(5)) {
        // The usual form mostly, then other spellings of a good argument.
        static const char* const kForms[] = {"#ID ", "#ID ", "#ID ", "#id ", "#ID\t", "#ID  ",
                                             "#Id +", "#ID 000"};
        file += kForms[Below(8)] + std::to_string(Below(12) - 2) + (Below(6) ? "" : " \t") + "\n";
      }
      int lines = Below(6);
      for (int l = 0; l < lines; ++l) {
        switch (Below(16)) {
          case 0:
            file += "#COUNT " + std::to_string(Below(5) - 1) + " times";
            break;
          case 1:
            file += Below(2) ? "#NOCRC" : "#nocrc ignored";
            break;
          case 2:
            file += "";
            break;
          case 3:
            file += " \t ";
            break;
          case 4:
            file += "\rafter a CR";
            break;
          case 5:
            file += "#FOO bar  ";
            break;
          case 6:
            file += std::string(static_cast<size_t>(250 + Below(12)), 'z');
            break;
          case 7:
            file += "nul" + std::string(1, '\0') + "inside";
            break;
          case 8:
            switch (Below(6)) {
              case 0:
                file += "#COUNT many";
                break;
              case 1:
                file += "#ID 99999";
                break;
              case 2:
                file += "#ACK";
                break;
              case 3:
                file += "#EXPIRES 2001-01-01";
                break;
              case 4:
                file += "#TITLE";
                break;
              default:
                file += "## a comment";
            }
            break;
          default:
            file += Text();
        }
        file += Below(8) ? "\n" : "\r\n";
      }
    }
    if (Below(3) == 0) file += Text();  // no line end
    return file;
  }

  // Records in the written form mostly, with the other forms among them:
  // composite IDs from `known` (so that items are found) and new ones.
  std::string RecordFile(const std::vector<std::uint32_t>& known) {
    std::string file;
    if (Below(8) == 0) file += Below(2) ? "         0      0\n" : "-1 0\n";
    int lines = Below(30);
    char line[64];
    for (int i = 0; i < lines; ++i) {
      std::uint32_t cid = !known.empty() && Below(3)
                              ? known[static_cast<size_t>(Below(static_cast<int>(known.size())))]
                              : static_cast<std::uint32_t>(random_());
      int count = Below(7) - 2;
      switch (Below(13)) {
        case 0:
          std::snprintf(line, sizeof line, "%10lu %6d\r\n", static_cast<unsigned long>(cid), count);
          break;
        case 1:
          std::snprintf(line, sizeof line, "  %lu   %d  words\n", static_cast<unsigned long>(cid),
                        count);
          break;
        case 2:
          std::snprintf(line, sizeof line, "%10lu %6d", static_cast<unsigned long>(cid),
                        70000 + count);
          break;
        case 3:
          std::snprintf(line, sizeof line, "9999999999 %6d\n", count);
          break;
        case 4:
          std::snprintf(line, sizeof line, "%10lu %6s\n", static_cast<unsigned long>(cid), "-");
          break;
        case 5:
          std::snprintf(line, sizeof line, "\n");
          break;
        case 6:
          std::snprintf(line, sizeof line, "%10lu  %5d\n", static_cast<unsigned long>(cid), -count);
          break;
        case 7:
          std::snprintf(line, sizeof line, "%c%9lu %6d\n", '\0',
                        static_cast<unsigned long>(cid % 1000), count);
          break;
        case 8:
          std::snprintf(line, sizeof line, "%10d %6d\n", 0, count);
          break;
        case 9: {
          // Seventeen columns of blanks, signs and digits: near misses of the
          // written form (a blank or sign among the digits, no blank between
          // the fields, a sign in the composite ID's columns).
          static const char kColumn[] = "          --+0123456789";
          for (int k = 0; k < 17; ++k) line[k] = kColumn[Below(sizeof kColumn - 1)];
          if (Below(2)) line[10] = ' ';
          if (Below(2)) line[16] = static_cast<char>('0' + Below(10));
          line[17] = '\n';
          line[18] = '\0';
          break;
        }
        default:
          std::snprintf(line, sizeof line, "%10lu %6d\n", static_cast<unsigned long>(cid), count);
          break;
      }
      file.append(line, line[0] == '\0' ? 18 : std::char_traits<char>::length(line));
    }
    return file;
  }

 private:
  std::mt19937 random_;
};

// How many items the untraced builder handed to the run's simple-item sink,
// which the test wraps to count them.
int SimpleItemsSeen = 0;
void (*RunSimpleSink)(void*, const newsfile::SimpleItem&) = nullptr;
void CountingSimpleSink(void* owner, const newsfile::SimpleItem& item) {
  ++SimpleItemsSeen;
  RunSimpleSink(owner, item);
}

class FastPathTest : public NewsTest {
 protected:
  // `simple`: whether the untraced reading hands simple items to the run's
  // own sink or builds every item in full.
  Outcome RunOnce(const std::vector<std::string>& newsFiles, const std::string& record,
                  bool simple = true) {
    ResetNews();
    RunSimpleSink = News->SimpleSink;
    News->SimpleSink = simple ? &CountingSimpleSink : nullptr;
    std::string recordPath = Write("TESTER.nws", record);
    testing_support::WriteFile(PathOf("AVISTOR.log"), "");
    GetProcessedList(recordPath);
    for (const std::string& f : newsFiles) ReadNewsFile(f);
    Outcome out;
    if (proclist::ProcessedListExists(Record())) PutProcessedList(recordPath);
    out.Items = DueItems();
    out.Title = News->Title;
    for (const proclist::ProcessedEntry& e : proclist::ProcessedEntries(Record()))
      out.Entries.emplace_back(e.Cid, e.ShownCount);
    out.Capacity = proclist::ProcessedCapacity(Record());
    out.Changed = proclist::ProcessedListChanged(Record());
    out.Saved = testing_support::ReadFile(recordPath);
    // The heading of each error holds the time; the rest must match.
    for (const std::string& line : news_testing::SplitLines(ErrorLog()))
      if (line.rfind("Time = ", 0) != 0) out.Log += line + "\n";
    return out;
  }

  // The composite IDs the items of `files` get, read once without a record.
  std::vector<std::uint32_t> CompositeIds(const std::vector<std::string>& files) {
    ResetNews();
    for (const std::string& f : files) ReadNewsFile(f);
    std::vector<std::uint32_t> ids;
    for (const newsfile::NewsItem& item : DueItems())
      ids.push_back(identity::CompositeId(item.ID, item.CRC16));
    return ids;
  }

  void Compare(const std::vector<std::string>& files, const std::string& record,
               const std::string& name) {
    Outcome fast = RunOnce(files, record);
    Outcome full = RunOnce(files, record, false);
    Outcome exact;
    Traced(40, [&] { exact = RunOnce(files, record); });
    SameOutcome(fast, exact, name + ", simple items decided at once");
    SameOutcome(full, exact, name + ", every item built");
  }

  void SameOutcome(const Outcome& fast, const Outcome& exact, const std::string& name) {
    ASSERT_EQ(fast.Items.size(), exact.Items.size()) << name;
    for (size_t i = 0; i < fast.Items.size(); ++i)
      ASSERT_TRUE(SameItem(fast.Items[i], exact.Items[i])) << name << ", item " << i;
    ASSERT_EQ(fast.Title.has_value(), exact.Title.has_value()) << name;
    if (fast.Title) {
      ASSERT_TRUE(SameItem(*fast.Title, *exact.Title)) << name << ", title";
    }
    ASSERT_EQ(fast.Entries, exact.Entries) << name;
    ASSERT_EQ(fast.Capacity, exact.Capacity) << name;
    ASSERT_EQ(fast.Changed, exact.Changed) << name;
    ASSERT_EQ(fast.Saved, exact.Saved) << name;
    ASSERT_EQ(fast.Log, exact.Log) << name;
  }
};

TEST_F(FastPathTest, RandomFilesGiveWhatTheTracedReadingGives) {
  Generator gen(20240601);
  for (int c = 0; c < 2000; ++c) {
    std::vector<std::string> files;
    int fileCount = 1 + gen.Below(2);
    for (int f = 0; f < fileCount; ++f)
      files.push_back(Write("news" + std::to_string(f) + ".txt", gen.NewsFile(gen.Below(40))));
    std::string record = gen.RecordFile(CompositeIds(files));
    Compare(files, record, "case " + std::to_string(c));
    if (HasFatalFailure()) return;
  }
}

// Files larger than the input buffer, so that the lines of an item waiting
// at a buffer's end are kept across the refill, and records of many entries,
// so that the index grows and holds duplicates.
TEST_F(FastPathTest, FilesLargerThanTheBuffer) {
  Generator gen(777);
  for (int c = 0; c < 12; ++c) {
    std::vector<std::string> files = {Write("big.txt", gen.NewsFile(4000 + gen.Below(6000)))};
    std::vector<std::uint32_t> ids = CompositeIds(files);
    std::string record;
    for (int k = 0; k < 3; ++k) record += gen.RecordFile(ids);
    char line[32];
    for (size_t i = 0; i < ids.size(); i += 2) {
      std::snprintf(line, sizeof line, "%10lu %6d\n", static_cast<unsigned long>(ids[i]),
                    gen.Below(4));
      record += line;
    }
    Compare(files, record, "large case " + std::to_string(c));
    if (HasFatalFailure()) return;
  }
}

// Files made mostly of simple items, which the untraced reading decides
// without building them; the record holds many of them, at counts below, at
// and above their #COUNT, so that they are found due, raised and skipped.
TEST_F(FastPathTest, SimpleItemsGiveWhatTheTracedReadingGives) {
  Generator gen(4242);
  SimpleItemsSeen = 0;
  for (int c = 0; c < 1500; ++c) {
    std::vector<std::string> files;
    int fileCount = 1 + gen.Below(2);
    for (int f = 0; f < fileCount; ++f)
      files.push_back(Write("simple" + std::to_string(f) + ".txt",
                            gen.SimpleNewsFile(c % 50 == 0 ? 3000 : gen.Below(30))));
    std::string record = gen.RecordFile(CompositeIds(files));
    Compare(files, record, "simple case " + std::to_string(c));
    if (HasFatalFailure()) return;
  }
  // The runs with the simple-item sink (one untraced, one traced per case)
  // have met many such items; the traced ones never reach it.
  EXPECT_GT(SimpleItemsSeen, 20000);
}

}  // namespace
