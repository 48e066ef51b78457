// Collecting, ordering and printing the checker's problems.
#include "admin/diagnostics.h"

#include <algorithm>
#include <cstdarg>

#include "base/format.h"

namespace admin {

// Problems are stored in the order they are found and put in order only on request. Error and
// Warning expand their printf-style arguments and pass the text to Add, Sorted returns an ordered
// copy, and WriteDiagnostics prints whatever sequence it is given.
void DiagnosticList::Add(int fileIndex, const std::string& file, long line, Severity level,
                         std::string message) {
  diagnostics_.push_back(Diagnostic{fileIndex, file, line, level, std::move(message)});
}

void DiagnosticList::Error(int fileIndex, const std::string& file, long line, const char* format,
                           ...) {
  va_list args;
  va_start(args, format);
  Add(fileIndex, file, line, Severity::kError, base::VFormat(format, args));
  va_end(args);
}

void DiagnosticList::Warning(int fileIndex, const std::string& file, long line, const char* format,
                             ...) {
  va_list args;
  va_start(args, format);
  Add(fileIndex, file, line, Severity::kWarning, base::VFormat(format, args));
  va_end(args);
}

std::vector<Diagnostic> DiagnosticList::Sorted() const {
  std::vector<Diagnostic> sorted = diagnostics_;
  // Sorts by file index, not name, so files keep the order of their indexes. Stability matters:
  // problems on the same line stay in the order they were added.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.FileIndex != b.FileIndex) return a.FileIndex < b.FileIndex;
    return a.Line < b.Line;
  });
  return sorted;
}

int DiagnosticList::Errors() const {
  return static_cast<int>(
      std::count_if(diagnostics_.begin(), diagnostics_.end(),
                    [](const Diagnostic& d) { return d.Level == Severity::kError; }));
}

int DiagnosticList::Warnings() const {
  // Everything that is not an error counts as a warning, so a further severity would be included
  // here.
  return static_cast<int>(diagnostics_.size()) - Errors();
}

std::string FormatDiagnostic(const Diagnostic& d) {
  const char* level = d.Level == Severity::kError ? "error" : "warning";
  // A line of 0 or less marks a problem of the file as a whole, such as one that cannot be read,
  // and the number is left out.
  if (d.Line <= 0) return base::Format("%s: %s: %s\n", d.File.c_str(), level, d.Message.c_str());
  return base::Format("%s:%ld: %s: %s\n", d.File.c_str(), d.Line, level, d.Message.c_str());
}

void WriteDiagnostics(std::FILE* stream, const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& d : diagnostics) std::fputs(FormatDiagnostic(d).c_str(), stream);
}

}  // namespace admin
