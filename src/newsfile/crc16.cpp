// Table-driven CRC-16/CCITT-FALSE: one table look-up per byte, the table
// computed once, at the first use.
#include "newsfile/crc16.h"

#include <array>

namespace newsfile {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

std::array<std::uint16_t, 256> BuildTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t reg = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      bool out = (reg & 0x8000) != 0;
      reg = static_cast<std::uint16_t>(reg << 1);
      if (out) reg ^= kPolynomial;
    }
    table[i] = reg;
  }
  return table;
}

const std::array<std::uint16_t, 256>& Table() {
  static const std::array<std::uint16_t, 256> table = BuildTable();
  return table;
}

}  // namespace

std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc) {
  const std::array<std::uint16_t, 256>& table = Table();
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::uint16_t value = crc;
  for (std::uint32_t i = 0; i < length; ++i) {
    value = static_cast<std::uint16_t>((value << 8) ^ table[((value >> 8) ^ p[i]) & 0xFF]);
  }
  crc = value;
  return value;
}

}  // namespace newsfile
