// Item identity: the CRC-16/CCITT-FALSE of an item's text and the composite ID
// under which the user's record keeps the item. Stored user data files hold
// these values, so both are fixed to the bit.
#pragma once

#include <cstdint>

namespace newsfile {

// The CRC register before the first byte; also the builder's "not yet computed".
inline constexpr std::uint16_t kCrc16Initial = 0xFFFF;

// Feeds `length` bytes into `crc` (polynomial 0x1021, not reflected, no final
// XOR) and returns the new value. The lookup table is built on the first call.
std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc);

// ID x 65535 + CRC16 in 32-bit unsigned arithmetic. The ID and CRC parts
// overlap on purpose: that is how earlier runs stored them.
constexpr std::uint32_t CompositeId(short id, std::uint16_t crc16) {
  return static_cast<std::uint32_t>(id) * 65535u + crc16;
}

}  // namespace newsfile
