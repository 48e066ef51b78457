// Shared pieces of the fuzz targets: a private scratch directory, file helpers,
// and fresh settings for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/run_settings.h"

namespace fuzz_support {

// A directory of this process's own, made on first use and kept until exit.
const std::string& ScratchDir();

void WriteBytes(const std::string& path, const uint8_t* data, size_t size);
std::string ReadBytes(const std::string& path);

// Default settings with error reports sent to /dev/null (a report on the
// screen would wait for a key); also turns tracing off.
settings::RunSettings FreshRun();

}  // namespace fuzz_support
