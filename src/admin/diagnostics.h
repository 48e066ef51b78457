// Problems found in news data files, printed in the GNU form that editors and
// CI systems understand: "FILE:LINE: error: MESSAGE" or "... warning: ...".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace admin {

enum class Severity { kWarning, kError };

struct Diagnostic {
  // The file's place on the command line: problems are printed in that order,
  // and the same file named twice is two files.
  int FileIndex = 0;
  std::string File;
  long Line = 0;  // 1 for the first line; 0 for a problem of the whole file
  Severity Level = Severity::kWarning;
  std::string Message;
};

// Collects the problems of one run of the checker.
class DiagnosticList {
 public:
  void Add(int fileIndex, const std::string& file, long line, Severity level, std::string message);
  void Error(int fileIndex, const std::string& file, long line, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  void Warning(int fileIndex, const std::string& file, long line, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  // In file order, then line order; problems of one line keep the order in
  // which they were found.
  std::vector<Diagnostic> Sorted() const;

  int Errors() const;
  int Warnings() const;

 private:
  std::vector<Diagnostic> diagnostics_;
};

// "FILE:LINE: error: MESSAGE\n", or "FILE: error: MESSAGE\n" without a line.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

void WriteDiagnostics(std::FILE* stream, const std::vector<Diagnostic>& diagnostics);

}  // namespace admin
