// A small model of an xterm-like terminal screen for the end-to-end tests: the
// program's output goes in, the rows a user would see come out. It knows what
// the program writes (text in UTF-8 with wide characters, CR, LF, BS, BEL, tab,
// and the erase-display and cursor-home sequences), wraps at the right margin
// as terminals do (a double-width character that no longer fits moves to the
// next row) and counts the rows that scroll off the top.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console_test {

struct ScreenModel {
  ScreenModel(int rows, int columns);

  // Interprets terminal output; a character cut off at the end of `bytes` is
  // kept until the next call.
  void Feed(std::string_view bytes);
  // A new size (the window was resized); the contents are erased.
  void Resize(int rows, int columns);

  // The text of every row, trailing blanks removed.
  std::vector<std::string> Rows() const;
  // The lines on the screen: rows that the terminal wrapped are joined to the
  // row they continue, trailing blanks removed.
  std::vector<std::string> Lines() const;
  // Rows that scrolled off the top since the display was last erased.
  int ScrolledSinceErase = 0;
  int CursorRow = 0;
  int CursorColumn = 0;

 private:
  struct Cell {
    std::string Text = " ";  // empty: the right half of a wide character
  };
  int Height;
  int Width;
  std::vector<std::vector<Cell>> Grid;
  std::vector<bool> Continued;  // the row goes on from the row above it
  bool PendingWrap = false;
  std::string Partial;  // bytes of a character or a sequence not yet complete

  void Erase();
  void LineFeed();
  void Put(const std::string& character, int width);
  void Control(unsigned char c);
  // Handles the sequence at the start of `bytes`; the bytes it took, or 0 when
  // it is not complete yet.
  std::size_t Sequence(std::string_view bytes);
};

}  // namespace console_test
