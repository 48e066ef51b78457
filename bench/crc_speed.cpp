// The CRC paths side by side: milliseconds per 10 MB through the tables and
// through the carry-less-multiply folding, over one 10 MB buffer and over the
// same bytes cut into pieces of news-line sizes (one call a piece, as the
// builder makes one call a line): fixed sizes, and random sizes from 1 to 80. Medians of
// interleaved rounds; prints a markdown table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "newsfile/crc16_paths.h"

namespace {

using Path = std::uint16_t (*)(const unsigned char*, std::size_t, std::uint16_t);

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds for one pass over `data` in pieces of the sizes in `pieces`, taken
// in turn; `sink` keeps the result alive.
double Pass(Path path, const std::vector<unsigned char>& data,
            const std::vector<std::size_t>& pieces, std::uint16_t& sink) {
  double start = Now();
  std::uint16_t crc = 0xFFFF;
  std::size_t k = 0;
  for (std::size_t at = 0; at < data.size(); at += pieces[k], k = (k + 1) % pieces.size())
    crc = path(data.data() + at, std::min(pieces[k], data.size() - at), crc);
  double seconds = Now() - start;
  sink ^= crc;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  constexpr std::size_t kBytes = 10 * 1000 * 1000;
  constexpr int kRounds = 21;
  std::vector<unsigned char> data(kBytes);
  std::mt19937 random(1);
  for (unsigned char& b : data) b = static_cast<unsigned char>(random());
  bool folding = newsfile::Crc16FoldingAvailable();

  std::uint16_t sink = 0;
  std::printf("\n| CRC-16 over 10 MB | tables (ms) | folding (ms) | tables / folding |\n");
  std::printf("|---|---:|---:|---:|\n");
  std::vector<std::size_t> mixed(4096);
  for (std::size_t& m : mixed) m = 1 + random() % 80;
  struct Row {
    const char* What;
    std::vector<std::size_t> Pieces;
  } rows[] = {{"one buffer", {kBytes}},     {"pieces of 255 bytes", {255}},
              {"pieces of 70 bytes", {70}}, {"pieces of 40 bytes", {40}},
              {"pieces of 20 bytes", {20}}, {"pieces of 1 to 80 bytes", mixed}};
  for (const Row& row : rows) {
    std::vector<double> tables, folded;
    for (int r = 0; r < kRounds; ++r) {
      tables.push_back(Pass(newsfile::Crc16ByTables, data, row.Pieces, sink));
      if (folding) folded.push_back(Pass(newsfile::Crc16ByFolding, data, row.Pieces, sink));
    }
    double t = Median(tables) * 1e3;
    if (folding) {
      double f = Median(folded) * 1e3;
      std::printf("| %s | %.2f | %.2f | %.2f |\n", row.What, t, f, t / f);
    } else {
      std::printf("| %s | %.2f | (no PCLMULQDQ) | |\n", row.What, t);
    }
  }
  return sink == 0x1234 ? 1 : 0;  // never true in practice; keeps the passes from being dropped
}
