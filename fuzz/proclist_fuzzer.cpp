// Fuzz target for the user data file: the input is a user data file; it is
// loaded and saved into a scratch directory. Saving normalises the file (bad
// lines dropped, every line in the written format), so loading and saving the
// saved file must give it back byte for byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "proclist/processed_list.h"
#include "proclist/user_data_file.h"

namespace {

// Loads `from` and, when the list holds anything, saves it to `to`.
void LoadAndSave(const std::string& from, const std::string& to) {
  settings::RunSettings run = fuzz_support::FreshRun();
  proclist::Record record;
  proclist::GetProcessedList(record, from, run);
  if (proclist::ProcessedListExists(record)) proclist::PutProcessedList(record, to, run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz_support::ScratchDir();
  const std::string input = dir + "/input.nws";
  const std::string first = dir + "/first.nws";
  const std::string second = dir + "/second.nws";
  ::unlink(first.c_str());
  ::unlink(second.c_str());
  fuzz_support::WriteBytes(input, data, size);

  LoadAndSave(input, first);
  if (::access(first.c_str(), F_OK) != 0) return 0;  // nothing valid to keep
  LoadAndSave(first, second);
  if (fuzz_support::ReadBytes(first) != fuzz_support::ReadBytes(second)) __builtin_trap();
  return 0;
}
