/*
 * Hands out window handles whose upper bits are a block number, so a handle alone leads to its
 * owner's socket. The constructor reserves the first block and names the endpoint after it;
 * Allocate counts through the block and reserves another when it runs out. OwnerEndpoint goes the
 * other way, from handle to block to link to socket path. mu_ guards the blocks and the counters,
 * cacheMu_ the remembered paths.
 */
#include "platform/win/handle_space.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::win {
namespace {

constexpr uint32_t kFirstBlock = 1;
// With 12 block bits this is 0x7FFFF, whose last handle is 0x7FFFFFFF, the largest positive 32-bit
// int.
constexpr uint32_t kLastBlock = (0x7FFFFFFFu >> HandleSpace::kBlockBits);  // handles stay positive

}  // namespace

HandleSpace& HandleSpace::Instance() {
  static HandleSpace space;
  return space;
}

HandleSpace::HandleSpace() {
  dir_ = PrivateRuntimeDir();
  if (dir_.empty()) {
    fprintf(stderr, "window handles: no private runtime folder; windows stay local\n");
    return;
  }
  usable_ = true;
  if (!ReserveBlock()) {
    usable_ = false;
    return;
  }
  endpointName_ = "ep" + std::to_string(blocks_.front()) + ".sock";
  endpoint_ = dir_ + "/" + endpointName_;
  // The first block's link was written before the endpoint name was known.
  std::string link = BlockLink(blocks_.front());
  // Until this replacement the link reads "pending", which OwnerEndpoint does not accept as an
  // endpoint.
  unlink(link.c_str());
  if (symlink(endpointName_.c_str(), link.c_str()) != 0) usable_ = false;
}

HandleSpace::~HandleSpace() {
  Release();
}

std::string HandleSpace::BlockLink(uint32_t block) const {
  return dir_ + "/b" + std::to_string(block);
}

// Takes the next block number from the counter file and links it to this process. Once the
// constructor is done, the caller must hold mu_. The file lock keeps two processes from reading
// the same number; a new, short or out-of-range counter starts again at kFirstBlock.
bool HandleSpace::ReserveBlock() {
  const std::string counterPath = dir_ + "/counter";
  int fd = open(counterPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  flock(fd, LOCK_EX);
  uint32_t block = 0;
  if (pread(fd, &block, sizeof block, 0) != sizeof block || block < kFirstBlock || block > kLastBlock)
    block = kFirstBlock;
  uint32_t following = block + 1 > kLastBlock ? kFirstBlock : block + 1;
  bool ok = pwrite(fd, &following, sizeof following, 0) == sizeof following;
  if (ok) {
    std::string link = BlockLink(block);
    unlink(link.c_str());  // a wrapped counter reuses blocks of long-gone processes
    const std::string target = endpointName_.empty() ? std::string("pending") : endpointName_;
    ok = symlink(target.c_str(), link.c_str()) == 0;
  }
  flock(fd, LOCK_UN);
  close(fd);
  if (!ok) return false;
  blocks_.push_back(block);
  // Block 3 gives next_ 0x3000 and blockEnd_ 0x4000. Allocate increments before it returns, so the
  // handles run from 0x3001 to 0x3FFF and 0x3000 is not given out.
  next_ = block << kBlockBits;
  blockEnd_ = next_ + (1u << kBlockBits);
  return true;
}

uint32_t HandleSpace::Allocate() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!usable_) {
    // Without a shared folder handles are still unique in this process.
    static uint32_t local = 0x100;
    return local++;
  }
  if (next_ + 1 >= blockEnd_ && !ReserveBlock()) return 0;
  return ++next_;
}

bool HandleSpace::IsOurs(uint32_t handle) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Without the shared folder no handle can be traced to another process, so all count as local.
  if (!usable_) return true;
  const uint32_t block = handle >> kBlockBits;
  for (uint32_t b : blocks_)
    if (b == block) return true;
  return false;
}

std::optional<std::string> HandleSpace::OwnerEndpoint(uint32_t handle) const {
  if (!usable_) return std::nullopt;
  const uint32_t block = handle >> kBlockBits;
  // Handles below 0x1000, kDesktopHandle among them, fall in block 0, which is never reserved and
  // has no owner.
  if (block < kFirstBlock || block > kLastBlock) return std::nullopt;
  {
    std::lock_guard<std::mutex> lock(cacheMu_);
    if (auto it = endpointCache_.find(block); it != endpointCache_.end()) return it->second;
  }
  char target[256];
  ssize_t n = readlink(BlockLink(block).c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  target[n] = 0;
  if (strchr(target, '/') || strncmp(target, "ep", 2) != 0) return std::nullopt;
  std::string endpoint = dir_ + "/" + target;
  std::lock_guard<std::mutex> lock(cacheMu_);
  endpointCache_[block] = endpoint;
  return endpoint;
}

void HandleSpace::DropStaleBlock(uint32_t handle, const std::string& endpoint) const {
  {
    std::lock_guard<std::mutex> lock(cacheMu_);
    endpointCache_.erase(handle >> kBlockBits);
  }
  const std::string link = BlockLink(handle >> kBlockBits);
  char target[256];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = 0;
  // The block may have been reserved again since the caller looked it up; a link that names
  // another endpoint is left alone.
  if (dir_ + "/" + target == endpoint) unlink(link.c_str());
}

void HandleSpace::Release() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!usable_) return;
  for (uint32_t b : blocks_) unlink(BlockLink(b).c_str());
  if (!endpoint_.empty()) unlink(endpoint_.c_str());
  blocks_.clear();
  // Turns a second call, such as the destructor's after an explicit Release, into a no-op.
  usable_ = false;
}

}  // namespace platform::win
