// The two ways of computing the CRC-16 behind Crc16Update, for the tests and
// the benchmarks that compare them: lookup tables everywhere, and folding with
// carry-less multiplication where the processor has it. Both give the value
// of the byte-wise definition bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace newsfile {

// Slicing-by-8 lookup tables; runs on any processor.
std::uint16_t Crc16ByTables(const unsigned char* data, std::size_t length, std::uint16_t crc);

// True when the processor can run Crc16ByFolding (PCLMULQDQ and SSE4.1).
bool Crc16FoldingAvailable();

// Carry-less-multiply folding; only to be called when Crc16FoldingAvailable().
std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc);

}  // namespace newsfile
