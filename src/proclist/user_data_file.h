// The user data file: the record's entries on disk, loaded at the start of a
// run and written back at its end.
#pragma once

#include <string>

#include "proclist/processed_list.h"
#include "settings/run_settings.h"

namespace proclist {

// Loads the user data file into `record` (unless IgnoreProcessed is set).
// Problems with the file are reported and never stop the run; false only
// when no file name was given, which the caller treats as fatal.
bool GetProcessedList(Record& record, const std::string& fileName,
                      const settings::RunSettings& run);

// Writes the record back to the user data file (unless IgnoreProcessed is set
// or nothing changed). False only when no file name was given.
bool PutProcessedList(const Record& record, const std::string& fileName,
                      const settings::RunSettings& run);

}  // namespace proclist
