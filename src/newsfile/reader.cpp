// The news data file reader: splits a file into pieces, recognises directive
// lines, drops comments and hands every group between two boundaries to the
// item builder.
#include "newsfile/reader.h"

#include <fcntl.h>

#include "base/file_io.h"
#include "base/text_file.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "newsfile/builder.h"
#include "newsfile/directive.h"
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

// The reading loop when no trace of the reader, the builder or the item list
// is due: the same pieces, boundaries and hand-overs as the traced loop below,
// with the lines kept as views and one scan for LF and NUL.
void ReadUntraced(NewsReader& reader, const settings::RunSettings& run, const ItemSink& sink) {
  base::TextFile& input = reader.Input;
  int count = 0;
  for (;;) {
    KeepWaitingLines(reader.Lines, count);
    std::string_view ahead = base::PeekBuffered(input);
    bool ended = input.NoMoreInput;
    std::size_t used = 0;
    std::string_view line;
    base::PieceScanner pieces(ahead, ended);
    for (;;) {
      std::size_t taken = pieces.Next(used, line);
      if (taken == 0) break;
      used += taken;
      short id = kDirectiveText;
      if (!line.empty() && line[0] == '#') {
        id = FindDirective(line);
        const Directive& row = DirectiveTable[id];
        if (row.EndsItem == 1) {
          NewNewsDataFromViews(reader, count, run, sink);
          count = 0;
        }
        if (row.KeepLine != 1) continue;
      }
      StoreView(reader.Lines, count, line, id);
    }
    base::Consume(input, used);
    if (ended && used == ahead.size()) break;
  }
  base::CloseTextFile(input);
  NewNewsDataFromViews(reader, count, run, sink);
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
