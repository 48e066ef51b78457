// One pass over the file through a fixed buffer: each piece is located with
// memchr and handed out as a view into the buffer, so reading a line costs no
// allocation.
#include "base/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

bool OpenTextFile(const std::string& path, TextFile& file) {
  // Non-blocking only for the open itself, so that a FIFO without a writer
  // cannot hold the run.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.Fd = fd;
  if (!file.Buffer) file.Buffer = std::make_unique<char[]>(kBufferSize);
  file.Begin = file.End = 0;
  file.NoMoreInput = false;
  file.ReadFailed = false;
  file.PieceEndedLine = false;
  return true;
}

void CloseTextFile(TextFile& file) {
  if (file.Fd >= 0) ::close(file.Fd);
  file.Fd = -1;
  file.Begin = file.End = 0;
  file.NoMoreInput = true;
}

bool ReadPiece(TextFile& file, std::string_view& text) {
  Refill(file);
  if (file.Begin == file.End) return false;
  const char* start = file.Buffer.get() + file.Begin;
  std::size_t available = file.End - file.Begin;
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
      file.Begin += length + 1;
      file.PieceEndedLine = true;
      return true;
    }
  }
  std::size_t length = available < kPieceLength ? available : kPieceLength;
  text = std::string_view(start, length);
  file.Begin += length;
  file.PieceEndedLine = false;
  return true;
}

}  // namespace base
