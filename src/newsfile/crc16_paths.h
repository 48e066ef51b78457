// The ways of computing the CRC-16 behind Crc16Update, for the tests and the
// benchmarks that compare them: lookup tables everywhere, folding with
// carry-less multiplication in 128-bit registers where the processor has
// PCLMULQDQ, and in 256-bit registers where it has VPCLMULQDQ and AVX2. All
// give the value of the bit-wise definition bit for bit, and none reads a
// byte outside its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace newsfile {

// The signature every path shares: the register after `length` bytes from `crc`.
using Crc16Path = std::uint16_t (*)(const unsigned char* data, std::size_t length,
                                    std::uint16_t crc);

// Slicing-by-8 lookup tables; runs on any processor.
std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc);

// True when the processor can run Crc16ByFolding (PCLMULQDQ and SSE4.1).
bool Crc16FoldingAvailable();

// Carry-less-multiply folding in XMM registers; only to be called when
// Crc16FoldingAvailable(). Inputs under 16 bytes go through the tables.
std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc);

// True when the processor can run Crc16ByWideFolding (VPCLMULQDQ and AVX2
// besides what Crc16ByFolding needs).
bool Crc16WideFoldingAvailable();

// The same folding two blocks to a YMM register; only to be called when
// Crc16WideFoldingAvailable().
std::uint16_t Crc16ByWideFolding(const unsigned char* data, std::size_t length, std::uint16_t crc);

// The fastest of the above that this processor runs; what Crc16Update calls.
Crc16Path Crc16FastestPath();

// The same over several pieces of memory taken as if run together, for
// Crc16UpdateSpans. The folding ones put the blocks of the run-together bytes
// together in registers from the pieces; with under 16 bytes in all, or over
// about a kilobyte, they take the pieces one after another.
using Crc16SpansPath = std::uint16_t (*)(const std::string_view* spans, std::size_t count,
                                         std::uint16_t crc);
std::uint16_t Crc16SpansByTables(const std::string_view* spans, std::size_t count,
                                 std::uint16_t crc);
std::uint16_t Crc16SpansByFolding(const std::string_view* spans, std::size_t count,
                                  std::uint16_t crc);
std::uint16_t Crc16SpansByWideFolding(const std::string_view* spans, std::size_t count,
                                      std::uint16_t crc);
Crc16SpansPath Crc16FastestSpansPath();

}  // namespace newsfile
