// Reading text files the way the program has always read them: in pieces of
// at most 255 characters that end early after a line feed, with CR LF taken as
// LF and a Ctrl-Z ending the data. Used for news data files and user data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace base {

struct TextFile {
  int Fd = -1;
  std::unique_ptr<char[]> Buffer;
  std::size_t Begin = 0;     // first byte not yet handed out
  std::size_t End = 0;       // one past the last byte read (or the Ctrl-Z)
  bool NoMoreInput = false;  // end of file, Ctrl-Z or a read error seen
  bool ReadFailed = false;   // a read error ended the data early
  int ReadError = 0;         // its errno
  // Whether the last piece handed out ended at a line feed; false for a piece
  // cut at kPieceLength characters, whose line goes on in the next piece.
  bool PieceEndedLine = false;
};

// The longest piece, counting its line feed: what a 256-character buffer holds.
inline constexpr std::size_t kPieceLength = 255;

// Reads from `fd`, a regular file that the caller opened and checked; the
// descriptor is closed by CloseTextFile.
void AdoptTextFile(int fd, TextFile& file);

void CloseTextFile(TextFile& file);

// Skips a UTF-8 byte-order mark at the very start of a file just opened, as
// editors on other systems write one: the first line is then read without it.
void SkipByteOrderMark(TextFile& file);

// The next piece, without its line end; it may hold NUL bytes. Returns false
// when nothing more could be read. The text stays valid until the next call.
bool ReadPiece(TextFile& file, std::string_view& text);

// The bytes not yet handed out, as a view into the buffer that stays valid
// until the next read: more than kPieceLength of them unless the data end
// first. A caller that recognises whole pieces there by itself (each ended by
// a lone LF, with no NUL) takes them with Consume instead of ReadPiece.
std::string_view PeekBuffered(TextFile& file);

// Hands out `length` bytes of what PeekBuffered showed.
inline void Consume(TextFile& file, std::size_t length) {
  file.Begin += length;
}

// Splits the next piece off the front of `ahead` (bytes PeekBuffered showed)
// as ReadPiece and UpToNul together would, with one scan for LF and NUL:
// `text` is the piece without its line end, up to its first NUL. Returns the
// bytes the piece takes, or 0 when `ahead` is empty or may not hold the whole
// piece (kPieceLength bytes or fewer while the input has not ended).
std::size_t SplitPiece(std::string_view ahead, bool inputEnded, std::string_view& text);

// Bit i of word k: an LF or a NUL at p[64 * k + i], for the `blocks` blocks
// of 64 bytes at `p`, of which `length` bytes may be read (the last block may
// be short; the bytes after `length` count as neither). Returns true when a
// CR or a NUL is among the bytes of those blocks. The widest vectors the
// processor has, chosen at the first call.
bool FindLineEnds(const char* p, std::size_t length, std::uint64_t* out, std::size_t blocks);

// The same with SSE2 (or byte by byte) and, where the processor has them,
// with AVX2 instructions, for the tests that compare them.
bool FindLineEndsNarrow(const char* p, std::size_t length, std::uint64_t* out, std::size_t blocks);
bool FindLineEndsWideAvailable();
bool FindLineEndsWide(const char* p, std::size_t length, std::uint64_t* out, std::size_t blocks);

// Splits a buffer (what PeekBuffered showed) into pieces as SplitPiece does,
// one after the other, from masks of its line feeds and NULs made for 4 KB at
// a time: one tight scan of the buffer instead of one per piece.
class PieceScanner {
 public:
  PieceScanner(std::string_view ahead, bool inputEnded)
      : data_(ahead.data()),
        size_(ahead.size()),
        ended_(inputEnded),
        limit_(inputEnded ? ahead.size()
                          : (ahead.size() > kPieceLength ? ahead.size() - kPieceLength : 0)) {
    Seek(0);
  }

  // The piece that starts at `at` (0 or where the last piece ended), as
  // SplitPiece(ahead.substr(at), inputEnded, text) gives it.
  std::size_t Next(std::size_t at, std::string_view& text) {
    // Nothing left, or not a whole piece's worth while the input goes on.
    if (at >= limit_) return 0;
    if (at == next_) {
      while (hits_ == 0) {
        block_ += 64;
        if (block_ >= size_) return Resync(at, text);
        if (++mask_ == masks_ + kMaskBlocks) FillMasks(block_);
        hits_ = *mask_;
      }
      std::size_t hit = block_ + static_cast<std::size_t>(__builtin_ctzll(hits_));
      hits_ &= hits_ - 1;
      if (!rare_) {
        // No NUL and no CR around: the hit is a line feed with no CR in front.
        std::size_t length = hit - at;
        if (length + 1 <= kPieceLength) {
          text = std::string_view(data_ + at, length);
          next_ = hit + 1;
          return length + 1;
        }
      } else if (data_[hit] == '\n') {
        std::size_t length = hit - at;
        bool crlf = length > 0 && data_[hit - 1] == '\r';
        if (length + 1 - (crlf ? 1 : 0) <= kPieceLength) {
          text = std::string_view(data_ + at, crlf ? length - 1 : length);
          next_ = hit + 1;
          return length + 1;
        }
      }
    }
    return Resync(at, text);
  }

 private:
  static constexpr std::size_t kMaskBlocks = 64;

  // SplitPiece for the piece at `at` (a NUL, a piece cut at its length, the
  // last bytes without a line end), and the scan set up again after it.
  std::size_t Resync(std::size_t at, std::string_view& text);
  void Seek(std::size_t at);
  // The masks of the blocks from `block` on; mask_ points at the first.
  void FillMasks(std::size_t block);

  const char* data_;
  std::size_t size_;
  bool ended_;
  std::size_t limit_;       // Next gives nothing from here on
  std::size_t next_ = 0;    // where the piece after the last one starts
  std::size_t block_ = 0;   // the 64 bytes that hits_ covers start here
  std::uint64_t hits_ = 0;  // the LFs and NULs of that block from next_ on
  const std::uint64_t* mask_ = nullptr;  // the mask of block_ in masks_
  bool rare_ = false;  // a CR or a NUL in the blocks of masks_ or just in front of them
  std::uint64_t masks_[kMaskBlocks];
};

// The piece as a C string would see it: up to its first NUL byte.
inline std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace base
