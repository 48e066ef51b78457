// CRC-16/CCITT-FALSE by folding with carry-less multiplication (PCLMULQDQ),
// after the method of Intel's "Fast CRC Computation for Generic Polynomials
// Using PCLMULQDQ": the data are taken 16 bytes at a time as polynomials over
// GF(2), four blocks in flight at once, and each running block is moved over
// the data that follow it by multiplying with x^n mod P instead of shifting.
// Bytes after the last whole block are taken into the running block with
// byte shuffles, and the 128-bit remainder is brought down to 16 bits by two
// more folds and a Barrett reduction. Inputs shorter than one block go
// through the tables.
//
// The CRC of data D (n bytes) from a register s is (s * x^8n + D * x^16) mod P,
// with P = x^16 + x^12 + x^5 + 1 and the first byte's top bit the highest
// coefficient. Only the function compiled for PCLMULQDQ uses the instructions,
// so the program still runs on processors without them.
#include "newsfile/crc16_paths.h"

#if defined(__x86_64__) || defined(__i386__)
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

// floor(x^64 / P), the Barrett constant for remainders of up to 64 bits.
constexpr std::uint64_t BarrettMu() {
  std::uint64_t quotient = std::uint64_t{1} << 48;
  std::uint64_t rest = std::uint64_t{kPolynomialLow} << 48;  // x^64 - x^48 * P
  for (int i = 63; i >= 16; --i) {
    if ((rest >> i) & 1) {
      quotient |= std::uint64_t{1} << (i - 16);
      rest ^= std::uint64_t{0x10000 | kPolynomialLow} << (i - 16);
    }
  }
  return quotient;
}

}  // namespace

#ifdef AVISTOR_CRC_FOLDING

namespace {

#define AVISTOR_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

// Moves `acc` forward over `bytes` bytes and adds `next`: acc * x^(8*bytes) + next,
// with the constants (x^(8*bytes) mod P, x^(8*bytes+64) mod P).
AVISTOR_CRC_TARGET inline __m128i Fold(__m128i acc, __m128i constants, __m128i next) {
  __m128i high = _mm_clmulepi64_si128(acc, constants, 0x11);
  __m128i low = _mm_clmulepi64_si128(acc, constants, 0x00);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// 16 bytes as a polynomial: the first byte's top bit becomes bit 127.
AVISTOR_CRC_TARGET inline __m128i LoadBlock(const unsigned char* p) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Byte shuffle masks: 16 bytes from offset 16 - r shift a register up by r
// bytes (r bytes of 0x80 at the bottom, which clear them); from offset 32 - r
// they bring the top r bytes down to the bottom.
alignas(16) constexpr unsigned char kShiftMasks[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// acc * x^(8*r) + tail for the last r (1 to 15) bytes, which end at `end`
// and are preceded by at least 16 - r bytes that acc already holds: the top r
// bytes of acc are folded over one block, onto acc moved up by r bytes with
// the tail in its low bytes.
AVISTOR_CRC_TARGET inline __m128i FoldTail(__m128i acc, const unsigned char* end, std::size_t r,
                                           __m128i by16) {
  const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftMasks + 16 - r));
  const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftMasks + 32 - r));
  __m128i high = _mm_shuffle_epi8(acc, down);
  __m128i low = _mm_blendv_epi8(_mm_shuffle_epi8(acc, up), LoadBlock(end - 16), up);
  return Fold(high, by16, low);
}

// (acc * x^16) mod P for a 128-bit acc.
AVISTOR_CRC_TARGET inline std::uint16_t Reduce(__m128i acc) {
  // acc_high * x^80 + acc_low * x^16, with x^80 replaced by its remainder: 80 bits.
  const __m128i fold80 = _mm_set_epi64x(0, static_cast<long long>(XPowerModP(80)));
  __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(acc, fold80, 0x01),
                            _mm_slli_si128(_mm_move_epi64(acc), 2));
  // Bits 64 to 79 times x^64 mod P, onto the low 64 bits.
  const __m128i fold64 = _mm_set_epi64x(0, static_cast<long long>(XPowerModP(64)));
  __m128i y = _mm_xor_si128(_mm_clmulepi64_si128(x, fold64, 0x01), _mm_move_epi64(x));
  // Barrett: q = floor(floor(y / x^16) * mu / x^48) is floor(y / P), and the
  // remainder is the low 16 bits of y - q * P, where only P's low terms count.
  const __m128i constants =
      _mm_set_epi64x(static_cast<long long>(kPolynomialLow), static_cast<long long>(BarrettMu()));
  __m128i q = _mm_clmulepi64_si128(_mm_srli_epi64(y, 16), constants, 0x00);
  q = _mm_srli_si128(q, 6);
  __m128i qp = _mm_clmulepi64_si128(q, constants, 0x10);
  return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_xor_si128(y, qp)));
}

}  // namespace

bool Crc16FoldingAvailable() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return available;
}

AVISTOR_CRC_TARGET std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length,
                                                std::uint16_t crc) {
  if (length < 16) return Crc16ByTables(data, length, crc);
  const unsigned char* p = data;
  std::size_t rest = length;
  // The register meets the first two bytes of the data.
  const __m128i start = _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0);
  __m128i acc;
  if (rest >= 64) {
    const __m128i by64 = _mm_set_epi64x(static_cast<long long>(XPowerModP(8 * 64 + 64)),
                                        static_cast<long long>(XPowerModP(8 * 64)));
    __m128i a0 = _mm_xor_si128(LoadBlock(p), start);
    __m128i a1 = LoadBlock(p + 16);
    __m128i a2 = LoadBlock(p + 32);
    __m128i a3 = LoadBlock(p + 48);
    p += 64;
    rest -= 64;
    for (; rest >= 64; p += 64, rest -= 64) {
      a0 = Fold(a0, by64, LoadBlock(p));
      a1 = Fold(a1, by64, LoadBlock(p + 16));
      a2 = Fold(a2, by64, LoadBlock(p + 32));
      a3 = Fold(a3, by64, LoadBlock(p + 48));
    }
    // The four blocks meet in one step, each moved over the blocks after it,
    // rather than in a chain of three folds: an item's text of one or two
    // hundred bytes takes this way, and the chain's latency is its cost.
    const __m128i by48 = _mm_set_epi64x(static_cast<long long>(XPowerModP(8 * 48 + 64)),
                                        static_cast<long long>(XPowerModP(8 * 48)));
    const __m128i by32 = _mm_set_epi64x(static_cast<long long>(XPowerModP(8 * 32 + 64)),
                                        static_cast<long long>(XPowerModP(8 * 32)));
    const __m128i by16 = _mm_set_epi64x(static_cast<long long>(XPowerModP(8 * 16 + 64)),
                                        static_cast<long long>(XPowerModP(8 * 16)));
    const __m128i zero = _mm_setzero_si128();
    acc = _mm_xor_si128(_mm_xor_si128(Fold(a0, by48, zero), Fold(a1, by32, zero)),
                        Fold(a2, by16, a3));
  } else {
    acc = _mm_xor_si128(LoadBlock(p), start);
    p += 16;
    rest -= 16;
  }
  const __m128i by16 = _mm_set_epi64x(static_cast<long long>(XPowerModP(8 * 16 + 64)),
                                      static_cast<long long>(XPowerModP(8 * 16)));
  for (; rest >= 16; p += 16, rest -= 16) acc = Fold(acc, by16, LoadBlock(p));
  if (rest > 0) acc = FoldTail(acc, p + rest, rest, by16);
  return Reduce(acc);
}

#else

bool Crc16FoldingAvailable() {
  return false;
}

std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
  return Crc16ByTables(data, length, crc);
}

#endif

}  // namespace newsfile
