// Scratch files and state reset for the fuzz targets.
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "debug/trace.h"
#include "settings/run_settings.h"

namespace fuzz_support {

// Gives the fuzz targets a scratch directory made once per process, whole-file reads and writes,
// and settings reset for each input; a scratch file that cannot be set up aborts the process.
const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/avistor-fuzz-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) std::abort();
    return path;
  }();
  return dir;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  // Empty input skips the write and leaves an empty file.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

settings::RunSettings FreshRun() {
  // Tracing is a global, so it is reset here along with the returned settings.
  debug::DebugLevel = -1;
  settings::RunSettings run;
  run.ProgramName = "AVISTOR";
  run.MachineMode = 1;
  run.UserId = "FUZZ";
  run.ErrorLogFileName = "/dev/null";
  return run;
}

}  // namespace fuzz_support
