// Building news items: trimming, blank groups, directives with their argument
// checks, and the CRC over the kept text lines.
#include "newsfile/builder.h"

#include <deque>
#include <string>
#include <string_view>

#include "base/text.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "newsfile/crc16.h"
#include "newsfile/directive.h"
#include "newsfile/expiry_date.h"
#include "newsfile/reader.h"
#include "newsfile/short_argument.h"
#include "settings/run_settings.h"

namespace newsfile {

namespace {

void TrimTrailingWhiteSpace(std::string& line) {
  line.resize(base::WithoutTrailingSpace(line).size());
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

// Applies one directive line, `id` being its directive, and notes the number
// in `seen`; returns true when the line is text.
bool ApplyDirective(NewsItem& item, std::string& line, const settings::RunSettings& run, short id,
                    unsigned& seen) {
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

void AppendLine(NewsItem& item, std::string_view line, std::vector<std::string>& spareLines) {
  if (spareLines.empty()) {
    item.Lines.emplace_back(line);
    return;
  }
  item.Lines.push_back(std::move(spareLines.back()));
  spareLines.pop_back();
  item.Lines.back().assign(line);
}

void FinishItem(const NewsReader& reader, NewsItem& item, unsigned seen);

// Builds into `item`, which must be in its starting state; false for an empty
// or blank group.
bool BuildInto(NewsReader& reader, int count, NewsItem& item, const settings::RunSettings& run) {
  std::deque<std::string>& slots = reader.Lines.Slots;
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
    short id = directive ? FindDirective(line) : static_cast<short>(kDirectiveText);
    reader.BuildingLine = source;
    bool text = !directive || ApplyDirective(item, line, run, id, seen);
    reader.BuildingLine = 0;
    if (directive && reader.DirectiveSeen) {
      reader.DirectiveSeen(source, text ? static_cast<short>(kDirectiveText) : id, line);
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
  FinishItem(reader, item, seen);
  return true;
}

// What follows the text CRC for both builders: the date of a recurring item,
// expiry and the title's rules.
void FinishItem(const NewsReader& reader, NewsItem& item, unsigned seen) {
  if (item.Recur) {
    // Each day of a recurrence is a new item: the date follows the text in
    // the CRC, and for a #NOCRC item the CRC covers the date alone.
    if (seen & (1u << kDirectiveNoCrc)) item.CRC16 = kCrc16Initial;
    const std::string day = base::FormatIsoDate(reader.Today);
    Crc16Update(day.data(), static_cast<std::uint32_t>(day.size()), item.CRC16);
  }
  if (item.Expires && reader.Today > *item.Expires) item.Expired = 1;
  if (item.Title) MakeTitle(item, seen);
}

// BuildInto over the line buffer's views, with no trace lines (none is due):
// the untraced reading stored the views trimmed, and a directive line is
// copied only to be applied. The text lines are run together in reader.Text; when the
// sink takes pending text they stay there, as PendingText, instead of being
// copied into the item.
bool BuildFromViews(NewsReader& reader, int count, NewsItem& item,
                    const settings::RunSettings& run) {
  if (count <= 0) return false;
  std::vector<std::string_view>& views = reader.Lines.Views;
  bool anyCharacter = false;
  for (int i = 0; i < count; ++i) {
    if (!views[static_cast<size_t>(i)].empty()) anyCharacter = true;
  }
  if (!anyCharacter) return false;
  while (views[static_cast<size_t>(count) - 1].empty()) --count;

  bool defer = reader.SinkTakesPendingText;
  unsigned seen = 0;  // bit n: a line of directive n
  if (!defer) item.Lines.reserve(static_cast<size_t>(count));
  reader.Text.clear();
  reader.TextEnds.clear();
  for (int i = 0; i < count; ++i) {
    std::string_view line = views[static_cast<size_t>(i)];
    bool text = line.empty() || line[0] != '#';
    if (!text) {
      // A trimmed line still matches the directive its whole line matched:
      // only trailing white space is gone, and no name holds any.
      short id = reader.Lines.Ids[static_cast<size_t>(i)];
      if (id == kDirectiveText) {
        seen |= 1u;
        text = true;
      } else if (id == kDirectiveId || id == kDirectiveCount) {
        // The usual directives are read from the view; only a bad one is
        // copied, for ApplyDirective to report.
        short& field = id == kDirectiveId ? item.ID : item.Count;
        if (ReadShortArgument(line.substr(DirectiveTable[id].NameLength), field)) {
          seen |= 1u << id;
        } else {
          reader.DirectiveLine.assign(line);
          ApplyDirective(item, reader.DirectiveLine, run, id, seen);
        }
        continue;
      } else if (id == kDirectiveNoCrc) {
        seen |= 1u << id;
        item.CRC16 = 0;
        continue;
      } else {
        reader.DirectiveLine.assign(line);
        text = ApplyDirective(item, reader.DirectiveLine, run, id, seen);
        line = reader.DirectiveLine;  // as the directive left it, should it be text
      }
    }
    if (text && reader.TextEnds.empty() && (line.empty() || line[0] == '\r' || line[0] == '\n')) {
      text = false;  // blank lines in front of the text are dropped
    }
    if (text) {
      if (!defer) AppendLine(item, line, reader.SpareLines);
      reader.Text.append(line);
      reader.TextEnds.push_back(reader.Text.size());
    }
  }
  if (defer) {
    size_t begin = 0;
    for (size_t end : reader.TextEnds) {
      reader.PendingText.push_back(std::string_view(reader.Text).substr(begin, end - begin));
      begin = end;
    }
  }

  // Nothing separates the lines in the CRC, so one run over their
  // concatenation gives the same value as a run per line, at less cost.
  if (item.CRC16 == kCrc16Initial) {
    Crc16Update(reader.Text.data(), static_cast<std::uint32_t>(reader.Text.size()), item.CRC16);
  }
  FinishItem(reader, item, seen);
  return true;
}

}  // namespace

void NewNewsDataFromViews(NewsReader& reader, int count, const settings::RunSettings& run,
                          const ItemSink& sink) {
  if (!BuildFromViews(reader, count, reader.Spare, run)) return;
  if (sink(reader.Spare)) reader.Spare = NewsItem();  // the sink took it over
  reader.PendingText.clear();
  ResetItem(reader.Spare, reader.SpareLines);
}

void NewNewsData(NewsReader& reader, int count, const settings::RunSettings& run,
                 const ItemSink& sink) {
  if (!BuildInto(reader, count, reader.Spare, run)) return;
  if (sink(reader.Spare)) reader.Spare = NewsItem();  // the sink took it over
  ResetItem(reader.Spare, reader.SpareLines);
}

}  // namespace newsfile
