// Operations on windows of other processes, over one Unix-domain socket per process in the
// private runtime folder. Peers must run as the same user (checked with SO_PEERCRED both ways).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

// A frame (request and record) larger than this is refused.
inline constexpr uint32_t kMaxRemoteFrame = 16u << 20;

enum class RemoteOp : uint32_t { Query = 1, Send = 2, Post = 3, SetPos = 4, Show = 5 };

struct RemoteRequest {
  uint32_t op = 0;
  uint32_t hwnd = 0;
  uint32_t msg = 0;
  uint32_t flags = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  int64_t insertAfter = 0;
  int32_t showCmd = 0;
  uint32_t hasCopyData = 0;
  uint64_t copyDataTag = 0;
  uint32_t dataSize = 0;
  uint32_t reserved = 0;
};

// RemoteReply::status
inline constexpr uint32_t kReplyFailed = 0;   // no such window, or it went away
inline constexpr uint32_t kReplyDone = 1;     // the window exists and the operation ran
inline constexpr uint32_t kReplyRefused = 2;  // a message no peer may send

struct RemoteReply {
  int64_t result = 0;
  uint32_t status = kReplyFailed;
  uint32_t processId = 0;
  uint32_t threadId = 0;
  uint32_t visible = 0;
  RECT rect{};
  uint32_t style = 0;
  uint32_t exStyle = 0;
};

struct RemoteWindowInfo {
  DWORD processId;
  DWORD threadId;
  RECT rect;
  bool visible;
  DWORD style;
  DWORD exStyle;
};

class RemoteWindows {
 public:
  static RemoteWindows& Instance();

  // Starts answering other processes (idempotent). Called when this process makes its first window.
  void EnsureListening();

  std::optional<RemoteWindowInfo> Query(HWND hwnd);
  // Sends and waits; returns nullopt when the window is gone, the peer is gone or refused the
  // message, or the time ran out; `error` then tells which (ERROR_INVALID_WINDOW_HANDLE,
  // ERROR_ACCESS_DENIED, ERROR_TIMEOUT).
  std::optional<LRESULT> Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                              DWORD* error);
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD* error);
  bool SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool Show(HWND hwnd, int cmd, bool* wasVisible);

  ~RemoteWindows();

 private:
  RemoteWindows();
  std::optional<RemoteReply> Call(const RemoteRequest& req, const void* data, uint32_t timeoutMs,
                                  bool* timedOut);
  void ServeLoop();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::win
