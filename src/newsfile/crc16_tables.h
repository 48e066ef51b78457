// The lookup tables of the CRC-16/CCITT-FALSE, built by the compiler, for the
// table path and for the last step of the folding paths.
#pragma once

#include <array>
#include <cstdint>

namespace newsfile {

// Byte[0] is the table of the byte-wise update: entry i is the register that
// holds i in its high byte after eight shift-and-XOR steps, that is i * x^16
// mod P. Byte[k] is Byte[0] followed by k zero bytes: i * x^(8k + 16) mod P.
using Crc16Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Crc16Tables BuildCrc16Tables() {
  constexpr std::uint16_t kPolynomial = 0x1021;
  Crc16Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t reg = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      bool out = (reg & 0x8000) != 0;
      reg = static_cast<std::uint16_t>(reg << 1);
      if (out) reg ^= kPolynomial;
    }
    t[0][i] = reg;
  }
  for (int k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t prev = t[k - 1][i];
      t[k][i] = static_cast<std::uint16_t>((prev << 8) ^ t[0][prev >> 8]);
    }
  }
  return t;
}

inline constexpr Crc16Tables kCrc16Tables = BuildCrc16Tables();

}  // namespace newsfile
