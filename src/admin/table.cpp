// The text table and the CSV records.
#include "admin/table.h"

#include <algorithm>

#include "admin/text_width.h"
#include "platform/console.h"

namespace admin {

namespace {

// Lays out text tables and CSV records as strings. FormatTable makes the cells printable, measures
// them, narrows columns until the line fits or no column can give way, and only then has FitCell
// pad or cut each cell. The CSV functions are a separate path that changes a field only by quoting
// it.
constexpr int kGap = 2;
constexpr std::string_view kCutMark = "..";

// The cell at `columns` columns: padded with blanks, or cut with the mark.
std::string FitCell(const std::string& text, int columns, bool alignRight, bool pad) {
  int width = DisplayWidth(text);
  std::string cell;
  if (width > columns) {
    int mark = static_cast<int>(kCutMark.size());
    // With no room for text beside the mark, the mark is left out and the cell is just the start
    // of the text.
    if (columns <= mark) return std::string(CutToWidth(text, columns));
    cell = std::string(CutToWidth(text, columns - mark));
    cell += kCutMark;
    // Measured again because a wide character that would straddle the cut is dropped: at 5
    // columns, two-column characters leave 2 + 2 = 4, so one blank of padding is still due.
    width = DisplayWidth(cell);
  } else {
    cell = text;
  }
  if (!pad && !alignRight) return cell;
  std::string blanks(static_cast<std::size_t>(columns - width), ' ');
  return alignRight ? blanks + cell : cell + blanks;
}

}  // namespace

std::string FormatTable(const std::vector<TableColumn>& columns, const std::vector<TableRow>& rows,
                        int width) {
  std::size_t n = columns.size();
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  for (const TableRow& row : rows) {
    std::vector<std::string> printable(n);
    // A row shorter than the column list gets empty cells, and surplus cells are ignored.
    for (std::size_t c = 0; c < n && c < row.size(); ++c) printable[c] = PrintableText(row[c]);
    cells.push_back(std::move(printable));
  }
  std::vector<int> widths(n), floors(n);
  for (std::size_t c = 0; c < n; ++c) {
    int header = DisplayWidth(columns[c].Header);
    widths[c] = header;
    for (const auto& row : cells) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    // The floor never exceeds the natural width: with a header of 4, MinWidth 10 and a longest
    // cell of 7 it is 7, so that column is not narrowed at all.
    floors[c] = std::min(widths[c], std::max(header, columns[c].MinWidth));
  }
  auto total = [&] {
    int sum = 0;
    for (int w : widths) sum += w;
    // The test for zero columns keeps the unsigned n - 1 from wrapping.
    return sum + kGap * static_cast<int>(n > 0 ? n - 1 : 0);
  };
  while (total() > width) {
    // The value n means no candidate yet. For widths 30 and 20 with weights 3 and 1, the second
    // column is chosen, since 20 * 3 > 30 * 1; on a tie the leftmost stays.
    std::size_t widest = n;
    for (std::size_t c = 0; c < n; ++c) {
      if (widths[c] <= floors[c]) continue;
      // widths[c] / weight[c] > widths[w] / weight[w], without division.
      if (widest == n || widths[c] * columns[widest].Weight > widths[widest] * columns[c].Weight) {
        widest = c;
      }
    }
    if (widest == n) break;  // every column is at its floor: the line stays too long
    --widths[widest];
  }

  std::string out;
  auto line = [&](const std::vector<std::string>& row) {
    std::string text;
    for (std::size_t c = 0; c < n; ++c) {
      if (c > 0) text.append(kGap, ' ');
      text += FitCell(row[c], widths[c], columns[c].AlignRight, c + 1 < n);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text;
    out += '\n';
  };
  std::vector<std::string> headers(n);
  for (std::size_t c = 0; c < n; ++c) headers[c] = columns[c].Header;
  line(headers);
  for (const auto& row : cells) line(row);
  return out;
}

int OutputWidth() {
  int rows = 0, columns = 0;
  if (platform::TheConsole().ScreenSize(rows, columns) && columns > 0) return columns;
  return 80;
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += CsvField(fields[i]);
  }
  record += "\r\n";
  return record;
}

}  // namespace admin
