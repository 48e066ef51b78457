// Reading text files the way the program has always read them: in pieces of
// at most 255 characters that end early after a line feed, with CR LF taken as
// LF and a Ctrl-Z ending the data. Used for news data files and user data files.
#pragma once

#include <cstddef>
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
  // Whether the last piece handed out ended at a line feed; false for a piece
  // cut at kPieceLength characters, whose line goes on in the next piece.
  bool PieceEndedLine = false;
};

// The longest piece, counting its line feed: what a 256-character buffer holds.
inline constexpr std::size_t kPieceLength = 255;

// Opens `path` for reading. Fails for a name that cannot be opened and for a
// directory.
bool OpenTextFile(const std::string& path, TextFile& file);

void CloseTextFile(TextFile& file);

// The next piece, without its line end; it may hold NUL bytes. Returns false
// when nothing more could be read. The text stays valid until the next call.
bool ReadPiece(TextFile& file, std::string_view& text);

// The piece as a C string would see it: up to its first NUL byte.
inline std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace base
