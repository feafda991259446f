#include "platform/win/live_windows.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/win/handle_space.h"

namespace platform::win {
namespace {

constexpr uint32_t kBitsOffset = 8;  // u32 process id, u32 reserved, then the bits
constexpr uint32_t kFileSize = kBitsOffset + (1u << HandleSpace::kBlockBits) / 8;

std::string FilePath(uint32_t block) {
  return HandleSpace::Instance().runtimeDir() + "/w" + std::to_string(block);
}

}  // namespace

bool ProcessLives(uint32_t pid) {
  if (pid == 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // An ended process not yet waited for still answers kill.
  char path[64];
  snprintf(path, sizeof path, "/proc/%u/stat", pid);
  FILE* f = fopen(path, "re");
  if (!f) return true;
  char line[512];
  const size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  const std::string stat(line);
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ||
         (stat[close + 2] != 'Z' && stat[close + 2] != 'X');
}

LiveWindows& LiveWindows::Instance() {
  static LiveWindows table;
  return table;
}

LiveWindows::~LiveWindows() {
  Release();
}

int LiveWindows::BlockFile(uint32_t block) {
  if (auto it = files_.find(block); it != files_.end()) return it->second;
  const std::string path = FilePath(block);
  unlink(path.c_str());  // a wrapped counter reuses blocks of long-gone processes
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  const uint32_t head[2] = {static_cast<uint32_t>(getpid()), 0};
  if (ftruncate(fd, kFileSize) != 0 || pwrite(fd, head, sizeof head, 0) != sizeof head) {
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  files_[block] = fd;
  return fd;
}

void LiveWindows::Mark(uint32_t handle, bool live) {
  HandleSpace& space = HandleSpace::Instance();
  if (!space.usable() || !space.IsOurs(handle)) return;
  const uint32_t block = handle >> HandleSpace::kBlockBits;
  const uint32_t index = handle & ((1u << HandleSpace::kBlockBits) - 1);
  std::lock_guard<std::mutex> lock(mu_);
  const int fd = BlockFile(block);
  if (fd < 0) return;
  // One writer (this process, under the lock); a reader sees the byte before or after.
  uint8_t byte = 0;
  const off_t at = kBitsOffset + index / 8;
  if (pread(fd, &byte, 1, at) != 1) return;
  const uint8_t bit = static_cast<uint8_t>(1u << (index % 8));
  byte = live ? (byte | bit) : (byte & ~bit);
  if (pwrite(fd, &byte, 1, at) != 1) fprintf(stderr, "window table: cannot mark window %u\n", handle);
}

LiveWindows::State LiveWindows::Of(uint32_t handle) const {
  HandleSpace& space = HandleSpace::Instance();
  if (!space.usable()) return State::kUnknown;
  const uint32_t block = handle >> HandleSpace::kBlockBits;
  const uint32_t index = handle & ((1u << HandleSpace::kBlockBits) - 1);
  const int fd = open(FilePath(block).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return State::kUnknown;
  uint32_t head[2] = {};
  uint8_t byte = 0;
  const bool read =
      pread(fd, head, sizeof head, 0) == sizeof head && pread(fd, &byte, 1, kBitsOffset + index / 8) == 1;
  close(fd);
  if (!read) return State::kUnknown;
  if (!(byte & (1u << (index % 8)))) return State::kGone;
  return ProcessLives(head[0]) ? State::kLive : State::kGone;
}

void LiveWindows::Release() {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& [block, fd] : files_) {
    close(fd);
    unlink(FilePath(block).c_str());
  }
  files_.clear();
}

}  // namespace platform::win
