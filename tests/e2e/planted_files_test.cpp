// Another user plants things in the shared record and log directories before
// the victim's login: FIFOs (idle, or fed with lines), links to the victim's
// private files, a huge sparse file, an opt-out record. Two real throwaway
// accounts play the planter and the victim, with the kernel's protection of
// links and FIFOs in sticky directories switched off for the test where the
// machine allows it, so that only the program's own care stands between them.
// The victim's login must not wait, must not grow, must write nothing through
// a link, and must show the victim the news.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/test_files.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kPlanter = "avplant" + std::to_string(::getpid() % 100000);
const std::string kVictim = "avvictim" + std::to_string(::getpid() % 100000);
constexpr const char* kNewsText = "Fresh news for every user.";

// The kernel's protections of links and FIFOs in sticky directories, off for
// the test and put back afterwards; nothing happens where they cannot be
// written (a container without the right). They are machine-wide, and the
// tests run in parallel processes: an exclusive lock on one file keeps any two
// tests from saving and restoring them across each other (the second would
// otherwise save the first's 0 and leave it behind).
class SymlinkAndFifoProtectionsOff {
 public:
  SymlinkAndFifoProtectionsOff() {
    lock_ = ::open("/tmp/avistor-tests-protections.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
    for (Setting& s : settings_) {
      std::ifstream in(s.Path);
      if (!(in >> s.Old)) continue;
      std::ofstream out(s.Path);
      s.Changed = static_cast<bool>(out << "0\n");
      if (!s.Changed) allOff_ = false;
    }
  }
  ~SymlinkAndFifoProtectionsOff() {
    for (const Setting& s : settings_) {
      if (!s.Changed) continue;
      std::ofstream out(s.Path);
      out << s.Old << "\n";
    }
    if (lock_ >= 0) ::close(lock_);  // releases the lock
  }
  bool AllOff() const { return allOff_ && lock_ >= 0; }

 private:
  struct Setting {
    const char* Path;
    std::string Old;
    bool Changed = false;
  };
  Setting settings_[2] = {{"/proc/sys/fs/protected_symlinks", "", false},
                          {"/proc/sys/fs/protected_fifos", "", false}};
  int lock_ = -1;
  bool allOff_ = true;
};

struct Account {
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// Tests run in parallel, each in its own process with its own accounts, and
// useradd and userdel give up while another of them holds /etc/passwd: they
// are tried again for a while.
bool Retried(const std::string& command) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::system(command.c_str()) == 0) return true;
    ::usleep(100000);
  }
  return false;
}

bool MakeUser(const std::string& name, Account& account) {
  if (!Retried("useradd -M -N -s /usr/sbin/nologin " + name + " >/dev/null 2>&1")) return false;
  struct passwd* pw = ::getpwnam(name.c_str());
  if (pw == nullptr) return false;
  account = {pw->pw_uid, pw->pw_gid};
  return true;
}

void RemoveUser(const std::string& name) {
  if (::getpwnam(name.c_str()) != nullptr) Retried("userdel " + name + " >/dev/null 2>&1");
}

// What one plant does: it makes its thing in the record directory or the log
// directory, may start a process that keeps feeding it, and names the file
// that must not change.
struct Plant {
  const char* What;
  bool InLogDirectory;
  enum Kind { FifoIdle, FifoFed, LinkToPrivate, SparseHuge, OptOut } Thing;
};

class PlantedFiles : public ::testing::TestWithParam<Plant> {
 protected:
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    usersMade_ = MakeUser(kPlanter, planter_) && MakeUser(kVictim, victim_);
  }
  static void TearDownTestSuite() {
    RemoveUser(kPlanter);
    RemoveUser(kVictim);
  }
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to create the two accounts";
    ASSERT_TRUE(usersMade_) << "useradd failed";
    users_ = dir_ + "/users";
    logs_ = dir_ + "/log";
    private_ = dir_ + "/victim-home";
    ::mkdir(users_.c_str(), 01777);
    ::mkdir(logs_.c_str(), 01777);
    ::chmod(users_.c_str(), 01777);
    ::chmod(logs_.c_str(), 01777);
    ::mkdir(private_.c_str(), 0700);
    ASSERT_EQ(::chown(private_.c_str(), victim_.Uid, victim_.Gid), 0);
    secret_ = private_ + "/.bashrc";
    WriteFile(secret_, "# the victim's shell start-up\nexport SECRET=1\n");
    ASSERT_EQ(::chown(secret_.c_str(), victim_.Uid, victim_.Gid), 0);
    // The bad #COUNT line makes every run write a record to the log.
    WriteFile(dir_ + "/news.txt", std::string("#START\n#COUNT x\n") + kNewsText + "\n#END\n");
  }
  void TearDown() override {
    if (feeder_ > 0) {
      ::kill(feeder_, SIGKILL);
      ::waitpid(feeder_, nullptr, 0);
    }
  }

  // Makes `path` the planter's, as if the planter had made it.
  void OwnByPlanter(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), planter_.Uid, planter_.Gid), 0);
  }

  // A process of the planter's that keeps the FIFO busy for as long as the
  // test lasts: it writes lines into it whenever someone opens it for reading,
  // or (for a FIFO planted as the log) holds it open for reading, so that an
  // open for writing would not fail.
  void Feed(const std::string& fifo, bool reading) {
    feeder_ = ::fork();
    ASSERT_GE(feeder_, 0);
    if (feeder_ == 0) {
      if (::setgid(planter_.Gid) != 0 || ::setuid(planter_.Uid) != 0) _exit(126);
      ::signal(SIGPIPE, SIG_IGN);
      if (reading) {
        int fd = ::open(fifo.c_str(), O_RDWR);
        char buffer[4096];
        while (fd >= 0 && ::read(fd, buffer, sizeof buffer) >= 0) {
        }
        _exit(1);
      }
      std::string lines;
      for (int i = 0; i < 4096; ++i) lines += "   1234567      1\n";
      for (;;) {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) _exit(1);
        while (::write(fd, lines.data(), lines.size()) > 0) {
        }
        ::close(fd);
      }
    }
  }

  void PlantAt(const Plant& p, const std::string& path) {
    switch (p.Thing) {
      case Plant::FifoIdle:
      case Plant::FifoFed:
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        OwnByPlanter(path);
        if (p.Thing == Plant::FifoFed) Feed(path, p.InLogDirectory);
        break;
      case Plant::LinkToPrivate:
        ASSERT_EQ(::symlink(secret_.c_str(), path.c_str()), 0);
        OwnByPlanter(path);
        break;
      case Plant::SparseHuge: {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 100LL << 30), 0);
        ::close(fd);
        ::chmod(path.c_str(), 0666);
        OwnByPlanter(path);
        break;
      }
      case Plant::OptOut:
        WriteFile(path, "         0      0\n");
        ::chmod(path.c_str(), 0644);
        OwnByPlanter(path);
        break;
    }
  }

  static bool usersMade_;
  static Account planter_, victim_;
  testing_support::TempDir temp_;
  const std::string dir_ = temp_.Path();
  std::string users_, logs_, private_, secret_;
  pid_t feeder_ = -1;
};

bool PlantedFiles::usersMade_ = false;
Account PlantedFiles::planter_, PlantedFiles::victim_;

TEST_P(PlantedFiles, VictimLoginIsQuickBoundedAndSeesTheNews) {
  const Plant plant = GetParam();
  SymlinkAndFifoProtectionsOff unprotected;
  if (!unprotected.AllOff()) {
    std::printf("[ e2e      ] the kernel's sticky-directory protections stay on here\n");
  }
  const std::string planted =
      plant.InLogDirectory ? logs_ + "/AVISTOR.log" : users_ + "/" + kVictim + ".nws";
  PlantAt(plant, planted);
  if (HasFatalFailure()) return;
  const std::string secretBefore = ReadFile(secret_);
  struct stat before {};
  ASSERT_EQ(::lstat(planted.c_str(), &before), 0);

  // The login's delay is the time until the news is on the screen; the page's
  // own enforced wait comes after that.
  testing_support::ChildOptions o;
  o.Args = {"/D" + users_, "/L" + logs_, "news.txt"};
  o.SetEnv = {{"USER", kVictim}};
  o.WorkDir = dir_;
  o.AsUser = kVictim;
  const std::string outFile = dir_ + "/out";
  auto start = std::chrono::steady_clock::now();
  testing_support::Spawned run = testing_support::Spawn(o, outFile);
  double toNews = -1;
  for (;;) {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ReadFile(outFile).find(kNewsText) != std::string::npos) {
      toNews = now;
      break;
    }
    if (now > 10) break;
    ::usleep(2000);
  }
  std::vector<testing_support::Ended> ended = testing_support::WaitAll({run}, 10);
  struct rusage children {};
  ::getrusage(RUSAGE_CHILDREN, &children);
  const std::string out = ReadFile(outFile);
  std::printf("[ e2e      ] %s: news on the screen after %.1f ms, largest child %ld KiB\n",
              plant.What, toNews * 1000, children.ru_maxrss);

  ASSERT_TRUE(ended[0].Done) << "the login hung on the " << plant.What << ":\n" << out;
  EXPECT_EQ(ended[0].ExitCode, 0) << out;
  // A liveness bound, not a benchmark: a hang or a read of the plant's data
  // takes far longer.
  ASSERT_GE(toNews, 0) << "the victim missed the news:\n" << out;
  EXPECT_LT(toNews, 2.0);
  EXPECT_LT(children.ru_maxrss, 64L * 1024) << "KiB";
  EXPECT_EQ(ReadFile(secret_), secretBefore) << "written through the link";
  struct stat after {};
  ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the plant was replaced";
  EXPECT_EQ(after.st_uid, planter_.Uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (S_ISREG(after.st_mode)) {
    EXPECT_EQ(after.st_size, before.st_size);
  }
  if (plant.InLogDirectory) {
    EXPECT_NE(out.find("Error: Unable to open error log file '" + planted + "'"), std::string::npos)
        << out;
  } else {
    // The victim's log records say why the record was not used, and carry none
    // of the planted file's lines.
    const std::string log = ReadFile(logs_ + "/AVISTOR.log");
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    EXPECT_EQ(log.find("1234567"), std::string::npos) << log;
    EXPECT_LT(log.size(), 1024u) << log;
    struct stat logStat {};
    ASSERT_EQ(::stat((logs_ + "/AVISTOR.log").c_str(), &logStat), 0);
    EXPECT_EQ(logStat.st_mode & 07777, 0622u);
    EXPECT_EQ(logStat.st_uid, victim_.Uid);
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedFiles,
                         ::testing::Values(Plant{"FifoIdle", false, Plant::FifoIdle},
                                           Plant{"FifoFed", false, Plant::FifoFed},
                                           Plant{"LinkToPrivateFile", false, Plant::LinkToPrivate},
                                           Plant{"HugeSparseFile", false, Plant::SparseHuge},
                                           Plant{"OptOutOfAnotherOwner", false, Plant::OptOut},
                                           Plant{"LinkAsTheLog", true, Plant::LinkToPrivate},
                                           Plant{"FifoAsTheLog", true, Plant::FifoIdle},
                                           Plant{"FedFifoAsTheLog", true, Plant::FifoFed}),
                         [](const ::testing::TestParamInfo<Plant>& info) {
                           return std::string(info.param.What);
                         });

}  // namespace
