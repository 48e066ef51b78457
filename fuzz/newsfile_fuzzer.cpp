// Fuzz target for the news data file reader and the item builder: the input is
// a news data file, read in full and turned into items, with the due check and
// the item list behind them. An input that starts with 'T' is read with every
// trace line on (run with -close_fd_mask=2 to keep standard error quiet), so
// that news text passes through the trace formatting too.
#include <cstddef>
#include <cstdint>

#include "debug/trace.h"
#include "driver/news_run.h"
#include "fuzz_support.h"
#include "settings/run_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings::RunSettings run = fuzz_support::FreshRun();
  if (size > 0 && data[0] == 'T') debug::DebugLevel = 50;
  // Acknowledgements on or off changes what #ACK lines do.
  if (size > 1 && data[1] == 'B') run.AcknowledgeRequired = 0;
  const std::string path = fuzz_support::ScratchDir() + "/news.txt";
  fuzz_support::WriteBytes(path, data, size);
  // A fixed date, so that an input decides the same on every day.
  driver::NewsRun news(run, base::CalendarDate{2027, 3, 5});
  driver::ReadNewsFile(news, path);
  // Every item that was kept must hold text, as the list promises.
  for (const newsfile::NewsItem& item : news.Items.Items) {
    if (item.Lines.empty()) __builtin_trap();
  }
  debug::DebugLevel = -1;
  return 0;
}
