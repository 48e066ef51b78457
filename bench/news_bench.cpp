// Benchmark of a run in which nothing is due: news data files of 25,000 to
// 100,000 items (about 100 bytes each) against a user record that holds every
// item. Measured in process (load, read, save) and as the built program, next
// to `wc -l` over the same file; plus the CRC16 over 10 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "debug/trace.h"
#include "driver/news_run.h"
#include "identity/composite_id.h"
#include "newsfile/crc16.h"
#include "platform/clock.h"
#include "proclist/processed_list.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"

// Times a run in which no item is due, whole and by phase, in process and as a spawned program
// beside `wc -l`. main makes and enters a scratch directory before the benchmarks run; each
// file-based benchmark then asks Data for its size, which generates the files on the first request
// and hands back the same set afterwards. They share the settings and the files on disk, and
// saving rewrites the user file that later loads read. The two benchmarks that read news in
// process report an error if an item turns out due.
extern char** environ;

namespace {

std::string WorkDir;
// Shared by the in-process benchmarks, each of which puts in its own data set's user ID before
// loading the record.
settings::RunSettings Settings;

struct DataSet {
  std::string NewsFile;  // relative to WorkDir
  std::string UserId;
  std::string UserFile;
  size_t Bytes = 0;
};

// Writes a news data file of `items` items and the user data file that
// records each of them as shown once, so that no item is due.
DataSet Generate(int items) {
  DataSet d;
  d.NewsFile = "news" + std::to_string(items) + ".txt";
  d.UserId = "U" + std::to_string(items);
  d.UserFile = WorkDir + "/" + d.UserId + ".nws";
  std::string news, user;
  // With a five-digit ID an item takes 10 + 37 + 44 + 5 = 96 bytes, so 104 leaves room for the
  // dots that may be added below.
  news.reserve(static_cast<size_t>(items) * 104);
  std::unordered_set<std::uint32_t> seen;
  char line[128];
  for (int k = 0; k < items; ++k) {
    // Keeps the ID within a non-negative short: item 32767 gets ID 32767 and item 32768 starts
    // again at 0. Only the sets above 32,768 items repeat IDs, and there the CRC must tell the
    // items apart.
    short id = static_cast<short>(k % 32768);
    std::snprintf(line, sizeof line, "Item %06d: the file server is down", k);
    std::string first = line, second = "on Saturday from 08:00 to 12:00 for repairs";
    std::uint32_t cid;
    for (;;) {  // keep every composite ID distinct, so that the record holds `items` entries
      std::uint16_t crc = newsfile::kCrc16Initial;
      // One CRC value runs through both text lines, without their line breaks.
      newsfile::Crc16Update(first.data(), static_cast<std::uint32_t>(first.size()), crc);
      newsfile::Crc16Update(second.data(), static_cast<std::uint32_t>(second.size()), crc);
      cid = identity::CompositeId(id, crc);
      if (cid != 0 && seen.insert(cid).second) break;
      // A composite ID that is 0 or already taken is changed by lengthening the text, which gives
      // another CRC on the next try. The news text below is built after this loop, so it holds the
      // dots that the recorded CRC covers.
      second += '.';
    }
    news += "#ID " + std::to_string(id) + "\n" + first + "\n" + second + "\n#END\n";
    // Each record line is 18 bytes: the ID right-aligned in 10 columns, a space, the count in 6,
    // and a line break.
    std::snprintf(line, sizeof line, "%10lu %6hd\n", static_cast<unsigned long>(cid), short{1});
    user += line;
  }
  std::ofstream(WorkDir + "/" + d.NewsFile, std::ios::binary) << news;
  std::ofstream(d.UserFile, std::ios::binary) << user;
  d.Bytes = news.size();
  return d;
}

// Generates a size once and keeps it for the other benchmarks of that size. The returned reference
// stays valid as more sizes are added, because a map does not move its elements.
const DataSet& Data(int items) {
  static std::map<int, DataSet> sets;
  auto it = sets.find(items);
  if (it == sets.end()) it = sets.emplace(items, Generate(items)).first;
  return it->second;
}

// The run sequence without the presentation; returns the number of due items.
size_t RunInProcess(const DataSet& d) {
  Settings.UserId = d.UserId;
  driver::NewsRun news(Settings, platform::Today());
  // The record has to be loaded before the news is read, since it is what makes the items count as
  // already shown.
  proclist::GetProcessedList(news.Record, d.UserFile, Settings);
  driver::ReadNewsFile(news, WorkDir + "/" + d.NewsFile);
  size_t due = news.Items.Items.size();
  if (proclist::ProcessedListExists(news.Record)) {
    proclist::PutProcessedList(news.Record, d.UserFile, Settings);
  }
  return due;
}

// Runs a command found through PATH, with all three standard streams on /dev/null, and waits for
// it. Returns its exit status, or -1 if it could not be started or was ended by a signal.
int Spawn(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // argv needs writable strings, so it points into this copy, which must stay unchanged until the
  // spawn has returned.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Called after the timing loop, when the iteration count is final. The byte rate counts the news
// file alone, not the user record.
void SetBytes(benchmark::State& state, const DataSet& d) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.Bytes));
  state.counters["items"] = static_cast<double>(state.range(0));
}

void BM_FullRunInProcess(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (RunInProcess(d) != 0) state.SkipWithError("an item was due");
  }
  SetBytes(state, d);
}

// The phases of the in-process run on their own.
void BM_LoadUserFile(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  Settings.UserId = d.UserId;
  for (auto _ : state) {
    proclist::Record record;
    proclist::GetProcessedList(record, d.UserFile, Settings);
    // Releasing the loaded entries is kept out of the load time; the destructor then finds an
    // empty record.
    state.PauseTiming();
    record = proclist::Record();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(state.range(0));
}

void BM_ReadNewsFile(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  Settings.UserId = d.UserId;
  // One run object serves every iteration, so loading the record stays outside the timing.
  driver::NewsRun news(Settings, platform::Today());
  proclist::GetProcessedList(news.Record, d.UserFile, Settings);
  for (auto _ : state) driver::ReadNewsFile(news, WorkDir + "/" + d.NewsFile);
  if (!news.Items.Items.empty()) state.SkipWithError("an item was due");
  SetBytes(state, d);
}

void BM_SaveUserFile(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  Settings.UserId = d.UserId;
  proclist::Record record;
  proclist::GetProcessedList(record, d.UserFile, Settings);
  // A record with entries missing would make the save look faster than it is.
  if (proclist::ProcessedEntries(record).size() != static_cast<size_t>(state.range(0))) {
    state.SkipWithError("the user record is incomplete");
  }
  for (auto _ : state) proclist::PutProcessedList(record, d.UserFile, Settings);
  state.counters["items"] = static_cast<double>(state.range(0));
}

void BM_FullRunProgram(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  // The news file is named relative to the scratch directory, which the child inherits as its
  // working directory.
  std::vector<std::string> args = {AVISTOR_BINARY, "/U" + d.UserId, "/D" + WorkDir, "/L" + WorkDir,
                                   d.NewsFile};
  for (auto _ : state) {
    if (Spawn(args) != 0) state.SkipWithError("avistor failed");
  }
  SetBytes(state, d);
}

void BM_WcL(benchmark::State& state) {
  const DataSet& d = Data(static_cast<int>(state.range(0)));
  std::vector<std::string> args = {"wc", "-l", d.NewsFile};
  for (auto _ : state) {
    if (Spawn(args) != 0) state.SkipWithError("wc failed");
  }
  SetBytes(state, d);
}

void BM_Crc16(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), '\0');
  // Repeats the 12 characters of the literal; the remainder never reaches its closing NUL.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(" abcdefghij\n"[i % 12]);
  for (auto _ : state) {
    std::uint16_t crc = newsfile::kCrc16Initial;
    newsfile::Crc16Update(data.data(), static_cast<std::uint32_t>(data.size()), crc);
    // Without this the compiler could drop the CRC work, as nothing else uses the result.
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Registration happens before main, but no data set is generated until a benchmark runs, by which
// time WorkDir is set.
BENCHMARK(BM_FullRunInProcess)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserFile)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNewsFile)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUserFile)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRunProgram)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcL)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc16)->Arg(10 * 1000 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string base = (std::filesystem::temp_directory_path() / "avistor-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `base` holds the real directory name afterwards.
  if (::mkdtemp(base.data()) == nullptr) return 1;
  WorkDir = base;
  if (::chdir(WorkDir.c_str()) != 0) return 1;
  // As in a real run: tracing on at level 0, so every trace statement is reached.
  debug::DebugLevel = 0;
  Settings.ProgramName = "AVISTOR";
  Settings.ErrorLogFileName = WorkDir + "/AVISTOR.log";

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ec;
  // Has to come before the directory is removed, because the log lies inside it.
  if (std::filesystem::exists(WorkDir + "/AVISTOR.log"))
    std::fprintf(stderr, "errors were logged\n");
  std::filesystem::remove_all(WorkDir, ec);
  return 0;
}
