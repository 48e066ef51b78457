// The user data file: one "%10lu %6hd" line per entry. Loading reads each
// line as "%lu %hd"; saving replaces the file through a temporary file in the
// same directory, so that a failed save leaves the old record as it was. The
// directory is shared by every user, so the record is opened without following
// a link or waiting on a FIFO, and a record that another user owns is not
// trusted. Two runs of one user may overlap (two workstations): the save takes
// the record's lock, reads the record as it is now and applies this run's
// additions to it, and leaves a record whose bytes would not change alone.
#include "proclist/user_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/text.h"
#include "base/text_file.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "platform/process.h"
#include "platform/safe_file.h"
#include "proclist/processed_list.h"
#include "proclist/record_format.h"
#include "proclist/record_load.h"
#include "proclist/record_lock.h"
#include "proclist/record_merge.h"
#include "settings/run_settings.h"

namespace proclist {

namespace {

// A real record holds some 18 bytes per item ever shown; a file larger than
// this is not one, and reading it could stall the login.
constexpr off_t kMaxUserDataFileSize = 64LL * 1024 * 1024;

// A file full of invalid lines must not flood the shared log.
constexpr unsigned long kMaxInvalidLineReports = 20;

// How often the record is read again when a network file system reports a
// stale handle (another client has just renamed a new record over the name).
constexpr int kStaleRetries = 5;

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

// Eight digit characters (the first in the lowest byte, blanks read as 0) as
// their number: pairs, then fours, then all eight, by multiply and shift.
std::uint32_t EightDigits(std::uint64_t chars) {
  std::uint64_t v = (chars | 0x1010101010101010ull) - 0x3030303030303030ull;
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return static_cast<std::uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFull);
}

std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

#if defined(__SSE2__)
// The test of the columns by masks, one bit per column 0 to 15: blanks (and
// digits) of the composite ID's columns, the blank between the fields, then
// blanks, one minus sign and digits in the count's columns; column 16 is a
// digit.
bool ParseWritten(const char* line, std::uint32_t& cid, short& count) {
  unsigned char last = static_cast<unsigned char>(line[16]) - '0';
  if (last > 9) return false;
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
  unsigned minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
  // A digit is a byte d with d - '0' <= 9 unsigned: min(d - '0', 9) equals it.
  __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  unsigned digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
  unsigned idBlanks = blanks & 0x3FFu;
  // Columns 0 to 9: leading blanks (at most nine), then digits.
  if ((idBlanks & (idBlanks + 1)) != 0 || idBlanks >= 0x200u) return false;
  if ((digits & 0x3FFu) != (0x3FFu & ~idBlanks)) return false;
  if ((blanks & 0x400u) == 0) return false;
  // Columns 11 to 15: leading blanks, perhaps a minus sign, then digits.
  unsigned countBlanks = (blanks >> 11) & 0x1Fu;
  if ((countBlanks & (countBlanks + 1)) != 0) return false;
  unsigned sign = (minus >> 11) & 0x1Fu;
  if (sign != 0 && sign != countBlanks + 1) return false;
  if (((digits >> 11) & 0x1Fu) != (0x1Fu & ~countBlanks & ~sign)) return false;

  std::uint64_t idHigh = Load8(line) & 0xFFFFu;  // columns 0 and 1
  std::uint32_t id = EightDigits(Load8(line + 2));
  std::uint64_t top = (idHigh | 0x1010u) - 0x3030u;
  std::uint64_t idValue = ((top & 0xFF) * 10 + (top >> 8)) * 100000000ull + id;
  // Columns 9 to 16 with 9 and 10 read as 0 and the sign as a blank.
  std::uint64_t chars = (Load8(line + 9) & ~0xFFFFull) | 0x3030u;
  if (sign != 0) {
    int at = 2 + std::countr_zero(sign);  // byte of the sign in `chars`
    chars = (chars & ~(0xFFull << (8 * at))) | (0x30ull << (8 * at));
  }
  std::uint32_t n = EightDigits(chars);
  cid = static_cast<std::uint32_t>(idValue);  // wraps as "%lu" does
  count = static_cast<short>(static_cast<std::uint16_t>((sign != 0 ? 0u - n : n) & 0xFFFFu));
  return true;
}
#else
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
#endif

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

static_assert(kLineBytes == kWrittenLength + 1, "a written line is its columns and a line feed");

// Entries formatted, compared and written at a time: about 64 KB of lines.
constexpr std::size_t kBlockEntries = 65536 / kLineBytes;

// The entries a read of the record makes room for before it reads: what a
// file of `size` bytes holds in written lines, capped, so that a huge file of
// something else cannot claim memory before it is read.
std::size_t EntriesToReserve(off_t size) {
  std::size_t expected = static_cast<std::size_t>(size) / kLineBytes + 1;
  return expected < (std::size_t{1} << 20) ? expected : (std::size_t{1} << 20);
}

// Entries [from, from + n) formatted into `out`; returns the bytes.
std::size_t FormatBlock(const EntryVector& entries, std::size_t from, std::size_t n, char* out) {
  FormatLines(entries.data() + from, n, out);
  return n * kLineBytes;
}

// Writes every entry to `fd` block by block, so that no copy of the whole
// record is held.
bool WriteEntries(int fd, const EntryVector& entries) {
  char block[kBlockEntries * kLineBytes];
  for (std::size_t at = 0; at < entries.size(); at += kBlockEntries) {
    std::size_t n = std::min(kBlockEntries, entries.size() - at);
    if (!base::WriteAll(fd, block, FormatBlock(entries, at, n, block))) return false;
  }
  return true;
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

// The record as it is on disk at the save, read under the lock.
struct CurrentRecord {
  enum Kind { Read, Missing, Unusable } Status = Unusable;
  bool SameAsLoaded = false;  // when Read: exactly the entries this run loaded
  EntryVector Entries;        // when Read and not the same
  int Fd = -1;                // open when Read, for the comparison of its bytes
  off_t Size = 0;
};

// The entries as the load would store them (every valid line, a composite ID
// of 0 only as the first entry), each handed to `sink` as it is read, so that
// only the text buffer's block of the file is held. Nothing is reported or
// traced: the load has already told about this file's lines, and whatever
// else is wrong with them is gone after this save.
template <typename Sink>
void ParseCurrentEntries(base::TextFile& file, Sink&& sink) {
  std::size_t stored = 0;
  auto store = [&sink, &stored](std::uint32_t cid, short count) {
    if (cid != kOptOutCid || stored == 0) {
      ++stored;
      sink(cid, count);
    }
  };
  std::uint32_t cid = 0;
  short count = 0;
  std::string_view piece;
  for (;;) {
    // Lines in the written form straight from the buffer, as the load takes them.
    std::string_view ahead = base::PeekBuffered(file);
    std::size_t used = 0;
    for (;;) {
      std::size_t end = LineEndAt(ahead, used + kWrittenLength);
      if (end == 0 || !ParseWritten(ahead.data() + used, cid, count)) break;
      store(cid, count);
      used += kWrittenLength + end;
    }
    base::Consume(file, used);
    if (used > 0) continue;
    if (!base::ReadPiece(file, piece)) break;
    if (!piece.empty() && piece[0] == '\0') continue;
    if (ParseEntry(base::UpToNul(piece), cid, count)) store(cid, count);
  }
}

// Takes the current record's entries while they agree with the ones this run
// loaded; only from the first difference on are they kept, together with the
// loaded ones before it. A record that nobody saved meanwhile is so read
// without a copy.
class CurrentCollector {
 public:
  CurrentCollector(const Record& record, EntryVector& entries, std::size_t expected)
      : record_(record), entries_(entries), expected_(expected) {}

  void operator()(std::uint32_t cid, short count) {
    if (!diverged_) {
      if (matched_ < record_.LoadedCounts.size() && record_.Entries[matched_].Cid == cid &&
          record_.LoadedCounts[matched_] == count) {
        ++matched_;
        return;
      }
      KeepMatched();
    }
    entries_.push_back({cid, count});
  }

  // True when the record held exactly the loaded entries; otherwise the
  // entries are all in the vector.
  bool Finish() {
    if (!diverged_ && matched_ == record_.LoadedCounts.size()) return true;
    if (!diverged_) KeepMatched();
    return false;
  }

 private:
  void KeepMatched() {
    diverged_ = true;
    entries_.reserve(std::max(expected_, matched_ + 1));
    for (std::size_t i = 0; i < matched_; ++i) {
      entries_.push_back({record_.Entries[i].Cid, record_.LoadedCounts[i]});
    }
  }

  const Record& record_;
  EntryVector& entries_;
  std::size_t expected_;
  std::size_t matched_ = 0;
  bool diverged_ = false;
};

// A fresh open after the lock is granted: a descriptor or cached attributes
// from before it could show the record as it was before another client's save.
CurrentRecord ReadCurrentRecord(const Record& record, const std::string& fileName) {
  CurrentRecord current;
  for (int attempt = 0; attempt <= kStaleRetries; ++attempt) {
    platform::SharedFile file = platform::OpenShared(fileName, O_RDONLY);
    if (file.Status == platform::OpenStatus::Missing) {
      current.Status = CurrentRecord::Missing;
      return current;
    }
    if (file.Status == platform::OpenStatus::Failed && file.Error == ESTALE) continue;
    if (file.Status != platform::OpenStatus::Opened) return current;
    if (!platform::OwnedByUserOrRoot(file.Facts, ::geteuid()) ||
        !platform::WithinSize(file.Facts, kMaxUserDataFileSize)) {
      ::close(file.Fd);
      return current;
    }
    base::TextFile text;
    base::AdoptTextFile(file.Fd, text);
    current.Entries.clear();
    CurrentCollector collect(record, current.Entries, EntriesToReserve(file.Facts.Size));
    ParseCurrentEntries(text, collect);
    current.SameAsLoaded = collect.Finish();
    if (text.ReadFailed) {
      bool stale = text.ReadError == ESTALE;
      base::CloseTextFile(text);
      if (stale) continue;
      return current;
    }
    current.Status = CurrentRecord::Read;
    current.Fd = text.Fd;  // kept open; the text buffer goes with `text`
    current.Size = file.Facts.Size;
    return current;
  }
  return current;
}

// Reads up to `size` bytes at `offset`, retrying short reads; the bytes read,
// or -1 on an error.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// True when the file open on `fd` holds exactly the formatted entries: each
// block of them is compared with the file's bytes at its place.
bool HoldsEntries(int fd, off_t size, const EntryVector& entries) {
  if (size != static_cast<off_t>(entries.size() * kLineBytes)) return false;
  char formatted[kBlockEntries * kLineBytes];
  char onDisk[kBlockEntries * kLineBytes];
  off_t offset = 0;
  for (std::size_t at = 0; at < entries.size(); at += kBlockEntries) {
    std::size_t n = std::min(kBlockEntries, entries.size() - at);
    std::size_t length = FormatBlock(entries, at, n, formatted);
    if (ReadAt(fd, onDisk, length, offset) != static_cast<ssize_t>(length) ||
        std::memcmp(formatted, onDisk, length) != 0) {
      return false;
    }
    offset += static_cast<off_t>(length);
  }
  // Nothing after the last line.
  char extra;
  return ReadAt(fd, &extra, 1, offset) == 0;
}

// True when this run raised no count and added no entry.
bool UnchangedSinceLoad(const Record& record) {
  if (record.Entries.size() != record.LoadedCounts.size()) return false;
  for (std::size_t i = 0; i < record.LoadedCounts.size(); ++i) {
    if (record.Entries[i].ShownCount != record.LoadedCounts[i]) return false;
  }
  return true;
}

// For a run that changed nothing: true when the record, opened afresh, holds
// exactly the lines the save would write. Those lines read back as the
// loaded entries, so nobody saved anything else meanwhile and the merge
// would give these same lines: the save has nothing to do, and the record
// need not be parsed again. Any other answer leaves it to the full save.
bool HoldsUnchangedRecord(const Record& record, const std::string& fileName) {
  platform::SharedFile file = platform::OpenShared(fileName, O_RDONLY);
  if (file.Status != platform::OpenStatus::Opened) return false;
  bool same = platform::OwnedByUserOrRoot(file.Facts, ::geteuid()) &&
              platform::WithinSize(file.Facts, kMaxUserDataFileSize) &&
              HoldsEntries(file.Fd, file.Facts.Size, record.Entries);
  ::close(file.Fd);
  return same;
}

EntryVector LoadedEntries(const Record& record) {
  EntryVector loaded;
  loaded.reserve(record.LoadedCounts.size());
  for (std::size_t i = 0; i < record.LoadedCounts.size(); ++i) {
    loaded.push_back({record.Entries[i].Cid, record.LoadedCounts[i]});
  }
  return loaded;
}

// Writes the entries to the new temporary file `fd` (named `temp`), gives it the
// old record's owner and mode, makes it durable and renames it over `target`.
// The temporary file is gone afterwards whatever happened.
bool ReplaceWith(int fd, const std::string& temp, const std::string& target,
                 const EntryVector& entries) {
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Succeeds only for a privileged run; otherwise the new file is the caller's.
      int ignored = ::fchown(fd, old.st_uid, old.st_gid);
      (void)ignored;
    }
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, NewFileMode());
  }
  bool written = WriteEntries(fd, entries);
  written = (::fsync(fd) == 0) && written;
  written = (::close(fd) == 0) && written;
  bool replaced = written && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!replaced) ::unlink(temp.c_str());
  platform::RemoveOnTermination(nullptr);
  if (!replaced) return false;
  // Make the rename itself durable; a failure here no longer risks the record.
  int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Today's way, for a save without the lock: a temporary file with a name of
// its own, so that saves that do not exclude each other cannot meet there.
bool SaveWithUniqueTemp(const std::string& target, const EntryVector& entries) {
  std::string temp = target + ".XXXXXX";
  int fd = platform::CreateRemovableFile(temp.data());
  if (fd < 0) return false;
  return ReplaceWith(fd, temp, target, entries);
}

// The temporary file of a save under the lock: one fixed name per user, so a
// killed run leaves at most one stale file, which the next save removes.
std::string LockedTempName(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, start) + "." + target.substr(start) + ".tmp";
}

bool SaveWithFixedTemp(const std::string& target, const EntryVector& entries) {
  // Static: the termination handlers may read the name at any moment until
  // it is cleared.
  static std::string temp;
  temp = LockedTempName(target);
  // Named for removal first: a run ended between here and the create removes
  // only a stale file of this user's, which this save would remove anyway.
  platform::RemoveOnTermination(temp.c_str());
  ::unlink(temp.c_str());
  platform::SharedFile file = platform::OpenShared(temp, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file.Status != platform::OpenStatus::Opened) {
    platform::RemoveOnTermination(nullptr);
    // Something that this user may not remove holds the name (another
    // user's file in the sticky directory): the unique name still works.
    return SaveWithUniqueTemp(target, entries);
  }
  return ReplaceWith(file.Fd, temp, target, entries);
}

void ReportCannotWrite(const std::string& fileName, const settings::RunSettings& run) {
  debug::LogError(run, "Warning: Unable to write data to file '%s'\n", fileName.c_str());
}

// The save under the record's lock: the record as it is now, this run's
// additions applied to it, and no write at all when that gives the bytes the
// file already holds.
void SaveLocked(const Record& record, const std::string& fileName,
                const settings::RunSettings& run) {
  if (UnchangedSinceLoad(record) && HoldsUnchangedRecord(record, fileName)) {
    TRACE(10, "Processed List hasn't changed, skipping save\n");
    return;
  }
  CurrentRecord current = ReadCurrentRecord(record, fileName);
  if (current.Status == CurrentRecord::Unusable) {
    // What is there now cannot be merged with; replacing it would lose it.
    ReportCannotOpenForWriting(fileName, run);
    return;
  }
  EntryVector merged;
  const EntryVector* toSave = &record.Entries;
  bool nobodySaved =
      current.Status == CurrentRecord::Missing ? record.LoadedCounts.empty() : current.SameAsLoaded;
  if (!nobodySaved) {
    // Another run saved meanwhile (or removed the record): its entries with
    // this run's additions. Otherwise this run's list is the merge.
    merged = MergeRecord(LoadedEntries(record), record.Entries, current.Entries);
    EntryVector().swap(current.Entries);
    toSave = &merged;
  }
  if (current.Status == CurrentRecord::Read) {
    bool same = HoldsEntries(current.Fd, current.Size, *toSave);
    ::close(current.Fd);
    if (same) {
      TRACE(10, "Processed List hasn't changed, skipping save\n");
      return;
    }
  }
  if (!SaveWithFixedTemp(fileName, *toSave)) ReportCannotWrite(fileName, run);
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
  // make that user's run overwrite whatever file the link points to. And so is
  // a record in a directory where no new file can be made. These checks come
  // before the lock and before a save is found unnecessary.
  if ((exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) ||
      ::access(DirectoryOf(target).c_str(), W_OK) != 0) {
    ReportCannotOpenForWriting(fileName, run);
    return;
  }

  RecordLock lock;
  LockOutcome outcome = LockRecord(fileName, lock);
  if (outcome == LockOutcome::Got) {
    SaveLocked(record, fileName, run);
    UnlockRecord(lock);
    return;
  }
  // No lock to be had (held for the whole wait, or none can be made here):
  // the record is saved as it is in this run, which is what a run did before
  // there was a lock, and the log says so.
  if (!SaveWithUniqueTemp(target, record.Entries)) {
    ReportCannotWrite(fileName, run);
    return;
  }
  debug::LogError(run, "Warning: User data file '%s' was saved without its lock\n",
                  fileName.c_str());
}

// The load's reading of `file` from where it stands to its end: every line
// stored (untraced ones in the written form straight from the buffer), the
// invalid ones reported, the index built, and the counts of the entries from
// `countedFrom` on kept as loaded. The descriptor is closed.
void LoadLines(Record& record, base::TextFile& file, const std::string& fileName,
               const settings::RunSettings& s, bool untraced, std::size_t countedFrom) {
  unsigned long invalidLines = 0;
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
    } else if (++invalidLines <= kMaxInvalidLineReports) {
      debug::LogError(
          s, "Error in line '%s' for user '%s': Expected an Composite ID/CRC16, and Count\n",
          std::string(line).c_str(), s.UserId.c_str());
    }
  }
  if (invalidLines > kMaxInvalidLineReports) {
    debug::LogError(s, "Warning: %lu further invalid lines in file '%s' not reported\n",
                    invalidLines - kMaxInvalidLineReports, fileName.c_str());
  }
  if (file.ReadFailed) record.LoadIncomplete = true;
  base::CloseTextFile(file);
  IndexProcessedEntries(record);
  record.LoadedCounts.reserve(record.LoadedCounts.size() + (record.Entries.size() - countedFrom));
  for (std::size_t i = countedFrom; i < record.Entries.size(); ++i) {
    record.LoadedCounts.push_back(record.Entries[i].ShownCount);
  }
}

// The head's entries: an eighth of the record, within these bounds. The
// reading goes through them while the thread takes the whole record's room,
// which for a larger record takes longer; a head much larger would cost
// memory that a smaller record notices.
constexpr std::size_t kFewestHeadEntries = 1024;
constexpr std::size_t kMostHeadEntries = 16384;

// The thread's reading buffer and its stack, which holds no more than a few
// frames of parsing and indexing.
constexpr std::size_t kBesideBufferBytes = 16 * 1024;
constexpr std::size_t kBesideStackBytes = 64 * 1024;

// Lines published at a time: few at first, so that the reading's first items
// find their entries soon, then more, so that publishing costs nothing.
constexpr std::size_t kFirstBatchLines = 64;
constexpr std::size_t kLargestBatchLines = 4096;

// The second thread's reading of the file, a block at a time.
struct BesideReader {
  std::unique_ptr<char[]> Buffer = std::make_unique_for_overwrite<char[]>(kBesideBufferBytes);
  off_t BufferAt = 0;  // the file offset of Buffer[0]
  std::size_t Begin = 0, End = 0;
  bool AtEnd = false;    // the file's end is read
  bool Stopped = false;  // a line that the thread does not take, or a read error
  std::size_t Batch = kFirstBatchLines;
};

// Takes written-form lines into `record`, stored as the load at once stores
// them, and indexes and publishes them batch by batch: true when `room`
// entries are there and more lines may follow, false when the reading has
// stopped or ended.
bool TakeWrittenLines(PendingLoad& load, BesideReader& in, Record& record, std::size_t room) {
  // A line in the written form with a CR LF is its columns and two bytes.
  constexpr std::size_t kLongestLine = kWrittenLength + 2;
  char* buf = in.Buffer.get();
  bool full = false;
  while (!in.Stopped && !full) {
    if (load.StopRequested.load(std::memory_order_relaxed)) {
      in.Stopped = true;
      break;
    }
    if (in.End - in.Begin < kLongestLine && !in.AtEnd) {
      std::memmove(buf, buf + in.Begin, in.End - in.Begin);
      in.BufferAt += static_cast<off_t>(in.Begin);
      in.End -= in.Begin;
      in.Begin = 0;
      ssize_t n = ::pread(load.Fd, buf + in.End, kBesideBufferBytes - in.End,
                          in.BufferAt + static_cast<off_t>(in.End));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        load.ReadFailed = true;
        in.Stopped = true;
        break;
      }
      if (n == 0) in.AtEnd = true;
      in.End += static_cast<std::size_t>(n);
      continue;
    }
    std::string_view ahead(buf + in.Begin, in.End - in.Begin);
    std::size_t used = 0;
    for (std::size_t lines = 0; lines < in.Batch; ++lines) {
      if (ahead.size() - used < kLongestLine && !in.AtEnd) break;  // read on first
      if (record.Entries.size() >= room) {
        full = true;
        break;
      }
      std::size_t lineEnd = LineEndAt(ahead, used + kWrittenLength);
      std::uint32_t cid = 0;
      short count = 0;
      if (lineEnd == 0 || !ParseWritten(ahead.data() + used, cid, count)) {
        in.Stopped = true;
        break;
      }
      std::size_t before = record.Entries.size();
      StoreUntraced(record, cid, count);
      if (record.Entries.size() != before) record.LoadedCounts.push_back(count);
      used += kWrittenLength + lineEnd;
    }
    in.Begin += used;
    IndexProcessedEntries(record);
    load.Ready.store(record.Entries.size(), std::memory_order_release);
    in.Batch = std::min(in.Batch * 2, kLargestBatchLines);
  }
  return full;
}

// The second thread's work: the written-form lines from the front of the
// file into its own record, stored and indexed as the load at once stores
// and indexes them, and published batch by batch. The first HeadRoom entries
// go to a small record of their own whose room the heap gives at once, so
// that the reading's first items need not wait for the pages of the whole
// record's room and table, which are taken while the reading goes through
// the head; they are then stored again at the front of the whole record, and
// the main thread goes on finding them in the head. The thread stops at the
// first line that it cannot take that way, at the end of the file, at a read
// error, when the room reserved for the entries is full or when the main
// thread asks; the rest is the main thread's. It reports nothing and traces
// nothing.
void LoadBeside(void* context) {
  PendingLoad& load = *static_cast<PendingLoad*>(context);
  int state = PendingLoad::kNotBegun;
  if (!load.State.compare_exchange_strong(state, PendingLoad::kWorking,
                                          std::memory_order_acq_rel)) {
    return;  // taken back: the main thread loads the record itself
  }
  Record& head = load.Head;
  ReserveProcessedEntries(head, load.HeadRoom);
  head.LoadedCounts.reserve(load.HeadRoom);
  load.HeadEntries = head.Entries.data();
  load.HeadHolder = head.FirstHolder.data();
  BesideReader in;
  if (!TakeWrittenLines(load, in, head, load.HeadRoom)) {
    // All there is for the thread fits the head, or the main thread wants
    // the record now: the head is the record that it takes over.
    load.Consumed = in.BufferAt + static_cast<off_t>(in.Begin);
    load.ReachedEnd = in.AtEnd && in.Begin == in.End && !load.ReadFailed;
    load.Stopped.store(true, std::memory_order_release);
    return;
  }

  // The head's table is not needed any more (the main thread reads only its
  // entries and flags): its memory goes before the whole record's is taken.
  decltype(head.FirstIndex.Slots)().swap(head.FirstIndex.Slots);
  Record& record = load.Loading;
  std::size_t expected = EntriesToReserve(load.Size);
  ReserveProcessedEntries(record, expected);
  ReserveProcessedIndex(record, expected);
  record.LoadedCounts.reserve(expected);
  // The head's composite IDs (which the main thread never changes) with
  // their counts as loaded (which it may raise in the head).
  for (std::size_t i = 0; i < head.Entries.size(); ++i) {
    StoreUntraced(record, head.Entries[i].Cid, head.LoadedCounts[i]);
    record.LoadedCounts.push_back(head.LoadedCounts[i]);
  }
  std::vector<short>().swap(head.LoadedCounts);
  IndexProcessedEntries(record);
  load.Entries = record.Entries.data();
  load.FirstHolder = record.FirstHolder.data();
  // Beyond this the arrays would move under the main thread's reads.
  const std::size_t room = std::min(record.Entries.capacity(), record.FirstHolder.capacity());
  load.WholeRecord = true;
  TakeWrittenLines(load, in, record, room);
  load.Consumed = in.BufferAt + static_cast<off_t>(in.Begin);
  load.ReachedEnd = in.AtEnd && in.Begin == in.End && !load.ReadFailed;
  load.Stopped.store(true, std::memory_order_release);
}

// The error log's action before its next record: the load's own records
// come first.
void FinishBeforeRecord(void* record) {
  FinishLoading(*static_cast<Record*>(record));
}

// Starts the load of the opened record on the second thread when it is large
// enough, untraced and the record is still empty; false when the load is to
// be made at once (the descriptor is then still the caller's).
bool StartBeside(Record& record, const platform::SharedFile& opened, const std::string& fileName,
                 const settings::RunSettings& s) {
  if (opened.Facts.Size < kLoadBesideMinimumBytes || debug::DebugLevel >= 10 || record.Pending ||
      record.HasStorage || !record.Entries.empty() || record.Capacity != 0 ||
      !record.LoadedCounts.empty() || !record.FirstIndex.Slots.empty()) {
    return false;
  }
  auto load = std::make_unique<PendingLoad>();
  load->Fd = opened.Fd;
  load->Size = opened.Facts.Size;
  load->HeadRoom = std::clamp(static_cast<std::size_t>(opened.Facts.Size) / kLineBytes / 8,
                              kFewestHeadEntries, kMostHeadEntries);
  load->Run = &s;
  load->FileName = fileName;
  if (!debug::SetBeforeNextRecord(&FinishBeforeRecord, &record)) return false;
  if (!platform::StartBackground(load->Thread, &LoadBeside, load.get(), kBesideStackBytes)) {
    debug::ClearBeforeNextRecord(&FinishBeforeRecord, &record);
    return false;
  }
  record.Pending = std::move(load);
  return true;
}

}  // namespace

void FinishPendingLoad(Record& record) {
  // Taken off the record first: everything below sees a record without a
  // pending load.
  std::unique_ptr<PendingLoad> load = std::move(record.Pending);
  debug::ClearBeforeNextRecord(&FinishBeforeRecord, &record);
  std::size_t expected = EntriesToReserve(load->Size);
  int state = PendingLoad::kNotBegun;
  if (load->State.compare_exchange_strong(state, PendingLoad::kTakenBack,
                                          std::memory_order_acq_rel)) {
    // The thread has not begun (and now never will): the load at once, from
    // the start of the file that nobody has read.
    base::TextFile file;
    base::AdoptTextFile(load->Fd, file);
    ReserveProcessedEntries(record, expected);
    LoadLines(record, file, load->FileName, *load->Run, true, 0);
    record.TakenBack = std::move(load);
    return;
  }
  // The thread stops at its next batch; the rest is read faster here than
  // it would be waited for.
  load->StopRequested.store(true, std::memory_order_relaxed);
  platform::JoinBackground(load->Thread);
  Record& loaded = load->WholeRecord ? load->Loading : load->Head;
  record.HasStorage = loaded.HasStorage;
  record.Entries = std::move(loaded.Entries);
  record.Capacity = loaded.Capacity;
  record.Changed = record.Changed || loaded.Changed;
  record.FirstIndex = std::move(loaded.FirstIndex);
  record.FirstHolder = std::move(loaded.FirstHolder);
  record.LoadedCounts = std::move(loaded.LoadedCounts);
  if (load->WholeRecord) {
    // The counts that the in-order hits raised in the head.
    const EntryVector& head = load->Head.Entries;
    for (std::size_t i = 0; i < head.size(); ++i) record.Entries[i].ShownCount = head[i].ShownCount;
  }
  // A read that failed on the thread may not fail again below; the record
  // is then not known whole, as it is when the load's own read fails.
  if (load->ReadFailed) record.LoadIncomplete = true;
  if (load->ReachedEnd) {
    ::close(load->Fd);
    return;
  }
  // The rest of the file, from the first byte that the thread did not take,
  // as the load at once reads it.
  base::TextFile file;
  if (::lseek(load->Fd, load->Consumed, SEEK_SET) != load->Consumed) {
    ::close(load->Fd);
    record.LoadIncomplete = true;
    return;
  }
  base::AdoptTextFile(load->Fd, file);
  // The room that the load at once makes, for the head taken over.
  ReserveProcessedEntries(record, expected);
  LoadLines(record, file, load->FileName, *load->Run, true, record.LoadedCounts.size());
}

bool GetProcessedList(Record& record, const std::string& fileName, const settings::RunSettings& s,
                      LoadAhead ahead) {
  FinishLoading(record);
  TRACE(25, "In GetProcessedList() function\n");
  record.LoadIncomplete = false;
  record.NotOwnFile = false;
  if (s.IgnoreProcessed == 1) return true;
  if (fileName.empty()) {
    debug::LogError(s, "Error: No name was specified for user data file\n");
    return false;
  }
  platform::SharedFile opened;
  for (int attempt = 0; attempt <= kStaleRetries; ++attempt) {
    opened = platform::OpenShared(fileName, O_RDONLY);
    if (opened.Status != platform::OpenStatus::Failed || opened.Error != ESTALE) break;
  }
  if (opened.Status == platform::OpenStatus::Missing) {
    TRACE(10, "Warning: Specified user data file ('%s') doesn't exist\n", fileName.c_str());
    return true;
  }
  if (opened.Status != platform::OpenStatus::Opened) {
    // A link, a FIFO or a device planted under the user's name is neither read
    // nor saved over.
    debug::LogError(s, "Warning: Unable to open file '%s' to read data\n", fileName.c_str());
    record.LoadIncomplete = true;
    return true;
  }
  uid_t owner = s.RecordOwner >= 0 ? static_cast<uid_t>(s.RecordOwner) : ::geteuid();
  if (!platform::OwnedByUserOrRoot(opened.Facts, owner)) {
    // In a directory that every user may write, another user could plant a
    // record that hides this user's news: the news is shown as to a user
    // without a record, and the planted file is left alone.
    ::close(opened.Fd);
    debug::LogError(s, "Warning: User data file '%s' is owned by another user\n", fileName.c_str());
    record.NotOwnFile = true;
    return true;
  }
  if (!platform::WithinSize(opened.Facts, kMaxUserDataFileSize)) {
    ::close(opened.Fd);
    debug::LogError(s, "Warning: Unable to open file '%s' to read data\n", fileName.c_str());
    record.LoadIncomplete = true;
    return true;
  }
  if (ahead == LoadAhead::BesideReading && StartBeside(record, opened, fileName, s)) return true;
  base::TextFile file;
  base::AdoptTextFile(opened.Fd, file);
  ReserveProcessedEntries(record, EntriesToReserve(opened.Facts.Size));
  // The stores print trace lines from level 10 on; below that, lines in the
  // written form are taken straight from the buffer and indexed at the end.
  LoadLines(record, file, fileName, s, debug::DebugLevel < 10, 0);
  return true;
}

bool PutProcessedList(const Record& record, const std::string& fileName,
                      const settings::RunSettings& s) {
  FinishLoading(record);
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
  // Another user's file was not loaded, and is not replaced either; the load
  // has said so in the log.
  if (record.NotOwnFile) return true;
  if (record.LoadIncomplete) {
    ReportCannotOpenForWriting(fileName, s);
    return true;
  }
  // A break (and the fifth break's ending) waits until the save is over, so
  // that it cannot leave a temporary file or a held lock behind.
  platform::HoldBreakSignals();
  SaveReplacing(record, fileName, s);
  platform::ReleaseBreakSignals();
  return true;
}

void JoinPendingLoad(PendingLoad& load) {
  platform::JoinBackground(load.Thread);
}

}  // namespace proclist
