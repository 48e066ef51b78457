// Whole-run benchmark: each workload is a run of the built program in which
// nothing is due (the user's record already holds every item), timed against a
// reference command over the same two files in the same process. Rounds are
// interleaved (reference and programs take turns, the order reversed every
// other round) and each figure is the median of its rounds, so that the load of
// a shared machine falls on both sides alike. Prints a markdown table.
//
//   run_bench [--rounds N] [--dir DIR] [--keep] [LABEL=]PROGRAM...
//
// --keep leaves the work directory with its data files in place (its name is
// printed), for profiling a run by hand.
//
// Several programs (an old and a new build) are measured side by side in the
// same rounds. The data files are generated here, with the CRC computed bit by
// bit from its definition, independently of the program: a disagreement would
// make items due, and every program is checked first to print nothing, log
// nothing and leave the record's bytes as they were.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "run_bench: %s\n", what.c_str());
  std::exit(1);
}

std::uint16_t CrcUpdate(std::uint16_t reg, const std::string& bytes) {
  for (unsigned char byte : bytes) {
    reg ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      reg = (reg & 0x8000) ? static_cast<std::uint16_t>((reg << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(reg << 1);
  }
  return reg;
}

std::string RecordLine(std::uint32_t cid, int count) {
  char line[32];
  std::snprintf(line, sizeof line, "%10lu %6d\n", static_cast<unsigned long>(cid), count);
  return line;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) Fail("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether two files hold the same bytes, read in small blocks so that this
// process stays small (see RunGenerators).
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  char ba[65536], bb[65536];
  for (;;) {
    fa.read(ba, sizeof ba);
    fb.read(bb, sizeof bb);
    if (fa.gcount() != fb.gcount() || std::memcmp(ba, bb, static_cast<size_t>(fa.gcount())) != 0)
      return false;
    if (fa.gcount() == 0) return true;
  }
}

// One workload: a news data file and the user's record, both in the work
// directory; the news file is named relative to it, because a name that begins
// with "/" would be read as an option. User IDs stay within eight characters,
// the default limit.
struct Workload {
  std::string Title;
  std::string Reference;  // "cat" or "wc"
  std::string UserId;
  size_t Items = 0;
  int TextLines = 0;
  size_t Extra = 0;  // record entries of items that are not in the news file
  size_t NewsBytes = 0;

  std::string NewsFile() const { return UserId + ".txt"; }
  std::string RecordFile() const { return "users/" + UserId + ".nws"; }
  // A copy of the record as generated, which every run must leave as it is.
  std::string OriginalRecord() const { return UserId + ".orig"; }
  size_t Entries() const { return Items + Extra; }
};

// Writes `w.Items` items of `w.TextLines` text lines each (about 70
// characters a line), with IDs 0..32767 over and over and every composite ID
// distinct; the record holds each item with a shown count of 1, in the order
// of the file, and then `w.Extra` entries of items that are not in the file.
void Generate(const fs::path& dir, const Workload& w) {
  std::string news, record;
  news.reserve(w.Items * (12 + 75 * static_cast<size_t>(w.TextLines) + 5));
  record.reserve(w.Entries() * 18);
  std::unordered_set<std::uint32_t> seen;
  char text[128];
  for (size_t k = 0; k < w.Items; ++k) {
    int id = static_cast<int>(k % 32768);
    std::vector<std::string> lines;
    for (int l = 0; l < w.TextLines; ++l) {
      std::snprintf(text, sizeof text, "Item %07zu, line %d: the file server is down on %s", k,
                    l + 1, l % 2 ? "Saturday from 08:00 to 12:00." : "the weekend for repairs.");
      lines.emplace_back(text);
    }
    std::uint32_t cid;
    for (;;) {
      std::uint16_t crc = 0xFFFF;
      for (const std::string& l : lines) crc = CrcUpdate(crc, l);
      cid = static_cast<std::uint32_t>(id) * 65535u + crc;
      if (cid != 0 && seen.insert(cid).second) break;
      lines.back() += '.';
    }
    news += "#ID " + std::to_string(id) + "\n";
    for (const std::string& l : lines) news += l + "\n";
    news += "#END\n";
    record += RecordLine(cid, 1);
  }
  std::mt19937 random(12345);
  for (size_t k = 0; k < w.Extra;) {
    std::uint32_t cid = static_cast<std::uint32_t>(random() % 2147450880u) + 1;
    if (!seen.insert(cid).second) continue;
    record += RecordLine(cid, 1 + static_cast<int>(k % 3));
    ++k;
  }
  WriteFile(dir / w.NewsFile(), news);
  WriteFile(dir / w.RecordFile(), record);
  WriteFile(dir / w.OriginalRecord(), record);
}

// A child's peak memory as wait4 reports it starts from the memory that it
// had when it was forked from this process. So the data are generated in a
// child of their own, and this process never grows beyond a few pages.
void RunGenerators(const fs::path& dir, std::vector<Workload>& work) {
  pid_t pid = fork();
  if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    for (const Workload& w : work) Generate(dir, w);
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("generating the data files failed");
  for (Workload& w : work) w.NewsBytes = fs::file_size(dir / w.NewsFile());
}

struct Program {
  std::string Label;
  std::string Path;
};

struct RunResult {
  double Seconds = 0;
  long MaxRssKb = 0;
};

// Runs `argv` in `dir` with standard input from /dev/null and standard output
// and error into `outFd`; returns its wall time and peak memory. A run that
// does not exit with 0 ends the benchmark.
RunResult Run(const std::vector<std::string>& argv, const fs::path& dir, int outFd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(outFd, 2) < 0 ||
        chdir(dir.c_str()) != 0)
      _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail(std::string("wait4: ") + std::strerror(errno));
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the run of " + argv[0] + " failed");
  RunResult r;
  r.Seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
              static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  r.MaxRssKb = usage.ru_maxrss;
  return r;
}

std::vector<std::string> ProgramArgs(const Program& p, const Workload& w, const fs::path& dir) {
  return {p.Path, "/U" + w.UserId, "/D" + (dir / "users").string(), "/L" + (dir / "log").string(),
          w.NewsFile()};
}

std::vector<std::string> ReferenceArgs(const Workload& w) {
  if (w.Reference == "wc") return {"wc", "-l", w.NewsFile(), w.RecordFile()};
  return {"cat", w.NewsFile(), w.RecordFile()};
}

// The program must print nothing, log nothing and leave the record's bytes
// as they were: otherwise something was due and the timing means nothing.
void CheckQuiet(const Program& p, const Workload& w, const fs::path& dir) {
  fs::path out = dir / "check.out";
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) Fail("cannot create " + out.string());
  Run(ProgramArgs(p, w, dir), dir, fd);
  close(fd);
  if (fs::file_size(out) != 0)
    Fail(p.Label + " printed something over " + w.Title + ": " + ReadFile(out).substr(0, 200));
  if (!SameBytes(dir / w.RecordFile(), dir / w.OriginalRecord()))
    Fail(p.Label + " changed the record over " + w.Title);
  for (const auto& e : fs::directory_iterator(dir / "log"))
    Fail(p.Label + " wrote " + e.path().string() + " over " + w.Title);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line, model = "unknown", family, number;
  while (std::getline(in, line)) {
    auto value = [&] { return line.substr(line.find(':') + 2); };
    if (line.rfind("model name", 0) == 0 && model == "unknown") model = value();
    if (line.rfind("cpu family", 0) == 0 && family.empty()) family = value();
    if (line.rfind("model\t", 0) == 0 && number.empty()) number = value();
  }
  return model + " (family " + family + ", model " + number + ")";
}

std::string FileSystemOf(const fs::path& dir) {
  struct statfs s {};
  if (statfs(dir.c_str(), &s) != 0) return "unknown";
  switch (static_cast<unsigned long>(s.f_type)) {
    case 0xEF53:
      return "ext2/3/4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x794C7630:
      return "overlayfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(s.f_type));
      return hex;
    }
  }
}

std::string Ms(double seconds) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", seconds * 1e3);
  return b;
}

std::string Fixed(double v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 31;
  bool keep = false;
  fs::path base = fs::temp_directory_path();
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--dir" && i + 1 < argc) {
      base = argv[++i];
    } else if (!a.empty() && a[0] != '-') {
      size_t eq = a.find('=');
      Program p;
      p.Path = eq == std::string::npos ? a : a.substr(eq + 1);
      p.Label = eq == std::string::npos ? "avistor" : a.substr(0, eq);
      p.Path = fs::absolute(p.Path).string();
      if (access(p.Path.c_str(), X_OK) != 0) Fail("no program at " + p.Path);
      programs.push_back(p);
    } else {
      Fail("usage: run_bench [--rounds N] [--dir DIR] [--keep] [LABEL=]PROGRAM...");
    }
  }
  if (programs.empty() || rounds < 1)
    Fail("usage: run_bench [--rounds N] [--dir DIR] [--keep] [LABEL=]PROGRAM...");
  unsetenv("DEBUG");

  std::string pattern = (base / "avistor-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a directory in " + base.string());
  fs::path dir = pattern;
  fs::create_directory(dir / "users");
  fs::create_directory(dir / "log");

  // The typical login: ten items of about 230 bytes against a record of 300
  // entries; then fleets of news in which every item is in the record, and
  // the 100k record with four times the text, to show whether memory follows
  // the news file's size.
  std::vector<Workload> work;
  work.push_back(
      {"typical login: 10 items, 2 KB news, 300-entry record", "cat", "LOGIN", 10, 3, 290});
  for (size_t n : {25000, 50000, 100000, 200000})
    work.push_back({std::to_string(n / 1000) + "k items + record of every item", "wc",
                    "N" + std::to_string(n), n, 2, 0});
  work.push_back(
      {"100k items of 4 x the text + record of every item", "wc", "L100000", 100000, 8, 0});
  RunGenerators(dir, work);

  for (const Program& p : programs)
    for (const Workload& w : work) CheckQuiet(p, w, dir);

  int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0) Fail("cannot open /dev/null");
  // times[w][0] is the reference, times[w][1 + p] program p.
  size_t columns = programs.size() + 1;
  std::vector<std::vector<std::vector<double>>> times(work.size(),
                                                      std::vector<std::vector<double>>(columns));
  std::vector<std::vector<std::vector<double>>> rss(work.size(),
                                                    std::vector<std::vector<double>>(columns));
  for (int r = 0; r < rounds; ++r) {
    for (size_t wi = 0; wi < work.size(); ++wi) {
      const Workload& w = work[wi];
      for (size_t k = 0; k < columns; ++k) {
        size_t c = r % 2 ? columns - 1 - k : k;
        std::vector<std::string> args =
            c == 0 ? ReferenceArgs(w) : ProgramArgs(programs[c - 1], w, dir);
        RunResult res = Run(args, dir, devNull);
        times[wi][c].push_back(res.Seconds);
        rss[wi][c].push_back(static_cast<double>(res.MaxRssKb) * 1024.0);
      }
    }
  }
  close(devNull);
  for (const Program& p : programs)
    for (const Workload& w : work)
      if (!SameBytes(dir / w.RecordFile(), dir / w.OriginalRecord()))
        Fail(p.Label + " changed the record over " + w.Title + " during the timed rounds");

  std::printf("Processor: %s, %ld online; files on %s (%s).\n", CpuModel().c_str(),
              sysconf(_SC_NPROCESSORS_ONLN), FileSystemOf(dir).c_str(), dir.c_str());
  std::printf(
      "Medians of %d interleaved rounds; a ratio is the program's median over the "
      "reference's median.\n\n",
      rounds);
  std::printf("| work | news bytes | reference | ref (ms) |");
  for (const Program& p : programs)
    std::printf(" %s (ms) | %s / ref | %s peak RSS (MB) | %s bytes / entry |", p.Label.c_str(),
                p.Label.c_str(), p.Label.c_str(), p.Label.c_str());
  std::printf("\n|---|---:|---|---:|");
  for (size_t p = 0; p < programs.size(); ++p) std::printf("---:|---:|---:|---:|");
  std::printf("\n");
  // Memory per entry is counted above the typical login's peak, which is the
  // program's own footprint.
  std::vector<double> baseRss(columns);
  for (size_t c = 1; c < columns; ++c) baseRss[c] = Median(rss[0][c]);
  std::vector<std::vector<double>> med(work.size(), std::vector<double>(columns));
  for (size_t wi = 0; wi < work.size(); ++wi) {
    const Workload& w = work[wi];
    for (size_t c = 0; c < columns; ++c) med[wi][c] = Median(times[wi][c]);
    std::printf("| %s | %zu | `%s` | %s |", w.Title.c_str(), w.NewsBytes,
                w.Reference == "wc" ? "wc -l" : "cat", Ms(med[wi][0]).c_str());
    for (size_t c = 1; c < columns; ++c) {
      double peak = Median(rss[wi][c]);
      std::string perEntry =
          wi == 0 ? "(base)" : Fixed((peak - baseRss[c]) / static_cast<double>(w.Entries()), 1);
      std::printf(" %s | %s | %s | %s |", Ms(med[wi][c]).c_str(),
                  Fixed(med[wi][c] / med[wi][0], 2).c_str(), Fixed(peak / 1048576.0, 2).c_str(),
                  perEntry.c_str());
    }
    std::printf("\n");
  }
  // Growth: the time at four times the input over four times the time at one.
  auto growth = [&](size_t small, size_t large, const char* title) {
    std::printf("| growth, %s: time / 4 / time | | | |", title);
    for (size_t c = 1; c < columns; ++c)
      std::printf(" | %s | | |", Fixed(med[large][c] / 4 / med[small][c], 2).c_str());
    std::printf("\n");
  };
  growth(1, 3, "25k to 100k");
  growth(2, 4, "50k to 200k");

  if (keep) {
    std::printf("\nThe data files are kept in %s.\n", dir.c_str());
    return 0;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
