// The user data file: one "%10lu %6hd" line per entry. Loading reads each
// line as "%lu %hd"; saving replaces the file through a temporary file in the
// same directory, so that a failed save leaves the old record as it was.
#include "proclist/user_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/text.h"
#include "base/text_file.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "platform/process.h"
#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace proclist {

namespace {

// An unsigned decimal as "%lu" reads it into 32 bits: white space skipped, an
// optional sign (a minus negates modulo 2^32), at least one digit; digits
// beyond the range wrap.
bool ReadUnsigned(std::string_view text, size_t& pos, std::uint32_t& value) {
  base::SkipSpace(text, pos);
  return base::ScanDecimalWrapping(text, pos, value);
}

// A signed decimal as "%hd" reads it into 16 bits, wrapping modulo 65536.
bool ReadShort(std::string_view text, size_t& pos, short& value) {
  std::uint32_t v = 0;
  if (!ReadUnsigned(text, pos, v)) return false;
  value = static_cast<short>(static_cast<std::uint16_t>(v & 0xFFFFu));
  return true;
}

// "%lu %hd": both numbers must be read; whatever follows is ignored.
bool ParseEntry(std::string_view line, std::uint32_t& cid, short& count) {
  size_t pos = 0;
  return ReadUnsigned(line, pos, cid) && ReadShort(line, pos, count);
}

// The written form "%10lu %6hd" at its fixed columns: the composite ID
// right-aligned in columns 0 to 9, a blank, the count right-aligned in columns
// 11 to 16, perhaps with a minus sign. Reads what ParseEntry would read from
// such a line; false for anything else, which then goes to ParseEntry.
constexpr std::size_t kWrittenLength = 17;

bool ParseWritten(const char* line, std::uint32_t& cid, short& count) {
  std::size_t i = 0;
  while (i < 9 && line[i] == ' ') ++i;
  std::uint64_t id = 0;
  for (; i < 10; ++i) {
    unsigned digit = static_cast<unsigned char>(line[i]) - '0';
    if (digit > 9) return false;
    id = id * 10 + digit;
  }
  if (line[10] != ' ') return false;
  i = 11;
  while (i < 16 && line[i] == ' ') ++i;
  bool negative = line[i] == '-' && i < 16;
  if (negative) ++i;
  std::uint32_t n = 0;
  for (; i < kWrittenLength; ++i) {
    unsigned digit = static_cast<unsigned char>(line[i]) - '0';
    if (digit > 9) return false;
    n = n * 10 + digit;
  }
  cid = static_cast<std::uint32_t>(id);  // wraps as "%lu" does
  count = static_cast<short>(static_cast<std::uint16_t>((negative ? 0u - n : n) & 0xFFFFu));
  return true;
}

// The length of the line end at `at` when it is LF or CR LF, else 0.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '\n') return 1;
  if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') return 2;
  return 0;
}

// Takes every written-form line at the front of the buffer; returns how many
// bytes it took.
std::size_t StoreWrittenLines(Record& record, std::string_view ahead) {
  std::size_t used = 0;
  std::uint32_t cid = 0;
  short count = 0;
  for (;;) {
    std::size_t end = LineEndAt(ahead, used + kWrittenLength);
    if (end == 0 || !ParseWritten(ahead.data() + used, cid, count)) return used;
    StoreUntraced(record, cid, count);
    used += kWrittenLength + end;
  }
}

void ReportCannotOpenForWriting(const std::string& fileName, const settings::RunSettings& run) {
  debug::LogError(run, "Warning: Unable to open file '%s' to write data\n", fileName.c_str());
}

// Appends `value` right-aligned in `width` columns, as "%*lu" and "%*hd" do.
void AppendRightAligned(std::string& out, long long value, std::size_t width) {
  char digits[24];
  std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
  std::size_t length = static_cast<std::size_t>(done.ptr - digits);
  if (length < width) out.append(width - length, ' ');
  out.append(digits, length);
}

// Every entry as "%10lu %6hd\n". The fields are formatted directly rather
// than through snprintf, which would cost more than the rest of the save for
// a large record; the bytes are the same.
std::string FormatEntries(const Record& record) {
  const std::vector<ProcessedEntry>& entries = record.Entries;
  std::string text;
  text.reserve(entries.size() * 18);
  for (const ProcessedEntry& e : entries) {
    AppendRightAligned(text, e.Cid, 10);
    text += ' ';
    AppendRightAligned(text, e.ShownCount, 6);
    text += '\n';
  }
  return text;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void SaveReplacing(const Record& record, const std::string& fileName,
                   const settings::RunSettings& run) {
  const std::string& target = fileName;
  struct stat old;
  bool exists = ::lstat(target.c_str(), &old) == 0;
  // An existing file that this user may not write is left alone: a rename
  // would otherwise replace a record that the administrator made read-only.
  // So is anything but a regular file: in a directory that every user may
  // write, a symbolic link planted under another user's name would otherwise
  // make that user's run overwrite whatever file the link points to.
  if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    ReportCannotOpenForWriting(fileName, run);
    return;
  }

  std::string temp = target + ".XXXXXX";
  // A run ended by SIGTERM or SIGHUP during the save leaves no temporary file.
  int fd = platform::CreateRemovableFile(temp.data());
  if (fd < 0) {
    ReportCannotOpenForWriting(fileName, run);
    return;
  }
  if (exists) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Succeeds only for a privileged run; otherwise the new file is the caller's.
      int ignored = ::fchown(fd, old.st_uid, old.st_gid);
      (void)ignored;
    }
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, NewFileMode());
  }

  bool written = base::WriteAll(fd, FormatEntries(record));
  written = (::fsync(fd) == 0) && written;
  written = (::close(fd) == 0) && written;
  bool replaced = written && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!replaced) ::unlink(temp.c_str());
  platform::RemoveOnTermination(nullptr);
  if (!replaced) {
    debug::LogError(run, "Warning: Unable to write data to file '%s'\n", fileName.c_str());
    return;
  }
  // Make the rename itself durable; a failure here no longer risks the record.
  int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

bool GetProcessedList(Record& record, const std::string& fileName, const settings::RunSettings& s) {
  TRACE(25, "In GetProcessedList() function\n");
  record.LoadIncomplete = false;
  if (s.IgnoreProcessed == 1) return true;
  if (fileName.empty()) {
    debug::LogError(s, "Error: No name was specified for user data file\n");
    return false;
  }
  if (!base::PathExists(fileName)) {
    TRACE(10, "Warning: Specified user data file ('%s') doesn't exist\n", fileName.c_str());
    return true;
  }
  base::TextFile file;
  if (!base::OpenTextFile(fileName, file)) {
    debug::LogError(s, "Warning: Unable to open file '%s' to read data\n", fileName.c_str());
    record.LoadIncomplete = true;
    return true;
  }
  struct stat st;
  if (::fstat(file.Fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Written lines are 18 bytes long. The room made up front is capped, so a
    // huge file of something else cannot claim memory before it is read.
    std::size_t expected = static_cast<std::size_t>(st.st_size) / 18 + 1;
    ReserveProcessedEntries(record, expected < (1u << 20) ? expected : (1u << 20));
  }
  // The stores print trace lines from level 10 on; below that, lines in the
  // written form are taken straight from the buffer and indexed at the end.
  bool untraced = debug::DebugLevel < 10;
  std::string_view piece;
  for (;;) {
    if (untraced) {
      std::size_t used = StoreWrittenLines(record, base::PeekBuffered(file));
      base::Consume(file, used);
      if (used > 0) continue;
    }
    if (!base::ReadPiece(file, piece)) break;
    if (!piece.empty() && piece[0] == '\0') continue;
    std::string_view line = base::UpToNul(piece);
    std::uint32_t cid = 0;
    short count = 0;
    if (ParseEntry(line, cid, count)) {
      if (untraced) {
        StoreUntraced(record, cid, count);
      } else {
        AddToProcessedList(record, cid, count);
      }
    } else {
      debug::LogError(
          s, "Error in line '%s' for user '%s': Expected an Composite ID/CRC16, and Count\n",
          std::string(line).c_str(), s.UserId.c_str());
    }
  }
  if (file.ReadFailed) record.LoadIncomplete = true;
  base::CloseTextFile(file);
  IndexProcessedEntries(record);
  return true;
}

bool PutProcessedList(const Record& record, const std::string& fileName,
                      const settings::RunSettings& s) {
  TRACE(25, "In PutProcessedList() function\n");
  if (s.IgnoreProcessed == 1) {
    TRACE(10, "Ignore Processed is set, skipping save\n");
    return true;
  }
  if (!record.Changed) {
    TRACE(10, "Processed List hasn't changed, skipping save\n");
    return true;
  }
  if (fileName.empty()) {
    debug::LogError(s, "Error: No name was specified for user data file\n");
    return false;
  }
  TRACE(15, "Opening file '%s' to output processed list\n", fileName.c_str());
  if (record.LoadIncomplete) {
    ReportCannotOpenForWriting(fileName, s);
    return true;
  }
  SaveReplacing(record, fileName, s);
  return true;
}

}  // namespace proclist
