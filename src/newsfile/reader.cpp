// The news data file reader: splits a file into pieces, recognises directive
// lines, drops comments and hands every group between two boundaries to the
// item builder.
#include "newsfile/reader.h"

#include <fcntl.h>

#include "base/file_io.h"
#include "base/text.h"
#include "base/text_file.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "newsfile/builder.h"
#include "newsfile/crc16.h"
#include "newsfile/directive.h"
#include "newsfile/short_argument.h"
#include "platform/safe_file.h"

namespace newsfile {

namespace {

constexpr int kLineBufferStep = 10;

}  // namespace

void StoreNewsLine(NewsLineBuffer& buffer, int& count, std::string_view line, long sourceLine) {
  // The line is copied into a C string only when the trace prints it.
  TRACE(40, "Added line '%s'\n", std::string(line).c_str());
  if (count + 1 >= buffer.Capacity) {
    buffer.Capacity += kLineBufferStep;
    buffer.Slots.resize(static_cast<size_t>(buffer.Capacity));
    TRACE(14, "Expanding list of news lines to %d lines\n", buffer.Capacity);
  }
  // The faster loop grows the slots without the numbers.
  if (buffer.SourceLines.size() < buffer.Slots.size())
    buffer.SourceLines.resize(buffer.Slots.size());
  buffer.Slots[static_cast<size_t>(count)].assign(line);
  buffer.SourceLines[static_cast<size_t>(count)] = sourceLine;
  buffer.Slots[static_cast<size_t>(count) + 1].clear();
  ++count;
}

namespace {

// StoreNewsLine for the untraced reading: the line is kept as a view.
void StoreView(NewsLineBuffer& buffer, int& count, std::string_view line, short id) {
  if (count + 1 >= buffer.Capacity) {
    buffer.Capacity += kLineBufferStep;
    buffer.Slots.resize(static_cast<size_t>(buffer.Capacity));
    buffer.Views.resize(static_cast<size_t>(buffer.Capacity));
    buffer.Ids.resize(static_cast<size_t>(buffer.Capacity));
    buffer.TextSlots.resize(static_cast<size_t>(buffer.Capacity));
  }
  buffer.Views[static_cast<size_t>(count)] = line;
  buffer.Ids[static_cast<size_t>(count)] = id;
  ++count;
}

// Copies the waiting lines that are views into the input buffer into their
// slots, before the buffer's bytes move.
void KeepWaitingLines(NewsLineBuffer& buffer, int count) {
  for (int i = 0; i < count; ++i) {
    std::string& slot = buffer.Slots[static_cast<size_t>(i)];
    std::string_view& view = buffer.Views[static_cast<size_t>(i)];
    if (view.data() == slot.data()) continue;  // already kept
    slot.assign(view);
    view = slot;
  }
}

// What the reading has learnt of the group so far, line by line, so that a
// simple item (see SimpleItem) is decided when its group ends, without
// another pass over its lines. It follows the builder's rules: lines trimmed
// of trailing white space, a group without a character dropped, blank lines
// (and lines that begin with a CR) in front of the text dropped, and the
// group's lines after its last one with a character dropped.
struct GroupDraft {
  bool Simple = true;         // only text, #ID, #COUNT and #NOCRC with good arguments
  bool NoCrc = false;
  bool AnyCharacter = false;  // a trimmed line that is not empty
  short ID = 0;
  short Count = 1;
  int TextCount = 0;  // text lines kept, their slots in the line buffer's TextSlots
  int TextKeep = 0;   // of those, the ones up to the group's last line with a character
};

// A text line (already trimmed) that goes into slot `slot`.
inline void NoteText(GroupDraft& draft, NewsLineBuffer& buffer, std::string_view line, int slot) {
  bool blank = line.empty();
  if (draft.TextCount > 0 || !(blank || line[0] == '\r')) {
    buffer.TextSlots[static_cast<size_t>(draft.TextCount++)] = slot;
  }
  if (!blank) {
    draft.AnyCharacter = true;
    draft.TextKeep = draft.TextCount;
  }
}

// A kept line that begins with '#' (already trimmed) with its directive,
// going into slot `slot`.
inline void NoteDirective(GroupDraft& draft, NewsLineBuffer& buffer, std::string_view line,
                          short id, int slot) {
  switch (id) {
    case kDirectiveText:
      NoteText(draft, buffer, line, slot);
      return;
    case kDirectiveId:
      if (!ReadShortArgument(line.substr(DirectiveTable[id].NameLength), draft.ID))
        draft.Simple = false;
      break;
    case kDirectiveCount:
      if (!ReadShortArgument(line.substr(DirectiveTable[id].NameLength), draft.Count))
        draft.Simple = false;
      break;
    case kDirectiveNoCrc:
      draft.NoCrc = true;
      break;
    default:
      draft.Simple = false;
      break;
  }
  draft.AnyCharacter = true;
  draft.TextKeep = draft.TextCount;
}

// The end of a group of `count` lines: a simple item goes to the reader's
// SimpleSink, any other group to the builder.
void EndGroup(NewsReader& reader, int count, const GroupDraft& draft,
              const settings::RunSettings& run, const ItemSink& sink) {
  if (count == 0) return;
  if (!draft.Simple || reader.SimpleSink == nullptr) {
    NewNewsDataFromViews(reader, count, run, sink);
    return;
  }
  if (!draft.AnyCharacter) return;  // a blank group: dropped
  // The text lines moved to the front of the views (each slot lies at or
  // after its place). Nothing separates them in the CRC, which takes them as
  // one run of bytes without copying them together.
  std::vector<std::string_view>& views = reader.Lines.Views;
  const std::vector<int>& slots = reader.Lines.TextSlots;
  for (int k = 0; k < draft.TextKeep; ++k)
    views[static_cast<size_t>(k)] = views[static_cast<size_t>(slots[static_cast<size_t>(k)])];
  std::uint16_t crc = kCrc16Initial;
  if (!draft.NoCrc) Crc16UpdateSpans(views.data(), static_cast<std::size_t>(draft.TextKeep), crc);
  SimpleItem item;
  item.ID = draft.ID;
  item.Count = draft.Count;
  item.CRC16 = draft.NoCrc ? 0 : crc;
  item.Lines = views.data();
  item.LineCount = static_cast<std::size_t>(draft.TextKeep);
  reader.SimpleSink(reader.SimpleOwner, item);
}

// The reading loop when no trace of the reader, the builder or the item list
// is due: the same pieces, boundaries and hand-overs as the traced loop below,
// with the lines kept as views (trimmed, as the builder would trim them), one
// scan for LF and NUL, and simple items decided as their groups end.
void ReadUntraced(NewsReader& reader, const settings::RunSettings& run, const ItemSink& sink) {
  base::TextFile& input = reader.Input;
  NewsLineBuffer& lines = reader.Lines;
  int count = 0;
  GroupDraft draft;
  for (;;) {
    KeepWaitingLines(lines, count);
    std::string_view ahead = base::PeekBuffered(input);
    bool ended = input.NoMoreInput;
    std::size_t used = 0;
    std::string_view line;
    base::PieceScanner pieces(ahead, ended);
    for (;;) {
      std::size_t taken = pieces.Next(used, line);
      if (taken == 0) break;
      used += taken;
      if (!line.empty() && line[0] == '#') {
        // FindDirective's trace line is not due here.
        short id = QuickDirective(line);
        const Directive& row = DirectiveTable[id];
        if (row.EndsItem == 1) {
          EndGroup(reader, count, draft, run, sink);
          count = 0;
          draft = GroupDraft();
        }
        if (row.KeepLine != 1) continue;
        line = base::WithoutTrailingSpace(line);
        StoreView(lines, count, line, id);
        NoteDirective(draft, lines, line, id, count - 1);
      } else {
        line = base::WithoutTrailingSpace(line);
        StoreView(lines, count, line, kDirectiveText);
        NoteText(draft, lines, line, count - 1);
      }
    }
    base::Consume(input, used);
    if (ended && used == ahead.size()) break;
  }
  base::CloseTextFile(input);
  EndGroup(reader, count, draft, run, sink);
}

}  // namespace

void ReadNewsFile(NewsReader& reader, const std::string& path, const settings::RunSettings& run,
                  const ItemSink& sink) {
  base::TextFile& input = reader.Input;
  if (!base::PathExists(path)) {
    TRACE(15, "Warning: Specified news data file ('%s') doesn't exist\n", path.c_str());
    return;
  }
  // News data files may lie where other users can plant things: no final link
  // is followed, no FIFO waited on, and only a regular file is read.
  platform::SharedFile opened = platform::OpenShared(path, O_RDONLY);
  if (opened.Status != platform::OpenStatus::Opened) {
    debug::LogError(run, "Warning: Unable to open file '%s' to read data\n", path.c_str());
    return;
  }
  base::AdoptTextFile(opened.Fd, input);
  TRACE(10, "Processing data file '%s'\n", path.c_str());
  base::SkipByteOrderMark(input);
  if (debug::DebugLevel < 10 && !reader.NumberLines) {
    ReadUntraced(reader, run, sink);
    return;
  }

  int count = 0;
  long sourceLine = 1;
  std::string_view piece;
  for (;;) {
    // The line the previous piece ended moves the count on.
    if (input.PieceEndedLine) ++sourceLine;
    bool got = base::ReadPiece(input, piece);
    std::string_view line = got ? base::UpToNul(piece) : std::string_view();
    TRACE(40, "Read: '%s'\n", std::string(line).c_str());
    if (!got) break;
    bool keep = true;
    if (!line.empty() && line[0] == '#') {
      const Directive& row = DirectiveTable[FindDirective(line)];
      if (row.EndsItem == 1) {
        NewNewsData(reader, count, run, sink);
        count = 0;
      }
      keep = row.KeepLine == 1;
    }
    if (keep) StoreNewsLine(reader.Lines, count, line, sourceLine);
  }
  base::CloseTextFile(input);
  NewNewsData(reader, count, run, sink);
}

}  // namespace newsfile
