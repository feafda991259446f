#include "platform/win/live_windows.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/win/handle_space.h"
#include "platform/win/proc_stat.h"

namespace platform::win {
namespace {

// u32 process id, u32 the low 32 bits of its start time (0: not known, as files of older writers
// have it), then the bits.
constexpr uint32_t kBitsOffset = 8;
constexpr uint32_t kFileSize = kBitsOffset + (1u << HandleSpace::kBlockBits) / 8;

std::string FilePath(uint32_t block) {
  return HandleSpace::Instance().runtimeDir() + "/w" + std::to_string(block);
}

// The low 32 bits of a process's start time (clock ticks after boot), 0 when unknown.
uint32_t StartStamp(uint32_t pid) {
  const std::optional<ProcStat> stat = ProcStat::Read(static_cast<pid_t>(pid));
  return stat ? static_cast<uint32_t>(stat->startTime()) : 0;
}

// Whether the process that wrote `pid` and `started` still runs: a pid taken over by a later
// process does not count.
bool OwnerLives(uint32_t pid, uint32_t started) {
  if (!ProcessLives(pid)) return false;
  if (started == 0) return true;
  const uint32_t now = StartStamp(pid);
  return now == 0 || now == started;  // a start time this process cannot read: taken at its id
}

// Without the block's file: whether the block's owner still holds its endpoint, asked of the
// system and not of the owner (a paused owner cannot answer, and its kernel queue accepts).
LiveWindows::State OwnerOfBlockLives(uint32_t handle) {
  const std::optional<std::string> endpoint = HandleSpace::Instance().OwnerEndpoint(handle);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (!endpoint || endpoint->size() >= sizeof addr.sun_path) return LiveWindows::State::kUnknown;
  strcpy(addr.sun_path, endpoint->c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return LiveWindows::State::kUnknown;
  LiveWindows::State state = LiveWindows::State::kUnknown;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid())
      state = ProcessLives(static_cast<uint32_t>(cred.pid)) ? LiveWindows::State::kLive
                                                            : LiveWindows::State::kGone;
  } else if (errno == EAGAIN) {
    state = LiveWindows::State::kLive;  // its queue is full: someone listens there
  } else if (errno == ECONNREFUSED || errno == ENOENT) {
    state = LiveWindows::State::kGone;
  }
  close(fd);
  return state;
}

}  // namespace

bool ProcessLives(uint32_t pid) {
  if (pid == 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // An ended process not yet waited for still answers kill.
  const std::optional<ProcStat> stat = ProcStat::Read(static_cast<pid_t>(pid));
  return !stat || (stat->state() != 'Z' && stat->state() != 'X');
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
  const uint32_t head[2] = {static_cast<uint32_t>(getpid()), StartStamp(static_cast<uint32_t>(getpid()))};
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
  // A file that is missing or cut short is answered from the owner's life, never by asking the
  // owner: a paused owner keeps its windows all the same.
  const int fd = open(FilePath(block).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OwnerOfBlockLives(handle);
  uint32_t head[2] = {};
  uint8_t byte = 0;
  const bool headRead = pread(fd, head, sizeof head, 0) == sizeof head;
  const bool bitRead = headRead && pread(fd, &byte, 1, kBitsOffset + index / 8) == 1;
  close(fd);
  if (!headRead) return OwnerOfBlockLives(handle);
  if (bitRead && !(byte & (1u << (index % 8)))) return State::kGone;
  return OwnerLives(head[0], head[1]) ? State::kLive : State::kGone;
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
