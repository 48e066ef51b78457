// The CRC16 and composite ID values that stored user data files depend on.
#include "newsfile/crc16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/composite_id.h"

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
