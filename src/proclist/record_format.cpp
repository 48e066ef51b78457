// The written lines, two entries at a time where SSE2 is there: the eight low
// digits of both composite IDs are split off in one 128-bit register by
// multiplying with reciprocals, the two digits above 10^8 come from a table,
// and a count of 0 to 9 (what nearly every entry holds) is one addition.
#include "proclist/record_format.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace proclist {

namespace {

constexpr std::uint64_t kZeros = 0x3030303030303030ull;
constexpr std::uint64_t kBlanks = 0x2020202020202020ull;

// Columns 0 and 1 for the part of a composite ID above 10^8 (0 to 42), with
// its leading zeros as blanks; the first column in the lower byte.
constexpr std::array<std::uint16_t, 43> kHighColumns = [] {
  std::array<std::uint16_t, 43> table{};
  for (unsigned high = 0; high < table.size(); ++high) {
    unsigned first = high >= 10 ? '0' + high / 10 : ' ';
    unsigned second = high >= 1 ? '0' + high % 10 : ' ';
    table[high] = static_cast<std::uint16_t>(first | (second << 8));
  }
  return table;
}();

// Eight decimal digits of `value` (below 10^8) as characters, the first in
// the lowest byte: the halves, quarters and digits split off in every lane at
// once, by multiplying with reciprocals.
std::uint64_t EightDigitChars(std::uint32_t value) {
  std::uint64_t x = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;  // lane / 100
  x = hundreds | ((x - hundreds * 100) << 16);
  std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Full;  // lane / 10
  x = tens | ((x - tens * 10) << 8);
  return x | kZeros;
}

// The first `n` characters (n below 8) of `chars` as blanks.
std::uint64_t BlankFirst(std::uint64_t chars, unsigned n) {
  std::uint64_t mask = (std::uint64_t{1} << (8 * n)) - 1;
  return (chars & ~mask) | (kBlanks & mask);
}

// How many of the first seven characters of `chars` are leading zeros.
unsigned LeadingZeros(std::uint64_t chars) {
  std::uint64_t other = chars ^ kZeros;
  unsigned zeros = other == 0 ? 8u : static_cast<unsigned>(std::countr_zero(other)) / 8;
  return std::min(zeros, 7u);
}

// Columns 2 to 9 of a composite ID whose digits below 10^8 are `low` and whose
// part above is `high`: its leading zeros are blanks when `high` is 0.
std::uint64_t LowColumns(std::uint64_t low, std::uint32_t high) {
  unsigned zeros = LeadingZeros(low);
  return BlankFirst(low, high == 0 ? zeros : 0u);
}

// Columns 10 to 17: the blank between the fields, "%6hd" of the count and
// the line feed.
std::uint64_t CountColumns(short count) {
  constexpr std::uint64_t kSmall = 0x0A30202020202020ull;  // "      0\n" after the blank
  if (static_cast<unsigned short>(count) <= 9) {
    return kSmall + (static_cast<std::uint64_t>(count) << 48);
  }
  unsigned magnitude = count < 0 ? 0u - static_cast<unsigned>(count) : static_cast<unsigned>(count);
  std::uint64_t chars = EightDigitChars(magnitude);  // at most 5 digits: 3 zeros or more
  unsigned zeros = LeadingZeros(chars);
  chars = BlankFirst(chars, zeros);
  if (count < 0) {
    unsigned at = 8 * (zeros - 1);
    chars = (chars & ~(std::uint64_t{0xFF} << at)) | (std::uint64_t{'-'} << at);
  }
  // Characters 2 to 7 are the count's six columns; character 1, a blank,
  // becomes the one between the fields.
  return (chars >> 8) | (std::uint64_t{'\n'} << 56);
}

void StoreLine(char* out, std::uint32_t cid, std::uint64_t low, short count) {
  std::uint32_t high = cid / 100000000u;
  std::uint16_t first = kHighColumns[high];
  std::uint64_t middle = LowColumns(low, high);
  std::uint64_t tail = CountColumns(count);
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + 2, &middle, sizeof middle);
  std::memcpy(out + 10, &tail, sizeof tail);
}

#if defined(__SSE2__) && defined(__x86_64__)
// The eight digits below 10^8 of two values (each below 10^8) as characters:
// bytes 0 to 7 for `a`, 8 to 15 for `b`. The steps are EightDigitChars's,
// in 32-bit and then 16-bit lanes of one register.
__m128i EightDigitCharsPair(std::uint32_t a, std::uint32_t b) {
  __m128i v = _mm_set_epi32(0, static_cast<int>(b), 0, static_cast<int>(a));
  // v / 10000 as (v * 0xD1B71759) >> 45, exact for every 32-bit v.
  __m128i upper =
      _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  __m128i lower = _mm_sub_epi32(v, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  __m128i x = _mm_or_si128(upper, _mm_slli_epi64(lower, 32));  // four lanes below 10^4
  // lane / 100 as (lane * 10486) >> 20, in the low half of each 32-bit lane.
  __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi32(10486)), 4);
  __m128i rest = _mm_sub_epi16(x, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100)));
  __m128i y = _mm_or_si128(hundreds, _mm_slli_epi32(rest, 16));  // eight lanes below 100
  // lane / 10 as (lane * 6554) >> 16.
  __m128i tens = _mm_mulhi_epu16(y, _mm_set1_epi16(6554));
  __m128i ones = _mm_sub_epi16(y, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  __m128i z = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
  return _mm_or_si128(z, _mm_set1_epi8('0'));
}
#endif

}  // namespace

void FormatLines(const ProcessedEntry* entries, std::size_t n, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  for (; i + 2 <= n; i += 2) {
    const ProcessedEntry& a = entries[i];
    const ProcessedEntry& b = entries[i + 1];
    __m128i digits = EightDigitCharsPair(a.Cid % 100000000u, b.Cid % 100000000u);
    std::uint64_t lowA = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
    std::uint64_t lowB =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
    StoreLine(out + i * kLineBytes, a.Cid, lowA, a.ShownCount);
    StoreLine(out + (i + 1) * kLineBytes, b.Cid, lowB, b.ShownCount);
  }
#endif
  for (; i < n; ++i) {
    const ProcessedEntry& e = entries[i];
    StoreLine(out + i * kLineBytes, e.Cid, EightDigitChars(e.Cid % 100000000u), e.ShownCount);
  }
}

}  // namespace proclist
