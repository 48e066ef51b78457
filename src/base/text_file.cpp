// One pass over the file through a fixed buffer: each piece is located with
// memchr and handed out as a view into the buffer, so reading a line costs no
// allocation.
#include "base/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

// Keeps at least one whole piece (and the byte that tells a CR LF) in the
// buffer unless the input has ended.
void Refill(TextFile& file) {
  constexpr std::size_t kWindow = kPieceLength + 1;
  if (file.NoMoreInput || file.End - file.Begin >= kWindow) return;
  char* buf = file.Buffer.get();
  std::size_t left = file.End - file.Begin;
  std::memmove(buf, buf + file.Begin, left);
  file.Begin = 0;
  file.End = left;
  while (!file.NoMoreInput && file.End - file.Begin < kWindow) {
    ssize_t n = ::read(file.Fd, buf + file.End, kBufferSize - file.End);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error ends the data just as the end of the file does.
      file.NoMoreInput = true;
      file.ReadFailed = n < 0;
      if (n < 0) file.ReadError = errno;
      break;
    }
    const void* stop = std::memchr(buf + file.End, kCtrlZ, static_cast<std::size_t>(n));
    if (stop != nullptr) {
      file.End = static_cast<std::size_t>(static_cast<const char*>(stop) - buf);
      file.NoMoreInput = true;
      break;
    }
    file.End += static_cast<std::size_t>(n);
  }
}

// The first LF or NUL among the `length` bytes at `p`, or nullptr.
const char* FindLineFeedOrNul(const char* p, std::size_t length) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, zero)));
    if (hits != 0)
      return p + i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
#endif
  for (; i < length; ++i) {
    if (p[i] == '\n' || p[i] == '\0') return p + i;
  }
  return nullptr;
}

// One piece of the `available` bytes at `start` (at least a whole piece's
// worth unless the input has ended), as ReadPiece cuts it; returns the bytes
// it takes.
std::size_t CutPiece(const char* start, std::size_t available, std::string_view& text) {
  // A piece holds at most kPieceLength characters counting its line feed; a CR
  // in front of the LF is not a character, so the LF may lie one byte further.
  std::size_t window = available < kPieceLength + 1 ? available : kPieceLength + 1;
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
  if (lf != nullptr) {
    std::size_t length = static_cast<std::size_t>(lf - start);
    bool crlf = length > 0 && lf[-1] == '\r';
    std::size_t characters = length + 1 - (crlf ? 1 : 0);
    if (characters <= kPieceLength) {
      text = std::string_view(start, crlf ? length - 1 : length);
      return length + 1;
    }
  }
  std::size_t length = available < kPieceLength ? available : kPieceLength;
  text = std::string_view(start, length);
  return length;
}

}  // namespace

std::size_t SplitPiece(std::string_view ahead, bool inputEnded, std::string_view& text) {
  if (ahead.empty() || (!inputEnded && ahead.size() <= kPieceLength)) return 0;
  std::size_t window = ahead.size() < kPieceLength + 1 ? ahead.size() : kPieceLength + 1;
  const char* start = ahead.data();
  const char* hit = FindLineFeedOrNul(start, window);
  if (hit != nullptr && *hit == '\n') {
    // No NUL in front of the LF: the piece is the line, if it is short enough.
    std::size_t length = static_cast<std::size_t>(hit - start);
    bool crlf = length > 0 && hit[-1] == '\r';
    if (length + 1 - (crlf ? 1 : 0) <= kPieceLength) {
      text = std::string_view(start, crlf ? length - 1 : length);
      return length + 1;
    }
  }
  std::size_t taken = CutPiece(start, ahead.size(), text);
  text = UpToNul(text);
  return taken;
}

namespace {

// One block's mask, byte by byte, for the short last block: bytes past
// `length` count as neither. `rare` is set when a CR or a NUL is among them.
std::uint64_t BlockByBytes(const char* p, std::size_t length, bool& rare) {
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < length && i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\0') hits |= std::uint64_t{1} << i;
    if (p[i] == '\r' || p[i] == '\0') rare = true;
  }
  return hits;
}

// The blocks from `whole` on, which may be short or lie past `length`.
bool ShortBlocks(const char* p, std::size_t length, std::uint64_t* out, std::size_t whole,
                 std::size_t blocks, bool rare) {
  for (std::size_t k = whole; k < blocks; ++k)
    out[k] = 64 * k < length ? BlockByBytes(p + 64 * k, length - 64 * k, rare) : 0;
  return rare;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool FindLineEndsAvx2(const char* p, std::size_t length,
                                                      std::uint64_t* out, std::size_t blocks) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i carriageReturn = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  __m256i rare = zero;
  std::size_t whole = length / 64 < blocks ? length / 64 : blocks;
  for (std::size_t k = 0; k < whole; ++k) {
    const char* q = p + 64 * k;
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
    __m256i nulA = _mm256_cmpeq_epi8(a, zero), nulB = _mm256_cmpeq_epi8(b, zero);
    std::uint32_t low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(a, lineFeed), nulA)));
    std::uint32_t high = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(b, lineFeed), nulB)));
    out[k] = low | (std::uint64_t{high} << 32);
    __m256i returns = _mm256_or_si256(_mm256_cmpeq_epi8(a, carriageReturn),
                                      _mm256_cmpeq_epi8(b, carriageReturn));
    rare = _mm256_or_si256(rare, _mm256_or_si256(_mm256_or_si256(nulA, nulB), returns));
  }
  return ShortBlocks(p, length, out, whole, blocks, _mm256_movemask_epi8(rare) != 0);
}
#endif

using LineEndFinder = bool (*)(const char*, std::size_t, std::uint64_t*, std::size_t);

LineEndFinder ChooseLineEndFinder() {
#if defined(__x86_64__)
  if (FindLineEndsWideAvailable()) return &FindLineEndsAvx2;
#endif
  return &FindLineEndsNarrow;
}

}  // namespace

bool FindLineEndsNarrow(const char* p, std::size_t length, std::uint64_t* out,
                        std::size_t blocks) {
  std::size_t whole = length / 64 < blocks ? length / 64 : blocks;
  bool rare = false;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  __m128i rareBytes = zero;
  auto hits16 = [&](const char* q) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i nul = _mm_cmpeq_epi8(b, zero);
    rareBytes = _mm_or_si128(rareBytes, _mm_or_si128(nul, _mm_cmpeq_epi8(b, carriageReturn)));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lineFeed), nul))));
  };
  for (std::size_t k = 0; k < whole; ++k) {
    const char* q = p + 64 * k;
    out[k] = hits16(q) | (hits16(q + 16) << 16) | (hits16(q + 32) << 32) | (hits16(q + 48) << 48);
  }
  rare = _mm_movemask_epi8(rareBytes) != 0;
#else
  for (std::size_t k = 0; k < whole; ++k) out[k] = BlockByBytes(p + 64 * k, 64, rare);
#endif
  return ShortBlocks(p, length, out, whole, blocks, rare);
}

bool FindLineEndsWideAvailable() {
#if defined(__x86_64__)
  return CpuHas(CpuFeature::kAvx2);
#else
  return false;
#endif
}

bool FindLineEndsWide(const char* p, std::size_t length, std::uint64_t* out, std::size_t blocks) {
#if defined(__x86_64__)
  if (FindLineEndsWideAvailable()) return FindLineEndsAvx2(p, length, out, blocks);
#endif
  return FindLineEndsNarrow(p, length, out, blocks);
}

bool FindLineEnds(const char* p, std::size_t length, std::uint64_t* out, std::size_t blocks) {
  static const LineEndFinder finder = ChooseLineEndFinder();
  return finder(p, length, out, blocks);
}

void PieceScanner::FillMasks(std::size_t block) {
  std::size_t left = size_ - block;
  std::size_t blocks = (left + 63) / 64;
  if (blocks > kMaskBlocks) blocks = kMaskBlocks;
  // A CR in front of the first line feed counts too.
  rare_ = FindLineEnds(data_ + block, left, masks_, blocks) ||
          (block > 0 && data_[block - 1] == '\r');
  mask_ = masks_;
}

void PieceScanner::Seek(std::size_t at) {
  next_ = at;
  block_ = at;
  if (at < size_) {
    FillMasks(at);
    hits_ = *mask_;
  } else {
    hits_ = 0;
  }
}

std::size_t PieceScanner::Resync(std::size_t at, std::string_view& text) {
  std::size_t taken = SplitPiece(std::string_view(data_ + at, size_ - at), ended_, text);
  Seek(at + taken);
  return taken;
}

void AdoptTextFile(int fd, TextFile& file) {
  file.Fd = fd;
  // Not zero-filled: only bytes that read() has filled are ever looked at.
  if (!file.Buffer) file.Buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  file.Begin = file.End = 0;
  file.NoMoreInput = false;
  file.ReadFailed = false;
  file.ReadError = 0;
  file.PieceEndedLine = false;
}

void CloseTextFile(TextFile& file) {
  if (file.Fd >= 0) ::close(file.Fd);
  file.Fd = -1;
  file.Begin = file.End = 0;
  file.NoMoreInput = true;
}

void SkipByteOrderMark(TextFile& file) {
  Refill(file);
  if (file.Begin != 0 || file.End < 3) return;
  if (std::memcmp(file.Buffer.get(), "\xef\xbb\xbf", 3) == 0) file.Begin = 3;
}

std::string_view PeekBuffered(TextFile& file) {
  Refill(file);
  return std::string_view(file.Buffer.get() + file.Begin, file.End - file.Begin);
}

bool ReadPiece(TextFile& file, std::string_view& text) {
  Refill(file);
  if (file.Begin == file.End) return false;
  const char* start = file.Buffer.get() + file.Begin;
  std::size_t taken = CutPiece(start, file.End - file.Begin, text);
  file.PieceEndedLine = start[taken - 1] == '\n';
  file.Begin += taken;
  return true;
}

}  // namespace base
