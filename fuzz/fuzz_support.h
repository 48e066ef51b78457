// Shared pieces of the fuzz targets: a private scratch directory, file helpers,
// and the reset of the process-wide state between two inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// A directory of this process's own, made on first use and kept until exit.
const std::string& ScratchDir();

void WriteBytes(const std::string& path, const uint8_t* data, size_t size);
std::string ReadBytes(const std::string& path);

// Settings back to their defaults, every list released, tracing off, and error
// reports sent to /dev/null (a report on the screen would wait for a key).
void ResetRun();

}  // namespace fuzz_support
