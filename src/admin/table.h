// Output formats of the administrator's tool: a text table cut to fit a
// width, and CSV records with RFC 4180 quoting.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace admin {

struct TableColumn {
  std::string Header;
  int MinWidth = 1;  // the column is never cut below this (nor below its header)
  bool AlignRight = false;
  // How much the column's width counts when the table is narrowed: a column
  // of weight 3 keeps about three times the width of one of weight 1.
  int Weight = 1;
};

using TableRow = std::vector<std::string>;

// The table as text: a header row, then one row per entry, the columns
// separated by two blanks and no line longer than `width` columns. When the
// natural widths do not fit, the column with the largest width for its
// weight that is still above its floor is narrowed, one column at a time; a
// cut cell ends in "..". Cells are made printable first (no control character reaches
// the terminal).
std::string FormatTable(const std::vector<TableColumn>& columns, const std::vector<TableRow>& rows,
                        int width);

// The width to fit a table to: the terminal's columns when standard output
// is one, else 80.
int OutputWidth();

// "1 item", "2 items": a count with the word that fits it.
std::string Counted(std::size_t n, const char* one, const char* many);

// One field as RFC 4180 wants it: in double quotes, with each quote doubled,
// when it holds a comma, a quote, a CR or an LF; as it is otherwise.
std::string CsvField(std::string_view field);

// One record: the fields separated by commas, ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace admin
