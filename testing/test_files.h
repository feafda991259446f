// The files and folders of a test: a temporary folder of its own, whole files read and written,
// and the folders the build lays out.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testing/eventually.h"

namespace test_child {

// A folder of the test's own under the temporary folder, removed with the object. Throws when it
// cannot be made: a test must not go on writing beside someone else's files.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "orvanta-test") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Without a '/' at the end.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A whole file read without exceptions; empty when it cannot be read (a process that has just
// ended leaves /proc/<pid>/ files that fail on read).
inline std::string ReadWholeFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  close(fd);
  return text;
}

// Writes `text` as the whole file; throws when it cannot, so a test never runs on a fixture it
// did not lay out.
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The first line of a file another process writes, once it has one; empty when none came within
// `ceiling`.
inline std::string FirstLineOnceWritten(const std::string& path, std::chrono::milliseconds ceiling) {
  std::string line;
  Eventually(
      [&] {
        std::ifstream in(path);
        std::getline(in, line);
        return !line.empty();
      },
      ceiling);
  return line;
}

// The folder of the running test program (build/tests), where the test children are built too.
inline std::string TestProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// The build's program folder (build/bin), as the test's environment names it.
inline std::string BuildProgramFolder() {
  const char* dir = std::getenv("ORVANTA_PROGRAM_DIR");
  if (dir && *dir) return dir;
  return TestProgramFolder() + "/../bin";
}

}  // namespace test_child
