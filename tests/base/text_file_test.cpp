// Splitting a buffer into pieces: the scanner that finds the line feeds and
// NULs of a whole buffer at once must cut exactly the pieces that SplitPiece
// cuts one at a time.
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Piece {
  std::size_t Taken;
  std::string Text;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> BySplitPiece(std::string_view buffer, bool ended) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  std::string_view text;
  while (std::size_t taken = base::SplitPiece(buffer.substr(at), ended, text)) {
    pieces.push_back({taken, std::string(text)});
    at += taken;
  }
  return pieces;
}

std::vector<Piece> ByScanner(std::string_view buffer, bool ended) {
  std::vector<Piece> pieces;
  base::PieceScanner scanner(buffer, ended);
  std::size_t at = 0;
  std::string_view text;
  while (std::size_t taken = scanner.Next(at, text)) {
    pieces.push_back({taken, std::string(text)});
    at += taken;
  }
  return pieces;
}

// Buffers of short and long lines (around the 255-character limit and the
// 64-byte blocks of the scan), CR LF, lone CRs, NULs in and at the start of
// lines, and no line end at the end; the input ended or not.
TEST(PieceScannerTest, CutsThePiecesSplitPieceCuts) {
  std::mt19937 random(4711);
  auto below = [&](unsigned n) { return static_cast<std::size_t>(random() % n); };
  for (int c = 0; c < 4000; ++c) {
    std::string buffer;
    std::size_t lines = below(c < 2000 ? 12 : 200);
    for (std::size_t l = 0; l < lines; ++l) {
      std::size_t length = below(4) == 0 ? 240 + below(40) : below(4) == 0 ? 500 : below(90);
      for (std::size_t k = 0; k < length; ++k) {
        std::size_t kind = below(200);
        buffer += kind == 0 ? '\0' : kind == 1 ? '\r' : static_cast<char>('a' + below(26));
      }
      std::size_t end = below(10);
      if (end == 0) continue;  // runs on into the next line
      buffer += end == 1 ? "\r\n" : end == 2 ? "\r" : "\n";
    }
    for (bool ended : {true, false}) {
      ASSERT_EQ(ByScanner(buffer, ended), BySplitPiece(buffer, ended))
          << "case " << c << (ended ? ", ended" : ", not ended");
    }
  }
}

// Plain text (no CR, no NUL: the scanner's quick way) with one CR LF, lone CR
// or NUL placed around the edges of the 4 KB stretches that the scanner masks
// at a time, and lines around the piece length there.
TEST(PieceScannerTest, RareBytesAtTheEdgesOfAStretch) {
  for (std::size_t edge : {std::size_t{4096}, std::size_t{8192}}) {
    for (std::size_t at = edge - 3; at <= edge + 2; ++at) {
      for (const std::string& rare : {std::string("\r\n"), std::string("\r"), std::string(1, '\0'),
                                      std::string()}) {
        for (std::size_t lineLength : {std::size_t{9}, std::size_t{63}, std::size_t{254}}) {
          std::string buffer;
          while (buffer.size() < 3 * edge) {
            buffer += std::string(lineLength, 'a');
            buffer += '\n';
          }
          buffer.replace(at, rare.size(), rare);
          for (bool ended : {true, false}) {
            ASSERT_EQ(ByScanner(buffer, ended), BySplitPiece(buffer, ended))
                << "edge " << edge << ", at " << at << ", line " << lineLength;
          }
        }
      }
    }
  }
}

TEST(PieceScannerTest, EmptyAndTinyBuffers) {
  for (std::string buffer : {std::string(), std::string("\n"), std::string("a"),
                             std::string("\r\n"), std::string(1, '\0'), std::string("a\nb")}) {
    for (bool ended : {true, false}) {
      EXPECT_EQ(ByScanner(buffer, ended), BySplitPiece(buffer, ended)) << buffer.size();
    }
  }
}

// The masks of line feeds and NULs, and whether a CR or a NUL is there, from
// every path this processor can run, against a byte-by-byte reading: every length up to five blocks at every
// start offset within a block, with LFs and NULs at random places and
// lookalike bytes (LF + 128, CR, 0xFF) around them, and fewer words asked
// for than the bytes would fill.
TEST(LineEndMasksTest, EveryPathMarksExactlyTheLineFeedsAndNuls) {
  std::mt19937 random(99);
  std::string bytes(64 * 6 + 64, 'a');
  const char kinds[] = {'\n', '\0', '\r', static_cast<char>(0x8A), static_cast<char>(0xFF), 'x'};
  // Mostly plain bytes and line feeds, so that many stretches hold no CR and
  // no NUL at all.
  for (char& b : bytes) b = random() % 40 == 0 ? kinds[random() % 6] : random() % 8 ? 'x' : '\n';
  using Finder = bool (*)(const char*, std::size_t, std::uint64_t*, std::size_t);
  std::vector<std::pair<const char*, Finder>> paths = {{"narrow", &base::FindLineEndsNarrow},
                                                       {"chosen", &base::FindLineEnds}};
  if (base::FindLineEndsWideAvailable()) paths.push_back({"wide", &base::FindLineEndsWide});
  for (std::size_t offset = 0; offset < 64; ++offset) {
    for (std::size_t length = 0; length <= 64 * 5; ++length) {
      const char* p = bytes.data() + offset;
      std::size_t blocks = (length + 63) / 64;
      for (std::size_t asked : {blocks, blocks > 0 ? blocks - 1 : 0}) {
        std::vector<std::uint64_t> want(asked, 0);
        bool wantRare = false;
        for (std::size_t i = 0; i < length && i / 64 < asked; ++i) {
          if (p[i] == '\n' || p[i] == '\0') want[i / 64] |= std::uint64_t{1} << (i % 64);
          if (p[i] == '\r' || p[i] == '\0') wantRare = true;
        }
        for (const auto& [name, find] : paths) {
          std::vector<std::uint64_t> got(asked + 1, 0x5A5A5A5A5A5A5A5Aull);
          ASSERT_EQ(find(p, length, got.data(), asked), wantRare)
              << name << ", offset " << offset << ", length " << length;
          ASSERT_EQ(got[asked], 0x5A5A5A5A5A5A5A5Aull) << name << ": wrote past the words asked for";
          got.pop_back();
          ASSERT_EQ(got, want) << name << ", offset " << offset << ", length " << length;
        }
      }
    }
  }
}

}  // namespace
