// CRC-16/CCITT-FALSE by folding with carry-less multiplication (PCLMULQDQ,
// and VPCLMULQDQ two blocks to a YMM register), after the method of Intel's
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ": the data
// are taken 16 bytes at a time as polynomials over GF(2), and a block is
// moved over the data that follow it by multiplying with x^n mod P instead of
// shifting.
//
// The CRC of data D (n bytes) from a register s is (M * x^16) mod P, where M is
// D with s added to its first two bytes, P = x^16 + x^12 + x^5 + 1, and the
// first byte's top bit is M's highest coefficient. M is cut into blocks from
// its end: whole blocks of 16 bytes, and in front of them a head of the n mod
// 16 first bytes (zero bytes in front of M do not change it, so the head is
// a block with its top bytes cleared; no byte outside the input is read).
//
// A block followed by j whole blocks adds block * x^(128j + 16) to the value;
// with x^(128j + 16) and x^(128j + 80) mod P, which have 16 bits, its two
// halves give products of under 80 bits. Up to a number of blocks, every block is
// moved to the end this way at once, so the only dependent steps are one
// multiply, the XORs and the final Barrett reduction of the 80-bit sum (two
// more multiplies). Longer inputs first run four lanes of blocks side by side,
// each folded over the lanes' width, until few enough blocks are left, which
// then take the same direct way.
//
// Only functions compiled for the instructions use them, so the program still
// runs on processors without them; the callers pick a path by asking first.
#include <array>
#include <cstring>
#include <string_view>

#include "base/cpu_features.h"
#include "newsfile/crc16_paths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define AVISTOR_CRC_FOLDING 1
#endif

namespace newsfile {

namespace {

constexpr std::uint32_t kPolynomialLow = 0x1021;  // P without its x^16 term

// x^n mod P.
constexpr std::uint64_t XPowerModP(int n) {
  std::uint32_t r = 1;
  for (int i = 0; i < n; ++i) r = ((r << 1) ^ ((r & 0x8000) ? kPolynomialLow : 0)) & 0xFFFF;
  return r;
}

// floor(x^80 / P) without its x^64 term: the Barrett constant for remainders
// of sums under 80 bits. Long division one bit at a time: after bit i of the
// dividend has come in, a register reaching x^16 takes P * x^i away.
constexpr std::uint64_t BarrettMuLow() {
  std::uint64_t quotient = 0;
  std::uint32_t rest = 0;
  for (int i = 80; i >= 0; --i) {
    rest = (rest << 1) | (i == 80 ? 1u : 0u);
    if (rest & 0x10000) {
      rest ^= 0x10000 | kPolynomialLow;
      if (i < 64) quotient |= std::uint64_t{1} << i;
    }
  }
  return quotient;
}

// Whole blocks that go to the end at once; longer inputs run the lanes first.
// The XMM path takes only a few blocks that way: past them its lanes, whose
// constants stay in registers, cost less than a constant loaded a block (on
// Zen 3, with crc_speed); with two blocks to a YMM register it is the other
// way round.
constexpr int kDirect = 64;
constexpr int kDirectNarrow = 8;

// Entry kDirect - j: (x^(128j + 16) mod P, x^(128j + 80) mod P), which move a
// block followed by j whole blocks to the end and multiply it by x^16. Kept
// in falling j, so that 32 bytes from entry kDirect - j - 1 hold the pair for
// j + 1 in their low half and for j in their high half, the order in which
// two blocks lie in a YMM register.
struct alignas(16) Pair {
  std::uint64_t Low;
  std::uint64_t High;
};

// x^(n + 128) mod P from x^n mod P.
constexpr std::uint64_t TimesX128(std::uint64_t r) {
  for (int i = 0; i < 128; ++i) r = ((r << 1) ^ ((r & 0x8000) ? kPolynomialLow : 0)) & 0xFFFF;
  return r;
}

constexpr std::array<Pair, kDirect + 1> BuildToEnd() {
  std::array<Pair, kDirect + 1> t{};
  Pair k = {XPowerModP(16), XPowerModP(80)};
  for (int j = 0; j <= kDirect; ++j, k = {TimesX128(k.Low), TimesX128(k.High)}) t[kDirect - j] = k;
  return t;
}

alignas(32) constexpr std::array<Pair, kDirect + 1> kToEnd = BuildToEnd();

// 16 bytes from offset 16 - r: a byte shuffle that takes the first r bytes of
// a load to the low end of a block, reversed, and clears the rest.
alignas(16) constexpr unsigned char kHeadMasks[32] = {
    15,   14,   13,   12,   11,   10,   9,    8,    7,    6,    5,    4,    3,    2,    1,    0,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

}  // namespace

#ifdef AVISTOR_CRC_FOLDING

namespace {

#define AVISTOR_CRC_TARGET __attribute__((target("pclmul,sse4.1")))
#define AVISTOR_CRC_WIDE_TARGET __attribute__((target("pclmul,vpclmulqdq,avx2")))

AVISTOR_CRC_TARGET inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 16 loaded bytes as a polynomial: the first byte's top bit becomes bit 127.
AVISTOR_CRC_TARGET inline __m128i Reverse(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// block * x^(128j + 16) for a block followed by j whole blocks, under 80 bits.
AVISTOR_CRC_TARGET inline __m128i ToEnd(__m128i block, std::size_t j) {
  const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(&kToEnd[kDirect - j]));
  return _mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11));
}

// acc * x^(8*bytes) + next, with the constants (x^(8*bytes) mod P,
// x^(8*bytes+64) mod P); the result keeps to 128 bits.
AVISTOR_CRC_TARGET inline __m128i Fold(__m128i acc, __m128i constants, __m128i next) {
  return _mm_xor_si128(_mm_clmulepi64_si128(acc, constants, 0x11),
                       _mm_xor_si128(_mm_clmulepi64_si128(acc, constants, 0x00), next));
}

// The constants of Fold over `bytes` bytes, worked out by the compiler.
template <int bytes>
AVISTOR_CRC_TARGET inline __m128i FoldConstants() {
  constexpr std::uint64_t low = XPowerModP(8 * bytes);
  constexpr std::uint64_t high = XPowerModP(8 * bytes + 64);
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// What every folding path starts with: the register added to the first two
// bytes, the head, and what the first whole block takes of the register.
struct Start {
  __m128i Head;      // the first n mod 16 bytes as a block (0 when there are none)
  __m128i FirstFix;  // to XOR into the raw bytes of the first whole block
};

AVISTOR_CRC_TARGET inline Start StartOf(const unsigned char* data, std::size_t r,
                                        std::uint16_t crc) {
  // The register's high byte meets the first byte: as raw little-endian
  // bytes, the register byte-swapped.
  const std::uint32_t swapped = ((crc >> 8) | (crc << 8)) & 0xFFFF;
  const __m128i first = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(swapped)));
  const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHeadMasks + 16 - r));
  // The first whole block starts at byte r: with r < 2 it holds some of the register.
  const std::uint32_t fix = r < 2 ? swapped >> (8 * r) : 0;
  return {_mm_shuffle_epi8(first, mask), _mm_cvtsi32_si128(static_cast<int>(fix))};
}

// The `count` whole blocks from p, the first with `fix` added to its raw
// bytes, each moved to the end, where the last of them ends.
AVISTOR_CRC_TARGET inline __m128i BlocksToEnd(const unsigned char* p, std::size_t count,
                                              __m128i fix) {
  __m128i sum = _mm_setzero_si128();
  for (std::size_t i = 0; i < count; ++i, fix = _mm_setzero_si128())
    sum = _mm_xor_si128(sum, ToEnd(Reverse(_mm_xor_si128(Load(p + 16 * i), fix)), count - 1 - i));
  return sum;
}

// (sum mod P) for a sum under 80 bits, by Barrett reduction: q =
// floor(floor(sum / x^16) * mu / x^64) with mu = floor(x^80 / P) is
// floor(sum / P), and the remainder is the low 16 bits of sum - q * P, where
// only P's low terms count, and of q only its low 16 bits.
AVISTOR_CRC_TARGET inline std::uint16_t Reduce(__m128i sum) {
  constexpr std::uint64_t mu = BarrettMuLow();
  const __m128i constants =
      _mm_set_epi64x(static_cast<long long>(kPolynomialLow), static_cast<long long>(mu));
  const __m128i t = _mm_srli_si128(sum, 2);  // floor(sum / x^16), under 64 bits
  // mu's x^64 term gives t itself.
  const __m128i q = _mm_xor_si128(t, _mm_srli_si128(_mm_clmulepi64_si128(t, constants, 0x00), 8));
  const __m128i qp = _mm_clmulepi64_si128(q, constants, 0x10);
  return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_xor_si128(sum, qp)));
}

// 256-bit helpers: a YMM register holds two consecutive blocks, the earlier
// one in its low half.
AVISTOR_CRC_WIDE_TARGET inline __m256i Load2(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

AVISTOR_CRC_WIDE_TARGET inline __m256i Reverse2(__m256i v) {
  const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
                                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_shuffle_epi8(v, reverse);
}

// Two blocks followed by j whole blocks (the high one) moved to the end.
AVISTOR_CRC_WIDE_TARGET inline __m256i ToEnd2(__m256i blocks, std::size_t j) {
  const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kToEnd[kDirect - j - 1]));
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(blocks, k, 0x00),
                          _mm256_clmulepi64_epi128(blocks, k, 0x11));
}

AVISTOR_CRC_WIDE_TARGET inline __m256i Fold2(__m256i acc, __m256i constants, __m256i next) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(acc, constants, 0x11),
                          _mm256_xor_si256(_mm256_clmulepi64_epi128(acc, constants, 0x00), next));
}

AVISTOR_CRC_WIDE_TARGET inline __m128i Halves(__m256i v) {
  return _mm_xor_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// The head and the `whole` blocks from p after it (the first with `fix` in
// its raw bytes), each moved to the end, two blocks to a register: with an
// odd number of whole blocks the head shares a register with the first.
AVISTOR_CRC_WIDE_TARGET inline __m128i DirectToEnd2(__m128i head, const unsigned char* p,
                                                    std::size_t whole, __m128i fix) {
  __m256i sum;
  if (whole % 2 == 1) {
    __m128i first = Reverse(_mm_xor_si128(Load(p), fix));
    sum = ToEnd2(_mm256_set_m128i(first, head), whole - 1);
    p += 16;
    --whole;
    fix = _mm_setzero_si128();
  } else {
    sum = _mm256_zextsi128_si256(ToEnd(head, whole));
  }
  __m256i fix2 = _mm256_zextsi128_si256(fix);
  for (std::size_t i = 0; i < whole; i += 2, fix2 = _mm256_setzero_si256())
    sum = _mm256_xor_si256(
        sum, ToEnd2(Reverse2(_mm256_xor_si256(Load2(p + 16 * i), fix2)), whole - 2 - i));
  return Halves(sum);
}

// Spans: the CRC of several pieces of memory as if they were run together,
// without copying them. The blocks are those of the run-together bytes, cut
// from its end as above (the head, in front, as a block whose first bytes are
// zero); each block is put together in a register from the pieces it takes
// bytes of, and moved to the end as soon as it is complete.

// Byte shuffles from 48 bytes: 16 from offset 16 + k take the first 16 - k
// bytes of a load to block offsets k to 15 (the rest of the block zero);
// 16 from offset k take bytes 16 - k to 15 to block offsets 0 to k - 1.
alignas(16) constexpr unsigned char kPlaceMasks[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    15,   14,   13,   12,   11,   10,   9,    8,    7,    6,    5,    4,    3,    2,    1,    0,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// The first 16 - at bytes of `raw` at block offsets at to 15 (offset 0 is a
// block's first byte, its polynomial's top).
AVISTOR_CRC_TARGET inline __m128i PlaceFront(__m128i raw, std::size_t at) {
  return _mm_shuffle_epi8(raw,
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaceMasks + 16 + at)));
}

// Bytes 16 - k to 15 of `raw` at block offsets 0 to k - 1.
AVISTOR_CRC_TARGET inline __m128i PlaceBack(__m128i raw, std::size_t k) {
  return _mm_shuffle_epi8(raw, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaceMasks + k)));
}

// The `length` (1 to 15) bytes from p in the low bytes of a register, the
// rest zero, reading only those bytes: two loads that overlap, or three
// single bytes.
AVISTOR_CRC_TARGET inline __m128i LoadShort(const unsigned char* p, std::size_t length) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (length >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + length - 8, 8);
    high = length > 8 ? high >> (8 * (16 - length)) : 0;
  } else if (length >= 4) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + length - 4, 4);
    low = first | (std::uint64_t{last} << (8 * (length - 4)));  // the overlap holds the same bytes
  } else {
    low = p[0] | (std::uint64_t{p[length / 2]} << (8 * (length / 2))) |
          (std::uint64_t{p[length - 1]} << (8 * (length - 1)));
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// How SpansByFolding moves the whole blocks of a piece to the end: `count`
// blocks from q, the last of them followed by `after` whole blocks, the first
// with `add` (a block) added to it. One at a time in XMM registers, or two at
// a time in YMM registers.
struct OneByOne {
  AVISTOR_CRC_TARGET static __m128i Blocks(const unsigned char* q, std::size_t count,
                                           std::size_t after, __m128i add) {
    __m128i sum = _mm_setzero_si128();
    for (std::size_t i = 0; i < count; ++i, add = _mm_setzero_si128())
      sum = _mm_xor_si128(
          sum, ToEnd(_mm_xor_si128(add, Reverse(Load(q + 16 * i))), after + count - 1 - i));
    return sum;
  }
};

struct TwoByTwo {
  AVISTOR_CRC_WIDE_TARGET static __m128i Blocks(const unsigned char* q, std::size_t count,
                                                std::size_t after, __m128i add) {
    __m128i sum = _mm_setzero_si128();
    if (count % 2 == 1) {
      sum = ToEnd(_mm_xor_si128(add, Reverse(Load(q))), after + count - 1);
      add = _mm_setzero_si128();
      q += 16;
      --count;
    }
    // The added block goes in with the first pair's first block.
    __m256i add2 = _mm256_zextsi128_si256(add);
    __m256i sum2 = _mm256_setzero_si256();
    for (std::size_t i = 0; i < count; i += 2, add2 = _mm256_setzero_si256())
      sum2 = _mm256_xor_si256(
          sum2, ToEnd2(_mm256_xor_si256(add2, Reverse2(Load2(q + 16 * i))), after + count - 2 - i));
    return _mm_xor_si128(sum, Halves(sum2));
  }
};

template <typename Mover>
AVISTOR_CRC_TARGET __attribute__((always_inline)) inline std::uint16_t SpansByFolding(
    const std::string_view* spans, std::size_t count, std::uint16_t crc, Crc16Path each) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    total += spans[i].size();
    // Keeps the compiler from vectorizing a loop that runs a few times only,
    // which costs more than it saves here.
    asm("" : "+r"(total));
  }
  if (total < 16 || total > 16 * static_cast<std::size_t>(kDirect) + 15) {
    // Too short to fold, or longer than the constants reach: one piece after another.
    for (std::size_t i = 0; i < count; ++i)
      crc = each(reinterpret_cast<const unsigned char*>(spans[i].data()), spans[i].size(), crc);
    return crc;
  }
  std::size_t filled = (16 - total % 16) % 16;  // bytes of the pending block in place: the zeros
  std::size_t block = (total + 15) / 16 - 1;    // whole blocks after the pending one
  // The register meets the first two bytes, like a piece of two bytes that
  // is added rather than run on: at offset `filled` of the first block, or
  // its last byte and the next block's first.
  const std::uint32_t swapped = ((crc >> 8) | (crc << 8)) & 0xFFFF;
  const __m128i start = _mm_cvtsi32_si128(static_cast<int>(swapped));
  __m128i pending = PlaceFront(start, filled);  // the block being put together
  __m128i next = PlaceBack(start, filled);      // what the block after it has already
  __m128i sum = _mm_setzero_si128();
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(spans[i].data());
    const std::size_t length = spans[i].size();
    if (length == 0) continue;
    if (length < 16) {
      // The piece fills the pending block from `filled` and may run into the next.
      const __m128i bytes = LoadShort(p, length);
      pending = _mm_xor_si128(pending, PlaceFront(bytes, filled));
      if (filled + length < 16) {
        filled += length;
        continue;
      }
      sum = _mm_xor_si128(sum, ToEnd(pending, block--));
      pending = _mm_xor_si128(next, PlaceBack(bytes, filled));
      next = _mm_setzero_si128();
      filled = filled + length - 16;
      continue;
    }
    // The first bytes complete the pending block, whole blocks follow, and
    // the last bytes begin the next block.
    pending = _mm_xor_si128(pending, PlaceFront(Load(p), filled));
    sum = _mm_xor_si128(sum, ToEnd(pending, block--));
    pending = next;
    next = _mm_setzero_si128();
    std::size_t rest = length - (16 - filled);
    if (rest >= 16) {
      const std::size_t whole = rest / 16;
      sum = _mm_xor_si128(sum, Mover::Blocks(p + (16 - filled), whole, block + 1 - whole, pending));
      block -= whole;
      rest %= 16;
      pending = _mm_setzero_si128();
    }
    if (rest > 0) pending = _mm_xor_si128(pending, PlaceBack(Load(p + length - 16), rest));
    filled = rest;
  }
  return Reduce(sum);
}

}  // namespace

bool Crc16FoldingAvailable() {
  return base::CpuHas(base::CpuFeature::kPclmulqdq) && base::CpuHas(base::CpuFeature::kSse41);
}

bool Crc16WideFoldingAvailable() {
  return Crc16FoldingAvailable() && base::CpuHas(base::CpuFeature::kVpclmulqdq) &&
         base::CpuHas(base::CpuFeature::kAvx2);
}

AVISTOR_CRC_TARGET std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length,
                                                std::uint16_t crc) {
  if (length < 16) return Crc16ByTables(data, length, crc);
  const std::size_t r = length % 16;
  std::size_t whole = length / 16;
  const Start start = StartOf(data, r, crc);
  const unsigned char* p = data + r;
  if (whole <= static_cast<std::size_t>(kDirectNarrow))
    return Reduce(_mm_xor_si128(ToEnd(start.Head, whole), BlocksToEnd(p, whole, start.FirstFix)));

  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = _mm_xor_si128(Reverse(_mm_xor_si128(Load(p), start.FirstFix)),
                             Fold(start.Head, FoldConstants<16>(), zero));
  __m128i a1 = Reverse(Load(p + 16));
  __m128i a2 = Reverse(Load(p + 32));
  __m128i a3 = Reverse(Load(p + 48));
  p += 64;
  whole -= 4;  // now the whole blocks after the lanes
  const __m128i by64 = FoldConstants<64>();
  for (; whole >= kDirectNarrow - 2; whole -= 4, p += 64) {
    a0 = Fold(a0, by64, Reverse(Load(p)));
    a1 = Fold(a1, by64, Reverse(Load(p + 16)));
    a2 = Fold(a2, by64, Reverse(Load(p + 32)));
    a3 = Fold(a3, by64, Reverse(Load(p + 48)));
  }
  __m128i sum = _mm_xor_si128(_mm_xor_si128(ToEnd(a0, whole + 3), ToEnd(a1, whole + 2)),
                              _mm_xor_si128(ToEnd(a2, whole + 1), ToEnd(a3, whole)));
  return Reduce(_mm_xor_si128(sum, BlocksToEnd(p, whole, zero)));
}

AVISTOR_CRC_WIDE_TARGET std::uint16_t Crc16ByWideFolding(const unsigned char* data,
                                                         std::size_t length, std::uint16_t crc) {
  if (length < 16) return Crc16ByTables(data, length, crc);
  const std::size_t r = length % 16;
  std::size_t whole = length / 16;
  const Start start = StartOf(data, r, crc);
  const unsigned char* p = data + r;
  if (whole <= static_cast<std::size_t>(kDirect))
    return Reduce(DirectToEnd2(start.Head, p, whole, start.FirstFix));

  const __m128i zero = _mm_setzero_si128();
  const __m128i head = Fold(start.Head, FoldConstants<16>(), zero);
  __m256i a0 =
      _mm256_xor_si256(Reverse2(_mm256_xor_si256(Load2(p), _mm256_zextsi128_si256(start.FirstFix))),
                       _mm256_zextsi128_si256(head));
  __m256i a1 = Reverse2(Load2(p + 32));
  __m256i a2 = Reverse2(Load2(p + 64));
  __m256i a3 = Reverse2(Load2(p + 96));
  p += 128;
  whole -= 8;  // now the whole blocks after the lanes
  const __m256i by128 = _mm256_broadcastsi128_si256(FoldConstants<128>());
  for (; whole >= kDirect - 6; whole -= 8, p += 128) {
    a0 = Fold2(a0, by128, Reverse2(Load2(p)));
    a1 = Fold2(a1, by128, Reverse2(Load2(p + 32)));
    a2 = Fold2(a2, by128, Reverse2(Load2(p + 64)));
    a3 = Fold2(a3, by128, Reverse2(Load2(p + 96)));
  }
  __m256i sum = _mm256_xor_si256(_mm256_xor_si256(ToEnd2(a0, whole + 6), ToEnd2(a1, whole + 4)),
                                 _mm256_xor_si256(ToEnd2(a2, whole + 2), ToEnd2(a3, whole)));
  // The blocks left after the lanes, with no head of their own.
  return Reduce(_mm_xor_si128(Halves(sum), DirectToEnd2(zero, p, whole, zero)));
}

AVISTOR_CRC_TARGET std::uint16_t Crc16SpansByFolding(const std::string_view* spans,
                                                     std::size_t count, std::uint16_t crc) {
  return SpansByFolding<OneByOne>(spans, count, crc, &Crc16ByFolding);
}

AVISTOR_CRC_WIDE_TARGET std::uint16_t Crc16SpansByWideFolding(const std::string_view* spans,
                                                              std::size_t count,
                                                              std::uint16_t crc) {
  return SpansByFolding<TwoByTwo>(spans, count, crc, &Crc16ByWideFolding);
}

#else

std::uint16_t Crc16SpansByFolding(const std::string_view* spans, std::size_t count,
                                  std::uint16_t crc) {
  return Crc16SpansByTables(spans, count, crc);
}

std::uint16_t Crc16SpansByWideFolding(const std::string_view* spans, std::size_t count,
                                      std::uint16_t crc) {
  return Crc16SpansByTables(spans, count, crc);
}

bool Crc16FoldingAvailable() {
  return false;
}

bool Crc16WideFoldingAvailable() {
  return false;
}

std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  return Crc16ByTables(data, length, crc);
}

std::uint16_t Crc16ByWideFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  return Crc16ByTables(data, length, crc);
}

#endif

}  // namespace newsfile
