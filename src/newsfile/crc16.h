// The CRC-16/CCITT-FALSE of an item's text, one half of its identity (see
// identity/composite_id.h). Stored user data files hold these values, so the
// CRC is fixed to the bit.
#pragma once

#include <cstdint>

namespace newsfile {

// The CRC register before the first byte; also the builder's "not yet computed".
inline constexpr std::uint16_t kCrc16Initial = 0xFFFF;

// Feeds `length` bytes into `crc` (polynomial 0x1021, not reflected, no final
// XOR) and returns the new value. The lookup table is built on the first call.
std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc);

}  // namespace newsfile
