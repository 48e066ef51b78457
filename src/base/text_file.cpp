// One pass over the file through a fixed buffer: each piece is located with
// memchr and handed out as a view into the buffer, so reading a line costs no
// allocation.
#include "base/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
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

std::uint64_t PieceScanner::HitsAt(std::size_t block) const {
  const char* p = data_ + block;
  std::size_t n = size_ - block;
  char tail[64];
  if (n < 64) {
    // The last bytes, padded with a byte that is neither LF nor NUL.
    std::memset(tail, 'x', sizeof tail);
    std::memcpy(tail, p, n);
    p = tail;
  }
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  auto hits16 = [&](const char* q) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<std::uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lineFeed), _mm_cmpeq_epi8(b, zero)))));
  };
  return hits16(p) | (hits16(p + 16) << 16) | (hits16(p + 32) << 32) | (hits16(p + 48) << 48);
#else
  std::uint64_t hits = 0;
  for (int i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\0') hits |= std::uint64_t{1} << i;
  }
  return hits;
#endif
}

void PieceScanner::Seek(std::size_t at) {
  next_ = at;
  block_ = at;
  hits_ = at < size_ ? HitsAt(at) : 0;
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
