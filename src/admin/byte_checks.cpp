// Byte-level checks of one news data file. Each line gets at most one warning
// of each kind (the first offending byte), so that a file saved in the wrong
// encoding gives one warning per line, not one per byte.
#include "admin/byte_checks.h"

#include "admin/text_width.h"
#include "base/text_file.h"

namespace admin {

namespace {

constexpr char kCtrlZ = 0x1A;

enum class LineEnd { kNone, kLf, kCrLf };

const char* LineEndName(LineEnd end) {
  return end == LineEnd::kCrLf ? "CR LF" : "LF";
}

bool IsWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The line as the builder keeps it: trailing white space removed.
std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && IsWhiteSpace(line.back())) line.remove_suffix(1);
  return line;
}

// How many lines the reader makes of one line of the file: its pieces hold at
// most kPieceLength characters counting the line feed, so a line of exactly
// that length is followed by an empty line made of its line feed alone.
std::size_t PiecesOf(std::size_t length, bool endsInLf) {
  if (endsInLf) return length / base::kPieceLength + 1;
  return (length + base::kPieceLength - 1) / base::kPieceLength;
}

void CheckLine(std::string_view line, bool endsInLf, long number, int fileIndex,
               const std::string& file, DiagnosticList& out) {
  bool reportedInvalid = false;
  bool reportedControl = false;
  for (std::size_t at = 0; at < line.size();) {
    Utf8Step step = DecodeUtf8(line, at);
    if (!step.Valid && !reportedInvalid) {
      out.Warning(fileIndex, file, number, "byte 0x%02X at byte %zu of the line is not valid UTF-8",
                  static_cast<unsigned char>(line[at]), at + 1);
      reportedInvalid = true;
    } else if (step.Valid && step.CodePoint != '\t' && IsControlCharacter(step.CodePoint) &&
               !reportedControl) {
      out.Warning(fileIndex, file, number, "control character U+%04X at byte %zu of the line",
                  static_cast<unsigned>(step.CodePoint), at + 1);
      reportedControl = true;
    }
    at += step.Length;
  }
  int width = DisplayWidth(TrimEnd(line));
  if (width > kScreenColumns) {
    out.Warning(fileIndex, file, number, "line is %d columns wide, more than the screen's %d",
                width, kScreenColumns);
  }
  // The reader takes a longer line in pieces, and each piece is a line of its
  // own: a piece that begins with '#' is even taken as a directive.
  std::size_t pieces = PiecesOf(line.size(), endsInLf);
  if (pieces > 1) {
    out.Warning(fileIndex, file, number, "line of %zu bytes is read as %zu lines", line.size(),
                pieces);
  }
}

}  // namespace

void CheckFileBytes(std::string_view contents, int fileIndex, const std::string& file,
                    DiagnosticList& out) {
  std::size_t ctrlZ = contents.find(kCtrlZ);
  std::string_view data = contents.substr(0, ctrlZ);
  LineEnd firstEnd = LineEnd::kNone;
  long firstEndLine = 0;
  bool reportedMixed = false;
  long number = 0;
  std::size_t start = 0;
  while (start < data.size()) {
    ++number;
    std::size_t lf = data.find('\n', start);
    std::string_view line = data.substr(start, lf == std::string_view::npos ? lf : lf - start);
    LineEnd end = LineEnd::kNone;
    if (lf != std::string_view::npos) {
      end = LineEnd::kLf;
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
        end = LineEnd::kCrLf;
      }
    }
    CheckLine(line, end != LineEnd::kNone, number, fileIndex, file, out);
    if (end != LineEnd::kNone) {
      if (firstEnd == LineEnd::kNone) {
        firstEnd = end;
        firstEndLine = number;
      } else if (end != firstEnd && !reportedMixed) {
        out.Warning(fileIndex, file, number,
                    "mixed line ends: this line ends in %s, line %ld in %s", LineEndName(end),
                    firstEndLine, LineEndName(firstEnd));
        reportedMixed = true;
      }
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  if (ctrlZ != std::string_view::npos) {
    // The Ctrl-Z belongs to the line it is found in, even at the start of one.
    long line = number;
    if (data.empty() || data.back() == '\n') line = number + 1;
    out.Warning(
        fileIndex, file, line,
        "control character U+001A (Ctrl-Z) ends the data; the rest of the file is not read");
  }
}

}  // namespace admin
