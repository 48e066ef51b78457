// The CRC-16/CCITT-FALSE of an item's text, one half of its identity (see
// identity/composite_id.h). Stored user data files hold these values, so the
// CRC is fixed to the bit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace newsfile {

// The CRC register before the first byte; also the builder's "not yet computed".
inline constexpr std::uint16_t kCrc16Initial = 0xFFFF;

namespace detail {
using Crc16Function = std::uint16_t (*)(const unsigned char*, std::size_t, std::uint16_t);
// The path Crc16Update calls: at first a function that picks the fastest one
// this processor runs, stores it here and runs it, so that every later call
// goes straight to the chosen path without asking again.
extern std::atomic<Crc16Function> crc16_path;
using Crc16SpansFunction = std::uint16_t (*)(const std::string_view*, std::size_t, std::uint16_t);
extern std::atomic<Crc16SpansFunction> crc16_spans_path;  // the same for Crc16UpdateSpans
}  // namespace detail

// Feeds `length` bytes into `crc` (polynomial 0x1021, not reflected, no final
// XOR) and returns the new value.
inline std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc) {
  crc = detail::crc16_path.load(std::memory_order_relaxed)(static_cast<const unsigned char*>(data),
                                                           length, crc);
  return crc;
}

// Feeds the `count` spans into `crc` as if they were one run of bytes, the
// first span's first, and returns the new value: bit for bit the value of
// one Crc16Update over them copied together, without the copy. For the lines
// of an item's text.
inline std::uint16_t Crc16UpdateSpans(const std::string_view* spans, std::size_t count,
                                      std::uint16_t& crc) {
  crc = detail::crc16_spans_path.load(std::memory_order_relaxed)(spans, count, crc);
  return crc;
}

}  // namespace newsfile
