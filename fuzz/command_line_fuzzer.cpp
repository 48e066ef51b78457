// Fuzz target for the command line: the input is split at NUL bytes into
// arguments, which go through the DEBUG argument scan, the option scan and the
// forming of the file names, as at start-up. Help and invalid options are only
// reported back by the scan, so the target never ends the process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "debug/trace.h"
#include "driver/command_line.h"
#include "fuzz_support.h"
#include "settings/run_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings::RunSettings s = fuzz_support::FreshRun();
  driver::StartupValues startup;
  std::vector<std::string> args = {"avistor"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  debug::InitDebugLevel(argc, argv.data());
  if (argv[argc] != nullptr) __builtin_trap();
  debug::DebugLevel = -1;  // the level is parsed; keep the scan itself quiet

  bool stopped = false;
  for (int i = 1; i < argc && !stopped; ++i) {
    driver::ArgumentResult r = driver::ScanArgument(argv[i], s, startup);
    stopped = r.Kind == driver::ArgumentKind::kHelp || r.Kind == driver::ArgumentKind::kInvalid ||
              r.Kind == driver::ArgumentKind::kUsageText ||
              r.Kind == driver::ArgumentKind::kVersionText;
  }
  if (!stopped) {
    if (s.UserId.empty()) s.UserId = "FUZZ";
    driver::FormFileNames(s, startup);
    if (s.UserDataFileName.empty() || s.ErrorLogFileName.empty()) __builtin_trap();
  }
  return 0;
}
