// Building news items: trimming, blank groups, directives with their argument
// checks, and the CRC over the kept text lines.
#include "newsfile/builder.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "newsfile/crc16.h"
#include "newsfile/directive.h"
#include "newsfile/expiry_date.h"
#include "newsfile/reader.h"
#include "settings/run_settings.h"

namespace newsfile {

namespace {

void TrimTrailingWhiteSpace(std::string& line) {
  size_t end = line.size();
  while (end > 0 && base::IsSpace(line[end - 1])) --end;
  line.resize(end);
}

// Reads a decimal number as "%d" would: white space skipped, one optional sign,
// at least one digit. Advances `pos` past the digits. The value saturates far
// outside the 16-bit range, so that any number of digits is safe.
bool ReadDecimal(std::string_view text, size_t& pos, long& value) {
  base::SkipSpace(text, pos);
  return base::ScanDecimalSaturating(text, pos, value, 1000000L);
}

// A 16-bit signed argument of #ID or #COUNT; anything after the number is ignored.
bool ReadShortArgument(std::string_view argument, short& out) {
  size_t pos = 0;
  long value = 0;
  if (!ReadDecimal(argument, pos, value) || value < -32768 || value > 32767) return false;
  out = static_cast<short>(value);
  return true;
}

// The text after a #PROMPT or #RESPONSE name, less the separator in front of it.
std::string AfterSeparator(std::string_view argument) {
  return argument.empty() ? std::string() : std::string(argument.substr(1));
}

// A directive line whose argument is bad: "Error: #<NAME> line '<line>' has
// invalid format" in the error log, with the whole line.
void ReportInvalidLine(const settings::RunSettings& run, short id, const std::string& line) {
  debug::LogError(run, "Error: %s line '%s' has invalid format\n", DirectiveTable[id].Name,
                  line.c_str());
}

// Applies one directive line and notes its number in `seen`; returns true
// when the line is text.
bool ApplyDirective(NewsItem& item, std::string& line, const settings::RunSettings& run,
                    unsigned& seen) {
  short id = FindDirective(line);
  seen |= 1u << id;
  size_t nameLength = DirectiveTable[id].NameLength;
  switch (id) {
    case kDirectiveText:
      return true;
    case kDirectiveId:
      if (!ReadShortArgument(std::string_view(line).substr(nameLength), item.ID)) {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveCount:
      if (!ReadShortArgument(std::string_view(line).substr(nameLength), item.Count)) {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveNoCrc:
      item.CRC16 = 0;
      return false;
    case kDirectiveAck: {
      if (run.AcknowledgeRequired != 1) return false;
      item.AckRequired = 1;
      base::UpperAsciiInPlace(line, nameLength);
      std::string_view argument = std::string_view(line).substr(nameLength);
      if (argument.find("NO") != std::string_view::npos ||
          argument.find("FALSE") != std::string_view::npos) {
        item.AckRequired = 0;
      }
      return false;
    }
    case kDirectiveExpires:
      if (auto date = ParseExpiryDate(std::string_view(line).substr(nameLength))) {
        item.Expires = date;
      } else {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveInclude:
      if (!AddNames(item.For.Included, std::string_view(line).substr(nameLength))) {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveExclude:
      if (!AddNames(item.For.Excluded, std::string_view(line).substr(nameLength))) {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveRecur:
      if (auto rule = ParseRecurrence(std::string_view(line).substr(nameLength))) {
        item.Recur = rule;
      } else {
        ReportInvalidLine(run, id, line);
      }
      return false;
    case kDirectiveTitle:
      item.Title = true;  // the argument has no use
      return false;
    case kDirectivePrompt:
      item.Prompt = AfterSeparator(std::string_view(line).substr(nameLength));
      return false;
    case kDirectiveResponse:
      item.Response = AfterSeparator(std::string_view(line).substr(nameLength));
      return false;
    default:
      // Comments and boundaries never reach the builder from the reader.
      return false;
  }
}

// Puts `item` back into its starting state, keeping the buffers of its text
// lines in `spareLines` for the next items.
void ResetItem(NewsItem& item, std::vector<std::string>& spareLines) {
  for (std::string& line : item.Lines) spareLines.push_back(std::move(line));
  item.Lines.clear();
  item.ID = 0;
  item.CRC16 = kCrc16Initial;
  item.Expired = 0;
  item.AckRequired = 0;
  item.Count = 1;
  item.Prompt.reset();
  item.Response.reset();
  item.FirstLine = 0;
  item.LastLine = 0;
  item.Expires.reset();
  item.Recur.reset();
  item.For.Included.Users.clear();
  item.For.Included.Groups.clear();
  item.For.Excluded.Users.clear();
  item.For.Excluded.Groups.clear();
  item.Title = false;
}

// A title is shown, never recorded, counted or acknowledged: the directives
// that would make it so are dropped, each with a trace line.
void MakeTitle(NewsItem& item, unsigned seen) {
  for (short id : {kDirectiveCount, kDirectiveAck, kDirectivePrompt, kDirectiveResponse}) {
    if (seen & (1u << id)) TRACE(20, "Ignoring the %s line of a title\n", DirectiveTable[id].Name);
  }
  item.Count = 1;
  item.AckRequired = 0;
  item.Prompt.reset();
  item.Response.reset();
}

void AppendLine(NewsItem& item, const std::string& line, std::vector<std::string>& spareLines) {
  if (spareLines.empty()) {
    item.Lines.push_back(line);
    return;
  }
  item.Lines.push_back(std::move(spareLines.back()));
  spareLines.pop_back();
  item.Lines.back().assign(line);
}

// Builds into `item`, which must be in its starting state; false for an empty
// or blank group.
bool BuildInto(NewsReader& reader, int count, NewsItem& item, const settings::RunSettings& run) {
  std::vector<std::string>& slots = reader.Lines.Slots;
  const std::vector<long>& sources = reader.Lines.SourceLines;
  TRACE(10, "In NewNewsData\n");
  if (count <= 0) {
    TRACE(10, "No real data has been read, skipping add\n");
    return false;
  }

  bool anyCharacter = false;
  for (int i = 0; i < count; ++i) {
    TrimTrailingWhiteSpace(slots[static_cast<size_t>(i)]);
    if (!slots[static_cast<size_t>(i)].empty() && !anyCharacter) {
      anyCharacter = true;
      item.FirstLine = sources[static_cast<size_t>(i)];
    }
  }
  if (!anyCharacter) {
    TRACE(20, "Warning: Blank news item found\n");
    return false;
  }
  while (slots[static_cast<size_t>(count) - 1].empty()) {
    --count;
    TRACE(30, "Trimming blank line from end of message\n");
  }
  item.LastLine = sources[static_cast<size_t>(count) - 1];

  item.Lines.reserve(static_cast<size_t>(count));
  unsigned seen = 0;  // bit n: a line of directive n
  for (int i = 0; i < count; ++i) {
    std::string& line = slots[static_cast<size_t>(i)];
    long source = sources[static_cast<size_t>(i)];
    bool directive = !line.empty() && line[0] == '#';
    reader.BuildingLine = source;
    bool text = !directive || ApplyDirective(item, line, run, seen);
    reader.BuildingLine = 0;
    if (directive && reader.DirectiveSeen) {
      short id = text ? static_cast<short>(kDirectiveText) : FindDirective(line);
      reader.DirectiveSeen(source, id, line);
    }
    if (text && item.Lines.empty() && (line.empty() || line[0] == '\r' || line[0] == '\n')) {
      text = false;  // blank lines in front of the text are dropped
    }
    if (text) AppendLine(item, line, reader.SpareLines);
  }

  if (item.CRC16 == kCrc16Initial) {
    for (const std::string& line : item.Lines) {
      Crc16Update(line.data(), static_cast<std::uint32_t>(line.size()), item.CRC16);
    }
  }
  if (item.Recur) {
    // Each day of a recurrence is a new item: the date follows the text in
    // the CRC, and for a #NOCRC item the CRC covers the date alone.
    if (seen & (1u << kDirectiveNoCrc)) item.CRC16 = kCrc16Initial;
    const std::string day = base::FormatIsoDate(reader.Today);
    Crc16Update(day.data(), static_cast<std::uint32_t>(day.size()), item.CRC16);
  }
  if (item.Expires && reader.Today > *item.Expires) item.Expired = 1;
  if (item.Title) MakeTitle(item, seen);
  return true;
}

}  // namespace

void NewNewsData(NewsReader& reader, int count, const settings::RunSettings& run,
                 const ItemSink& sink) {
  if (!BuildInto(reader, count, reader.Spare, run)) return;
  if (sink(reader.Spare)) reader.Spare = NewsItem();  // the sink took it over
  ResetItem(reader.Spare, reader.SpareLines);
}

}  // namespace newsfile
