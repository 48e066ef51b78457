// The CRC16 and composite ID values that stored user data files depend on.
#include "newsfile/crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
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
