// Table-driven CRC-16/CCITT-FALSE, and the choice of path behind Crc16Update.
//
// The byte-wise table and seven tables derived from it (crc16_tables.h) take
// long runs eight bytes at a time (slicing-by-8): still one look-up per byte,
// but the eight of a step do not wait for each other, and the result is the
// same bit for bit. The tables are built by the compiler, so a call needs no
// "built yet?" check.
// Where the processor has carry-less multiplication, the folding in
// crc16_fold.cpp takes over for all but the shortest inputs.
#include "newsfile/crc16.h"

#include <atomic>

#include "newsfile/crc16_paths.h"
#include "newsfile/crc16_tables.h"

namespace newsfile {

namespace {

// The paths Crc16Update and Crc16UpdateSpans call: at first functions that
// pick the fastest ones this processor runs, store them here and run them.
// Constant-initialized, so they hold the choosers before any constructor runs.
std::uint16_t ChooseAndRun(const unsigned char* data, std::size_t length, std::uint16_t crc);
std::uint16_t ChooseAndRunSpans(const std::string_view* spans, std::size_t count,
                                std::uint16_t crc);
std::atomic<Crc16Path> chosenPath{&ChooseAndRun};
std::atomic<Crc16SpansPath> chosenSpansPath{&ChooseAndRunSpans};

// The first call of Crc16Update: chooses, remembers and runs the path.
std::uint16_t ChooseAndRun(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  Crc16Path chosen = Crc16FastestPath();
  chosenPath.store(chosen, std::memory_order_relaxed);
  return chosen(data, length, crc);
}

std::uint16_t ChooseAndRunSpans(const std::string_view* spans, std::size_t count,
                                std::uint16_t crc) {
  Crc16SpansPath chosen = Crc16FastestSpansPath();
  chosenSpansPath.store(chosen, std::memory_order_relaxed);
  return chosen(spans, count, crc);
}

}  // namespace

std::uint16_t Crc16Update(const void* data, std::uint32_t length, std::uint16_t& crc) {
  crc = chosenPath.load(std::memory_order_relaxed)(static_cast<const unsigned char*>(data), length,
                                                   crc);
  return crc;
}

std::uint16_t Crc16UpdateSpans(const std::string_view* spans, std::size_t count,
                               std::uint16_t& crc) {
  crc = chosenSpansPath.load(std::memory_order_relaxed)(spans, count, crc);
  return crc;
}

std::uint16_t Crc16ByTables(const unsigned char* p, std::size_t length, std::uint16_t crc) {
  const Crc16Tables& t = kCrc16Tables;
  std::uint32_t value = crc;
  while (length >= 8) {
    // The register meets the first two bytes; the other six enter directly.
    value = static_cast<std::uint32_t>(t[7][((value >> 8) ^ p[0]) & 0xFF]) ^
            t[6][(value ^ p[1]) & 0xFF] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
            t[1][p[6]] ^ t[0][p[7]];
    p += 8;
    length -= 8;
  }
  for (; length > 0; --length, ++p) {
    value = (value << 8) ^ t[0][((value >> 8) ^ *p) & 0xFF];
  }
  return static_cast<std::uint16_t>(value);
}

std::uint16_t Crc16SpansByTables(const std::string_view* spans, std::size_t count,
                                 std::uint16_t crc) {
  for (std::size_t i = 0; i < count; ++i)
    crc = Crc16ByTables(reinterpret_cast<const unsigned char*>(spans[i].data()), spans[i].size(),
                        crc);
  return crc;
}

Crc16SpansPath Crc16FastestSpansPath() {
  if (Crc16WideFoldingAvailable()) return &Crc16SpansByWideFolding;
  if (Crc16FoldingAvailable()) return &Crc16SpansByFolding;
  return &Crc16SpansByTables;
}

Crc16Path Crc16FastestPath() {
  if (Crc16WideFoldingAvailable()) return &Crc16ByWideFolding;
  if (Crc16FoldingAvailable()) return &Crc16ByFolding;
  return &Crc16ByTables;
}

}  // namespace newsfile
