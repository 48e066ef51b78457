// Files for tests: a temporary directory that removes itself, whole-file reads
// and writes, directory listings and the texts kept under tests/data/.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A fresh empty directory under the system's temporary area, open to every
// user (so that a run as nobody can work in it), removed with everything in it
// when the object goes, also when a test ends early on a failed assertion.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The same directory for tests that manage its lifetime themselves: the caller
// removes it with RemoveTree.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names of the entries of a directory, sorted, without "." and "..".
std::vector<std::string> DirectoryNames(const std::string& dir);

// The bytes of the file `name` under tests/data/, as they are (no line end is
// added or taken away). A missing file is a test failure and gives "".
std::string TestData(const std::string& name);

}  // namespace testing_support
