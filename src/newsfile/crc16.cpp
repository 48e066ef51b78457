// Table-driven CRC-16/CCITT-FALSE, with the byte-wise table built once at the
// first use and seven tables derived from it that take long runs eight bytes
// at a time (slicing-by-8): still one look-up per byte, but the eight of a
// step do not wait for each other, and the result is the same bit for bit.
// Where the processor has carry-less multiplication, the folding in
// crc16_fold.cpp takes over for all but the shortest inputs.
#include "newsfile/crc16.h"

#include <array>

#include "newsfile/crc16_paths.h"

namespace newsfile {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

struct Tables {
  // Byte[0] is the table of the byte-wise update: entry i is the register
  // that holds i in its high byte after eight shift-and-XOR steps. Byte[k]
  // is Byte[0] followed by k zero bytes.
  std::array<std::array<std::uint16_t, 256>, 8> Byte;
};

Tables BuildTables() {
  Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t reg = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      bool out = (reg & 0x8000) != 0;
      reg = static_cast<std::uint16_t>(reg << 1);
      if (out) reg ^= kPolynomial;
    }
    t.Byte[0][i] = reg;
  }
  for (int k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t prev = t.Byte[k - 1][i];
      t.Byte[k][i] = static_cast<std::uint16_t>((prev << 8) ^ t.Byte[0][prev >> 8]);
    }
  }
  return t;
}

const Tables& TheTables() {
  static const Tables tables = BuildTables();
  return tables;
}

}  // namespace

std::uint16_t Crc16ByTables(const unsigned char* p, std::size_t length, std::uint16_t crc) {
  const Tables& t = TheTables();
  std::uint32_t value = crc;
  while (length >= 8) {
    // The register meets the first two bytes; the other six enter directly.
    value = static_cast<std::uint32_t>(t.Byte[7][((value >> 8) ^ p[0]) & 0xFF]) ^
            t.Byte[6][(value ^ p[1]) & 0xFF] ^ t.Byte[5][p[2]] ^ t.Byte[4][p[3]] ^ t.Byte[3][p[4]] ^
            t.Byte[2][p[5]] ^ t.Byte[1][p[6]] ^ t.Byte[0][p[7]];
    p += 8;
    length -= 8;
  }
  for (; length > 0; --length, ++p) {
    value = (value << 8) ^ t.Byte[0][((value >> 8) ^ *p) & 0xFF];
  }
  return static_cast<std::uint16_t>(value);
}

std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  crc = Crc16FoldingAvailable() ? Crc16ByFolding(p, length, crc) : Crc16ByTables(p, length, crc);
  return crc;
}

}  // namespace newsfile
