// Small text helpers for checking program output.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// How often `what` occurs in `text`, overlapping occurrences included.
inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// `text` as a terminal shows it: each line feed the program writes becomes CR LF.
inline std::string Tty(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace testing_support
