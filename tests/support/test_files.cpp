// Temporary directories, whole-file helpers and the test data reader.
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
  RemoveTree(path_);
}

std::string MakeTempDir() {
  // mkdtemp overwrites the six X's in place, so base then holds the real name.
  std::string base = (std::filesystem::temp_directory_path() / "avistor-test-XXXXXX").string();
  if (::mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp");
  // Wide open, so that a run as an unprivileged user can work in it.
  ::chmod(base.c_str(), 0777);
  return base;
}

void RemoveTree(const std::string& path) {
  // With an error_code, filesystem errors do not throw; ~TempDir calls this, and an exception
  // leaving a destructor would end the process.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << contents;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  // A missing file and an empty one both insert nothing and give an empty string; FileExists tells
  // them apart.
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a dangling link counts as absent, while a directory counts as
  // present.
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename());
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestData(const std::string& name) {
  const std::string path = std::string(AVISTOR_TEST_DATA) + "/" + name;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    // ADD_FAILURE marks the test failed without stopping it, so the caller goes on with the empty
    // text.
    ADD_FAILURE() << "cannot read test data file " << path;
    return "";
  }
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace testing_support
