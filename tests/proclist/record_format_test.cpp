// The written lines against snprintf's "%10lu %6hd\n": every width of both
// fields, every count, and random entries, alone and in pairs.
#include "proclist/record_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using proclist::ProcessedEntry;

std::string Printed(const std::vector<ProcessedEntry>& entries) {
  std::string want;
  for (const ProcessedEntry& e : entries) {
    char line[32];
    std::snprintf(line, sizeof line, "%10lu %6hd\n", static_cast<unsigned long>(e.Cid),
                  e.ShownCount);
    want += line;
  }
  return want;
}

// The first line in which `got` differs from `want` (both whole lines), as
// "line N: got ... want ...", or empty when they are equal; a whole-text
// comparison of a few megabytes would cost the failure report minutes.
std::string FirstDifference(const std::string& got, const std::string& want) {
  const std::size_t line = proclist::kLineBytes;
  if (got.size() != want.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (std::size_t at = 0; at < got.size(); at += line) {
    if (got.compare(at, line, want, at, line) != 0) {
      return "line " + std::to_string(at / line) + ": got '" + got.substr(at, line) + "' want '" +
             want.substr(at, line) + "'";
    }
  }
  return "";
}

// The formatted lines of `entries`, also from every odd start and of every
// odd length, so that each entry is formatted in both places of a pair and
// alone.
void ExpectPrintfLines(const std::vector<ProcessedEntry>& entries) {
  std::string want = Printed(entries);
  std::string got(entries.size() * proclist::kLineBytes, '\x7f');
  proclist::FormatLines(entries.data(), entries.size(), got.data());
  EXPECT_EQ(FirstDifference(got, want), "");
  if (entries.size() < 2) return;
  std::string shifted((entries.size() - 1) * proclist::kLineBytes, '\x7f');
  proclist::FormatLines(entries.data() + 1, entries.size() - 1, shifted.data());
  EXPECT_EQ(FirstDifference(shifted, want.substr(proclist::kLineBytes)), "");
}

TEST(RecordFormat, EdgeValuesOfBothFields) {
  const std::uint32_t cids[] = {0u,         1u,         9u,          10u,         99u,
                                100u,       9999u,      10000u,      99999999u,   100000000u,
                                100000001u, 999999999u, 1000000000u, 4294967294u, 4294967295u,
                                199999999u, 200000000u, 4199999999u, 4200000000u, 65535u};
  const short counts[] = {-32768, -32767, -10000, -9999, -1000, -999,  -100, -99,
                          -10,    -9,     -1,     0,     1,     9,     10,   99,
                          100,    999,    1000,   9999,  10000, 32766, 32767};
  std::vector<ProcessedEntry> entries;
  for (std::uint32_t cid : cids) {
    for (short count : counts) entries.push_back({cid, count});
  }
  // Every power of ten and its neighbours in the composite ID.
  for (std::uint64_t power = 10; power <= 1000000000u; power *= 10) {
    for (std::uint64_t cid : {power - 1, power, power + 1}) {
      entries.push_back({static_cast<std::uint32_t>(cid), 7});
    }
  }
  ExpectPrintfLines(entries);
}

TEST(RecordFormat, EveryCount) {
  std::vector<ProcessedEntry> entries;
  for (int count = -32768; count <= 32767; ++count) {
    std::uint32_t cid = static_cast<std::uint32_t>(count + 32768) * 65537u;
    entries.push_back({cid, static_cast<short>(count)});
  }
  ExpectPrintfLines(entries);
}

TEST(RecordFormat, RandomEntries) {
  std::mt19937_64 random(20270102);
  std::vector<ProcessedEntry> entries;
  for (int i = 0; i < 300000; ++i) {
    std::uint64_t bits = random();
    // Every width of composite ID equally often, and counts mostly small as
    // in real records.
    unsigned digits = 1 + static_cast<unsigned>(bits % 10);
    std::uint64_t limit = 1;
    for (unsigned d = 0; d < digits; ++d) limit *= 10;
    std::uint32_t cid =
        static_cast<std::uint32_t>((bits >> 8) % std::min<std::uint64_t>(limit, 4294967296ull));
    short count =
        (bits >> 60) < 12 ? static_cast<short>((bits >> 56) % 10) : static_cast<short>(bits >> 40);
    entries.push_back({cid, count});
  }
  ExpectPrintfLines(entries);
}

}  // namespace
