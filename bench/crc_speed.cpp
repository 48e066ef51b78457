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
#include <string>
#include <string_view>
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

// Nanoseconds per item of `lines` lines of `size` bytes, the items spread
// over the first 64 KB, each from the initial register: 0 copies the lines
// into one string and makes one call, 1 makes one call a line, 2 calls
// Crc16UpdateSpans.
double PerItem(int way, const std::vector<unsigned char>& data, std::size_t lines, std::size_t size,
               std::uint16_t& sink) {
  constexpr std::size_t kSpread = 64 * 1024;
  std::vector<std::string_view> views;
  for (std::size_t at = 0; at + size <= kSpread; at += size + 8)
    views.emplace_back(reinterpret_cast<const char*>(data.data()) + at, size);
  std::string together;
  std::size_t k = 0;
  double start = Now();
  for (int i = 0; i < kCalls; ++i) {
    if (k + lines > views.size()) k = 0;
    std::uint16_t crc = newsfile::kCrc16Initial;
    if (way == 0) {
      together.clear();
      for (std::size_t l = 0; l < lines; ++l) together.append(views[k + l]);
      newsfile::Crc16Update(together.data(), static_cast<std::uint32_t>(together.size()), crc);
    } else if (way == 1) {
      for (std::size_t l = 0; l < lines; ++l)
        newsfile::Crc16Update(views[k + l].data(), static_cast<std::uint32_t>(size), crc);
    } else {
      newsfile::Crc16UpdateSpans(&views[k], lines, crc);
    }
    sink ^= crc;
    k += lines;
  }
  return (Now() - start) / kCalls;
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

  struct Shape {
    std::size_t Lines;
    std::size_t Size;
  } shapes[] = {{2, 70}, {5, 40}};
  const char* ways[] = {"copy + one call", "one call a line", "Crc16UpdateSpans"};
  std::vector<double> items[std::size(shapes)][std::size(ways)];
  for (int r = 0; r < kRounds; ++r) {
    for (std::size_t s = 0; s < std::size(shapes); ++s) {
      for (std::size_t w = 0; w < std::size(ways); ++w)
        items[s][w].push_back(
            PerItem(static_cast<int>(w), data, shapes[s].Lines, shapes[s].Size, sink));
    }
  }
  std::printf("\n| ns per item's text | %s | %s | %s |\n|---|---:|---:|---:|\n", ways[0], ways[1],
              ways[2]);
  for (std::size_t s = 0; s < std::size(shapes); ++s) {
    std::printf("| %zu lines of %zu bytes |", shapes[s].Lines, shapes[s].Size);
    for (std::size_t w = 0; w < std::size(ways); ++w)
      std::printf(" %.1f |", Median(items[s][w]) * 1e9);
    std::printf("\n");
  }
  return sink == 0x1234 ? 1 : 0;  // never true in practice; keeps the calls from being dropped
}
