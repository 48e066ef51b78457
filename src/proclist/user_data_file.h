// The user data file: the record's entries on disk, loaded at the start of a
// run and written back at its end.
#pragma once

#include <string>

#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace proclist {

// A record this large is loaded beside the reading when that is asked for;
// a smaller one is loaded at once, sooner than a thread would start and take
// its room. Measured on whole runs: a thread is about even at 250 KB (some
// 14,000 entries) and saves about 0.4 ms at 360 KB and 1 ms at 900 KB, while
// a small record's run would take some 0.3 ms longer with it. From 384 KB
// (some 21,000 entries) on, the thread's own memory (its head, buffer and
// stack: 120 KB more at the peak for 900 KB) stays under 28 bytes an entry
// at the peak.
inline constexpr long long kLoadBesideMinimumBytes = 384 * 1024;

// How a large record is loaded.
enum class LoadAhead {
  AtOnce,  // whole before GetProcessedList returns
  // A record of kLoadBesideMinimumBytes or more, untraced, on a second
  // thread while the caller reads the news files; the record finishes the
  // load on first need (see Record). `run` must then stay in place until the
  // load is finished.
  BesideReading,
};

// Loads the user data file into `record` (unless IgnoreProcessed is set).
// Problems with the file are reported and never stop the run; false only
// when no file name was given, which the caller treats as fatal. The load's
// reports come before any later record of the error log either way.
bool GetProcessedList(Record& record, const std::string& fileName, const settings::RunSettings& run,
                      LoadAhead ahead = LoadAhead::AtOnce);

// Writes the record back to the user data file (unless IgnoreProcessed is set
// or nothing changed). False only when no file name was given.
bool PutProcessedList(const Record& record, const std::string& fileName,
                      const settings::RunSettings& run);

}  // namespace proclist
