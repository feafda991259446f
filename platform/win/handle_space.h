// Window handles unique on the machine for the user's session.
//
// Handles come in blocks of 4,096 reserved from a counter in a private per-user runtime folder
// (mode 0700). Each block has a link naming the endpoint of the process that reserved it, so any
// process can find the owner of a handle and ask it about the window.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/runtime_dir.h"

namespace platform::win {

class HandleSpace {
 public:
  static constexpr uint32_t kBlockBits = 12;
  static constexpr uint32_t kDesktopHandle = 0x10;

  static HandleSpace& Instance();

  // A fresh handle owned by this process; 0 when the runtime folder is unusable.
  uint32_t Allocate();
  bool IsOurs(uint32_t handle) const;

  // The endpoint socket path of the process that owns `handle`, when some other process does.
  // Remembered per block until the owner is found gone.
  std::optional<std::string> OwnerEndpoint(uint32_t handle) const;
  // Forgets a block whose owner is gone (its remembered path and, when the link still names that
  // endpoint, the link), so later lookups fail fast.
  void DropStaleBlock(uint32_t handle, const std::string& endpoint) const;

  const std::string& runtimeDir() const { return dir_; }
  const std::string& endpointPath() const { return endpoint_; }
  bool usable() const { return usable_; }

  // Removes this process's links and socket (at exit).
  void Release();

  ~HandleSpace();

 private:
  HandleSpace();
  bool ReserveBlock();
  std::string BlockLink(uint32_t block) const;

  mutable std::mutex mu_;
  mutable std::mutex cacheMu_;
  mutable std::unordered_map<uint32_t, std::string> endpointCache_;  // block -> endpoint path
  std::string dir_;
  std::string endpointName_;
  std::string endpoint_;
  bool usable_ = false;
  std::vector<uint32_t> blocks_;
  uint32_t next_ = 0;
  uint32_t blockEnd_ = 0;
};

}  // namespace platform::win
