// The CRC16 and composite ID values that stored user data files depend on.
#include "newsfile/crc16.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "identity/composite_id.h"
#include "newsfile/crc16_paths.h"

namespace {

using identity::CompositeId;
using newsfile::Crc16Update;

std::uint16_t CrcOf(const std::vector<std::string>& pieces) {
  std::uint16_t crc = newsfile::kCrc16Initial;
  for (const std::string& p : pieces)
    Crc16Update(p.data(), static_cast<std::uint32_t>(p.size()), crc);
  return crc;
}

TEST(Crc16, PublishedValues) {
  struct Case {
    std::vector<std::string> pieces;
    std::uint16_t want;
  } cases[] = {
      {{"123456789"}, 0x29B1},  // the catalogued check value of CRC-16/CCITT-FALSE
      {{"abc"}, 0x514A},         {{"a", "bc"}, 0x514A},  // nothing separates the lines of an item
      {{"ab", "", "c"}, 0x514A}, {{}, 0xFFFF},          {{""}, 0xFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CrcOf(c.pieces), c.want) << ::testing::PrintToString(c.pieces);
}

TEST(Crc16, UpdatesInPlaceAndReturnsTheValue) {
  std::uint16_t crc = 0xFFFF;
  EXPECT_EQ(Crc16Update("abc", 3, crc), 0x514A);
  EXPECT_EQ(crc, 0x514A);
}

TEST(Crc16, TableEntriesFromAZeroRegister) {
  // From a register of 0 one byte b gives the table entry b itself.
  struct Case {
    unsigned char byte;
    std::uint16_t entry;
  } cases[] = {{0, 0x0000}, {1, 0x1021}, {2, 0x2042}, {128, 0x9188}, {255, 0x1EF0}};
  for (const Case& c : cases) {
    std::uint16_t crc = 0;
    EXPECT_EQ(Crc16Update(&c.byte, 1, crc), c.entry) << int(c.byte);
  }
}

// The CRC computed one bit at a time, straight from its definition.
std::uint16_t BitwiseCrc(const std::string& bytes) {
  std::uint16_t reg = 0xFFFF;
  for (unsigned char byte : bytes) {
    reg ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 0x8000) ? static_cast<std::uint16_t>((reg << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(reg << 1);
    }
  }
  return reg;
}

TEST(Crc16, AgreesWithTheBitwiseDefinitionForAnyLengthAndSplit) {
  unsigned state = 7;
  auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int length = 0; length < 80; ++length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(next());
    std::uint16_t whole = 0xFFFF;
    Crc16Update(bytes.data(), static_cast<std::uint32_t>(bytes.size()), whole);
    EXPECT_EQ(whole, BitwiseCrc(bytes)) << length;
    size_t cut = length == 0 ? 0 : next() % static_cast<unsigned>(length);
    EXPECT_EQ(CrcOf({bytes.substr(0, cut), bytes.substr(cut)}), whole) << length << "/" << cut;
  }
}

// The folding path against the tables: every length up to well past the
// four-block loop, every alignment, random data and random starting
// registers, about 1.5 million inputs from a fixed seed.
TEST(Crc16Paths, FoldingAgreesWithTheTables) {
  if (!newsfile::Crc16FoldingAvailable()) GTEST_SKIP() << "no PCLMULQDQ on this processor";
  std::mt19937_64 random(20240601);
  std::vector<unsigned char> buffer(700 + 16);
  for (std::size_t length = 0; length <= 640; ++length) {
    for (int round = 0; round < 2400; ++round) {
      std::size_t offset = random() % 16;
      for (std::size_t i = 0; i < length; i += 8) {
        std::uint64_t bits = random();
        std::memcpy(&buffer[offset + i], &bits, std::min<std::size_t>(8, length - i));
      }
      auto start = static_cast<std::uint16_t>(random());
      const unsigned char* data = buffer.data() + offset;
      std::uint16_t tables = newsfile::Crc16ByTables(data, length, start);
      std::uint16_t folded = newsfile::Crc16ByFolding(data, length, start);
      ASSERT_EQ(folded, tables) << "length " << length << ", offset " << offset << ", start "
                                << start;
    }
  }
}

// Both paths and the public update against the bit-by-bit definition, on
// published check values and on inputs long enough to take every branch of
// the folding (one block, the single-block loop, the four-block loop).
TEST(Crc16Paths, EachPathGivesTheCheckValues) {
  std::string ramp;
  for (int i = 0; i < 1000; ++i) ramp += static_cast<char>(i * 7 + (i >> 8));
  struct Case {
    std::string bytes;
    std::uint16_t want;
  } cases[] = {
      {"123456789", 0x29B1},
      {"The quick brown fox jumps over the lazy dog", 0x8FDD},
      {std::string(16, '\0'), BitwiseCrc(std::string(16, '\0'))},
      {std::string(256, '\xFF'), BitwiseCrc(std::string(256, '\xFF'))},
      {ramp, BitwiseCrc(ramp)},
      {ramp.substr(3, 127), BitwiseCrc(ramp.substr(3, 127))},
      {ramp.substr(5, 191), BitwiseCrc(ramp.substr(5, 191))},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(newsfile::Crc16ByTables(data, c.bytes.size(), 0xFFFF), c.want) << c.bytes.size();
    if (newsfile::Crc16FoldingAvailable()) {
      EXPECT_EQ(newsfile::Crc16ByFolding(data, c.bytes.size(), 0xFFFF), c.want) << c.bytes.size();
    }
    std::uint16_t crc = 0xFFFF;
    EXPECT_EQ(Crc16Update(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), crc), c.want)
        << c.bytes.size();
  }
}

// Every path this processor runs, the public update among them.
struct PathCase {
  const char* name;
  newsfile::Crc16Path run;
  bool available;
};

std::uint16_t ThroughUpdate(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  return Crc16Update(data, static_cast<std::uint32_t>(length), crc);
}

std::vector<PathCase> Paths() {
  return {{"tables", newsfile::Crc16ByTables, true},
          {"folding", newsfile::Crc16ByFolding, newsfile::Crc16FoldingAvailable()},
          {"wide folding", newsfile::Crc16ByWideFolding, newsfile::Crc16WideFoldingAvailable()},
          {"Crc16Update", ThroughUpdate, true}};
}

// The byte-wise definition one bit at a time from any register, after each
// byte: reg[k] is the register after the first k bytes.
std::vector<std::uint16_t> BitwisePrefixes(const unsigned char* data, std::size_t length,
                                           std::uint16_t reg) {
  std::vector<std::uint16_t> out{reg};
  for (std::size_t i = 0; i < length; ++i) {
    reg ^= static_cast<std::uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 0x8000) ? static_cast<std::uint16_t>((reg << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(reg << 1);
    }
    out.push_back(reg);
  }
  return out;
}

// Each path against the definition for every length from 0 to 1400 (the
// head alone, every mix of head and whole blocks, the lanes with one and more
// rounds and what is left after them, for the YMM path past a kilobyte),
// from every start offset within 64 bytes and from registers that set none,
// all and some of the bits.
TEST(Crc16Paths, EveryPathGivesTheBitwiseDefinition) {
  constexpr std::size_t kLongest = 1400;
  std::mt19937_64 random(20270102);
  std::vector<unsigned char> buffer(kLongest + 64);
  for (unsigned char& b : buffer) b = static_cast<unsigned char>(random());
  const std::uint16_t starts[] = {0xFFFF, 0x0000, 0x8C31};
  for (const PathCase& path : Paths()) {
    if (!path.available) continue;
    for (std::size_t offset = 0; offset < 64; ++offset) {
      for (std::uint16_t start : starts) {
        const unsigned char* data = buffer.data() + offset;
        const std::vector<std::uint16_t> want = BitwisePrefixes(data, kLongest, start);
        for (std::size_t length = 0; length <= kLongest; ++length) {
          ASSERT_EQ(path.run(data, length, start), want[length])
              << path.name << ": length " << length << ", offset " << offset << ", start " << start;
        }
      }
    }
  }
}

// No path reads a byte outside its input: inputs that end right where an
// inaccessible page begins, and inputs that begin right where one ends.
TEST(Crc16Paths, NoPathReadsPastEitherEndOfItsInput) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(mapped);
  std::mt19937_64 random(7);
  for (std::size_t i = page; i < 2 * page; ++i) bytes[i] = static_cast<unsigned char>(random());
  ASSERT_EQ(mprotect(bytes, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(bytes + 2 * page, page, PROT_NONE), 0);
  const unsigned char* first = bytes + page;
  const unsigned char* end = bytes + 2 * page;
  for (const PathCase& path : Paths()) {
    if (!path.available) continue;
    for (std::size_t length = 0; length <= 1100; ++length) {
      const unsigned char* last = end - length;
      EXPECT_EQ(path.run(last, length, 0xFFFF), BitwisePrefixes(last, length, 0xFFFF).back())
          << path.name << ": " << length << " bytes up to the end of the page";
      EXPECT_EQ(path.run(first, length, 0xFFFF), BitwisePrefixes(first, length, 0xFFFF).back())
          << path.name << ": " << length << " bytes from the start of the page";
    }
  }
  munmap(mapped, 3 * page);
}

// Every spans path, the public one among them.
struct SpansPathCase {
  const char* name;
  newsfile::Crc16SpansPath run;
  bool available;
};

std::uint16_t SpansThroughUpdate(const std::string_view* spans, std::size_t count,
                                 std::uint16_t crc) {
  return newsfile::Crc16UpdateSpans(spans, count, crc);
}

std::vector<SpansPathCase> SpansPaths() {
  return {
      {"tables", newsfile::Crc16SpansByTables, true},
      {"folding", newsfile::Crc16SpansByFolding, newsfile::Crc16FoldingAvailable()},
      {"wide folding", newsfile::Crc16SpansByWideFolding, newsfile::Crc16WideFoldingAvailable()},
      {"Crc16UpdateSpans", SpansThroughUpdate, true}};
}

// The first `length` bytes from `data` cut into pieces of the sizes in
// `pattern`, taken in turn (the last piece cut short).
std::vector<std::string_view> Cut(const unsigned char* data, std::size_t length,
                                  const std::vector<std::size_t>& pattern) {
  std::vector<std::string_view> spans;
  for (std::size_t at = 0, k = 0; at < length; k = (k + 1) % pattern.size()) {
    std::size_t size = std::min(pattern[k], length - at);
    spans.emplace_back(reinterpret_cast<const char*>(data) + at, size);
    at += size;
    if (pattern[k] == 0) spans.emplace_back();  // an empty piece between two others
  }
  return spans;
}

// Each spans path gives the definition's value of the bytes run together,
// for every length from 0 to 1100 (past what the folding puts together in
// registers) cut into pieces of line sizes, short pieces that stay within one
// block and pieces that run over several, with empty pieces among them.
TEST(Crc16Paths, EverySpansPathGivesTheValueOfTheBytesRunTogether) {
  constexpr std::size_t kLongest = 1100;
  std::mt19937_64 random(20270103);
  std::vector<unsigned char> buffer(kLongest + 64);
  for (unsigned char& b : buffer) b = static_cast<unsigned char>(random());
  const std::vector<std::size_t> patterns[] = {
      {70}, {40}, {1}, {3, 0, 5}, {15, 16, 17}, {2, 33, 7, 64, 1, 14}, {200, 9}, {kLongest}};
  const std::uint16_t starts[] = {0xFFFF, 0x0000, 0x8C31};
  for (const SpansPathCase& path : SpansPaths()) {
    if (!path.available) continue;
    for (std::size_t offset : {0, 1, 15, 33}) {
      for (std::uint16_t start : starts) {
        const unsigned char* data = buffer.data() + offset;
        const std::vector<std::uint16_t> want = BitwisePrefixes(data, kLongest, start);
        for (const std::vector<std::size_t>& pattern : patterns) {
          for (std::size_t length = 0; length <= kLongest; ++length) {
            const std::vector<std::string_view> spans = Cut(data, length, pattern);
            ASSERT_EQ(path.run(spans.data(), spans.size(), start), want[length])
                << path.name << ": length " << length << " in pieces of "
                << ::testing::PrintToString(pattern) << ", offset " << offset << ", start "
                << start;
          }
        }
      }
    }
  }
}

// No spans path reads a byte outside its pieces: a piece that ends right where
// an inaccessible page begins, followed by one that begins right where
// another ends, of all sizes from none to several blocks.
TEST(Crc16Paths, NoSpansPathReadsPastEitherEndOfAPiece) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, 5 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(mapped);
  std::mt19937_64 random(11);
  for (std::size_t i = 0; i < 5 * page; ++i) bytes[i] = static_cast<unsigned char>(random());
  for (std::size_t guard : {0, 2, 4}) ASSERT_EQ(mprotect(bytes + guard * page, page, PROT_NONE), 0);
  const unsigned char* firstEnd = bytes + 2 * page;     // page 1 ends at a guard
  const unsigned char* secondStart = bytes + 3 * page;  // page 3 starts after one
  const std::size_t sizes[] = {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 70, 100, 1000};
  for (const SpansPathCase& path : SpansPaths()) {
    if (!path.available) continue;
    for (std::size_t a : sizes) {
      for (std::size_t b : sizes) {
        const std::string_view spans[] = {{reinterpret_cast<const char*>(firstEnd - a), a},
                                          {reinterpret_cast<const char*>(secondStart), b}};
        std::vector<unsigned char> together(firstEnd - a, firstEnd);
        together.insert(together.end(), secondStart, secondStart + b);
        EXPECT_EQ(path.run(spans, 2, 0xFFFF),
                  BitwisePrefixes(together.data(), together.size(), 0xFFFF).back())
            << path.name << ": " << a << " bytes up to a guard page, " << b << " after one";
      }
    }
  }
  munmap(mapped, 5 * page);
}

// The paths are chosen from the C library's record of the processor; it must
// say what CPUID says as the compiler's run-time reads it.
TEST(Crc16Paths, ThePathsOnOfferFollowTheProcessor) {
  __builtin_cpu_init();
  const bool folding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  EXPECT_EQ(newsfile::Crc16FoldingAvailable(), folding);
  EXPECT_EQ(newsfile::Crc16WideFoldingAvailable(),
            folding && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2"));
}

TEST(CompositeId, WorkedValues) {
  struct Case {
    short id;
    std::uint16_t crc;
    std::uint32_t want;
  } cases[] = {
      {0, 0x514A, 20810},           {5, 0x514A, 348485}, {5, 0, 327675},
      {0, 0xFFFF, 65535},           {1, 0, 65535},  // the ID and CRC parts overlap
      {32767, 0xFFFF, 2147450880u}, {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompositeId(c.id, c.crc), c.want) << c.id << "/" << c.crc;
}

}  // namespace
