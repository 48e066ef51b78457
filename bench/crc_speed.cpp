// The CRC paths side by side: nanoseconds per call on inputs of an item's
// text sizes, and megabytes per second over one 10 MB buffer, for each path
// this processor runs (the others are marked as such) and for Crc16Update,
// which calls the fastest one. Per-call times come two ways: "chained", each
// call starting from the register the previous one returned, so that the
// calls wait for each other (the latency of one call), and "apart", each from
// the initial register, so that the processor may overlap them (what a loop
// over many items can get). Medians of interleaved rounds; prints markdown.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "newsfile/crc16.h"
#include "newsfile/crc16_paths.h"

namespace {

using Path = std::uint16_t (*)(const unsigned char*, std::size_t, std::uint16_t);

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::uint16_t ThroughUpdate(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  return newsfile::Crc16Update(data, static_cast<std::uint32_t>(length), crc);
}

struct Candidate {
  const char* Name;
  Path Run;
  bool Available;
};

constexpr std::size_t kBytes = 10 * 1000 * 1000;
constexpr int kRounds = 21;
constexpr int kCalls = 20000;
constexpr std::size_t kSizes[] = {40, 150, 300, 1000};

// Seconds per call of `size` bytes, the calls spread over the first 64 KB.
double PerCall(Path path, const std::vector<unsigned char>& data, std::size_t size, bool chained,
               std::uint16_t& sink) {
  constexpr std::size_t kSpread = 64 * 1024;
  std::uint16_t crc = 0xFFFF;
  std::size_t at = 0;
  double start = Now();
  for (int i = 0; i < kCalls; ++i) {
    std::uint16_t got = path(data.data() + at, size, chained ? crc : 0xFFFF);
    crc = chained ? got : static_cast<std::uint16_t>(crc ^ got);
    at += size + 8;
    if (at + size > kSpread) at = 0;
  }
  double seconds = (Now() - start) / kCalls;
  sink ^= crc;
  return seconds;
}

double WholeBuffer(Path path, const std::vector<unsigned char>& data, std::uint16_t& sink) {
  double start = Now();
  sink ^= path(data.data(), data.size(), 0xFFFF);
  return Now() - start;
}

}  // namespace

int main() {
  std::vector<unsigned char> data(kBytes);
  std::mt19937 random(1);
  for (unsigned char& b : data) b = static_cast<unsigned char>(random());
  const Candidate candidates[] = {
      {"tables", newsfile::Crc16ByTables, true},
      {"folding (128-bit)", newsfile::Crc16ByFolding, newsfile::Crc16FoldingAvailable()},
      {"wide folding (256-bit)", newsfile::Crc16ByWideFolding,
       newsfile::Crc16WideFoldingAvailable()},
      {"Crc16Update", ThroughUpdate, true},
  };
  constexpr std::size_t kCount = std::size(candidates);
  constexpr std::size_t kColumns = std::size(kSizes);

  std::uint16_t sink = 0;
  // [candidate][size][chained?] per-call times, [candidate] whole-buffer times.
  std::vector<double> calls[kCount][kColumns][2];
  std::vector<double> whole[kCount];
  for (int r = 0; r < kRounds; ++r) {
    for (std::size_t c = 0; c < kCount; ++c) {
      if (!candidates[c].Available) continue;
      for (std::size_t s = 0; s < kColumns; ++s) {
        for (int chained = 0; chained < 2; ++chained)
          calls[c][s][chained].push_back(
              PerCall(candidates[c].Run, data, kSizes[s], chained != 0, sink));
      }
      whole[c].push_back(WholeBuffer(candidates[c].Run, data, sink));
    }
  }

  std::printf("\n| CRC-16 path | ns/call 40 B | 150 B | 300 B | 1000 B | MB/s over 10 MB |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (std::size_t c = 0; c < kCount; ++c) {
    for (int chained = 1; chained >= 0; --chained) {
      std::printf("| %s, %s |", candidates[c].Name, chained ? "chained" : "apart");
      if (!candidates[c].Available) {
        std::printf(" not on this processor | | | | |\n");
        continue;
      }
      for (std::size_t s = 0; s < kColumns; ++s)
        std::printf(" %.1f |", Median(calls[c][s][chained]) * 1e9);
      if (chained)
        std::printf(" %.0f |\n", static_cast<double>(kBytes) / Median(whole[c]) / 1e6);
      else
        std::printf(" |\n");
    }
  }
  return sink == 0x1234 ? 1 : 0;  // never true in practice; keeps the calls from being dropped
}
