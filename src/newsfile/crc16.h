// The CRC-16/CCITT-FALSE of an item's text, one half of its identity (see
// identity/composite_id.h). Stored user data files hold these values, so the
// CRC is fixed to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace newsfile {

// The CRC register before the first byte; also the builder's "not yet computed".
inline constexpr std::uint16_t kCrc16Initial = 0xFFFF;

// Feeds `length` bytes into `crc` (polynomial 0x1021, not reflected, no final
// XOR) and returns the new value. The fastest way this processor has is
// chosen at the first call; every later call goes straight to it through one
// pointer, without asking again.
std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc);

// Feeds the `count` spans into `crc` as if they were one run of bytes, the
// first span's first, and returns the new value: bit for bit the value of
// one Crc16Update over them copied together, without the copy. For the lines
// of an item's text.
std::uint16_t Crc16UpdateSpans(const std::string_view* spans, std::size_t count,
                               std::uint16_t& crc);

}  // namespace newsfile
