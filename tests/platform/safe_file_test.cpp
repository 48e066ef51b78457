// Shared files planted by someone else: links, FIFOs, directories and sockets
// are refused without following or waiting, a new log gets its mode whatever
// the umask, and reads are bounded in size.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/process_runner.h"

namespace {

using platform::OpenStatus;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A hang in an open is a failure of its own: the alarm ends the test program
// instead of leaving it to the test runner's much longer timeout.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    ::alarm(20);
  }
  void TearDown() override {
    ::alarm(0);
    if (socket_ >= 0) ::close(socket_);
    testing_support::RemoveTree(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Plants `kind` under `name`: "regular", "symlink" (to the regular file
  // "victim"), "dangling" (a link to a name that does not exist), "fifo",
  // "directory" or "socket".
  void Plant(const std::string& kind, const std::string& name) {
    std::string path = Path(name);
    if (kind == "regular") {
      WriteFile(path, "contents\n");
    } else if (kind == "symlink") {
      WriteFile(Path("victim"), "private\n");
      ASSERT_EQ(::symlink(Path("victim").c_str(), path.c_str()), 0);
    } else if (kind == "dangling") {
      ASSERT_EQ(::symlink(Path("not-there").c_str(), path.c_str()), 0);
    } else if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    } else if (kind == "directory") {
      ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
    } else if (kind == "socket") {
      socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(socket_, 0);
      struct sockaddr_un address {};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(::bind(socket_, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(::listen(socket_, 1), 0);
    }
  }

  std::string dir_;
  int socket_ = -1;
};

struct PlantCase {
  const char* Kind;
  OpenStatus Want;
};

const PlantCase kPlants[] = {
    {"regular", OpenStatus::Opened},     {"missing", OpenStatus::Missing},
    {"symlink", OpenStatus::NotRegular}, {"dangling", OpenStatus::NotRegular},
    {"fifo", OpenStatus::NotRegular},    {"directory", OpenStatus::NotRegular},
    {"socket", OpenStatus::NotRegular},
};

TEST_F(SafeFileTest, OnlyARegularFileOpensAndNothingWaits) {
  const int modes[] = {O_RDONLY, O_WRONLY | O_APPEND, O_RDWR};
  for (const PlantCase& c : kPlants) {
    SCOPED_TRACE(c.Kind);
    Plant(c.Kind, c.Kind);
    for (int flags : modes) {
      SCOPED_TRACE(flags);
      platform::SharedFile file = platform::OpenShared(Path(c.Kind), flags);
      EXPECT_EQ(file.Status, c.Want) << std::strerror(file.Error);
      if (file.Status == OpenStatus::Opened) {
        EXPECT_GE(file.Fd, 0);
        int status = ::fcntl(file.Fd, F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0) << "left non-blocking";
        EXPECT_NE(::fcntl(file.Fd, F_GETFD) & FD_CLOEXEC, 0);
        ::close(file.Fd);
      } else {
        EXPECT_EQ(file.Fd, -1);
      }
    }
  }
  // Nothing was written through the link.
  EXPECT_EQ(ReadFile(Path("victim")), "private\n");
}

TEST_F(SafeFileTest, AFifoWithSomeoneAtTheOtherEndIsStillRefused) {
  Plant("fifo", "log");
  // The planter holds both ends open, as one that feeds or drains it would.
  int held = ::open(Path("log").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  EXPECT_EQ(platform::OpenShared(Path("log"), O_RDONLY).Status, OpenStatus::NotRegular);
  EXPECT_EQ(platform::OpenSharedForAppend(Path("log"), 0622).Status, OpenStatus::NotRegular);
  ::close(held);
}

TEST_F(SafeFileTest, ANewLogGetsItsModeWhateverTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    std::string path = Path("log" + std::to_string(mask));
    mode_t old = ::umask(mask);
    platform::SharedFile file = platform::OpenSharedForAppend(path, 0622);
    ::umask(old);
    ASSERT_EQ(file.Status, OpenStatus::Opened) << std::strerror(file.Error);
    ASSERT_EQ(::write(file.Fd, "one\n", 4), 4);
    ::close(file.Fd);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0622u);

    // An existing log is appended to, and its mode is left as it is.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    file = platform::OpenSharedForAppend(path, 0622);
    ASSERT_EQ(file.Status, OpenStatus::Opened);
    ASSERT_EQ(::write(file.Fd, "two\n", 4), 4);
    ::close(file.Fd);
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

TEST_F(SafeFileTest, ALinkPlantedAsTheLogIsNeitherFollowedNorReplaced) {
  for (const char* kind : {"symlink", "dangling"}) {
    SCOPED_TRACE(kind);
    std::string name = std::string("log-") + kind;
    Plant(kind, name);
    EXPECT_EQ(platform::OpenSharedForAppend(Path(name), 0622).Status, OpenStatus::NotRegular);
    struct stat st;
    ASSERT_EQ(::lstat(Path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_EQ(ReadFile(Path("victim")), "private\n");
  EXPECT_FALSE(testing_support::FileExists(Path("not-there")));
}

TEST_F(SafeFileTest, OwnerIsTrustedWhenItIsTheUserOrRoot) {
  const uid_t user = 4242, other = 4343;
  struct Case {
    uid_t Owner;
    bool Trusted;
  } cases[] = {{user, true}, {0, true}, {other, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Owner);
    std::string path = Path("owned" + std::to_string(c.Owner));
    WriteFile(path, "1 1\n");
    ASSERT_EQ(::chown(path.c_str(), c.Owner, 0), 0) << "the tests run as root";
    platform::SharedFile file = platform::OpenShared(path, O_RDONLY);
    ASSERT_EQ(file.Status, OpenStatus::Opened);
    ::close(file.Fd);
    EXPECT_EQ(file.Facts.Owner, c.Owner);
    EXPECT_EQ(platform::OwnedByUserOrRoot(file.Facts, user), c.Trusted);
  }
}

TEST_F(SafeFileTest, ReadsAreWholeAndBoundedInSize) {
  // Larger than one read's buffer, so that the pieces must be joined.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + " 1\n";
  WriteFile(Path("record"), big);
  std::string text;
  platform::ReadResult read = platform::ReadSharedFile(Path("record"), 1 << 20, text);
  EXPECT_EQ(read.Status, platform::ReadStatus::Read);
  EXPECT_EQ(text, big);

  const off_t size = static_cast<off_t>(big.size());
  EXPECT_EQ(platform::ReadSharedFile(Path("record"), size, text).Status,
            platform::ReadStatus::Read);
  EXPECT_EQ(platform::ReadSharedFile(Path("record"), size - 1, text).Status,
            platform::ReadStatus::TooLarge);
  EXPECT_TRUE(text.empty());

  // A huge sparse file is refused from its size alone, not read first.
  int fd = ::open(Path("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{100} << 30), 0);
  ::close(fd);
  EXPECT_EQ(platform::ReadSharedFile(Path("sparse"), off_t{64} << 20, text).Status,
            platform::ReadStatus::TooLarge);

  Plant("fifo", "fifo");
  EXPECT_EQ(platform::ReadSharedFile(Path("fifo"), 1 << 20, text).Status,
            platform::ReadStatus::NotRegular);
  EXPECT_EQ(platform::ReadSharedFile(Path("missing"), 1 << 20, text).Status,
            platform::ReadStatus::Missing);
}

}  // namespace
