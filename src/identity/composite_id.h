// The identity of a message as the user's record keeps it: the item's ID and
// the CRC16 of its text, and the composite ID formed from both. The news
// reader produces keys and the record decides on them; neither knows the
// other, both know this header. Stored user data files hold composite IDs, so
// the arithmetic is fixed to the bit.
#pragma once

#include <cstdint>

namespace identity {

struct ItemKey {
  short Id = 0;
  std::uint16_t Crc16 = 0xFFFF;
};

// ID x 65535 + CRC16 in 32-bit unsigned arithmetic. The ID and CRC parts
// overlap on purpose: that is how earlier runs stored them.
constexpr std::uint32_t CompositeId(short id, std::uint16_t crc16) {
  return static_cast<std::uint32_t>(id) * 65535u + crc16;
}

constexpr std::uint32_t CompositeId(const ItemKey& key) {
  return CompositeId(key.Id, key.Crc16);
}

}  // namespace identity
