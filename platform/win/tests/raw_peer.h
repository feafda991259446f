// A raw connection to this process's own window endpoint, speaking its frames as another process
// would, and the record request such a peer sends.
#pragma once

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/win/handle_space.h"
#include "platform/win/remote_windows.h"
#include "platform/win/win32.h"

namespace win_test {

class RawPeer {
 public:
  RawPeer() {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, platform::win::HandleSpace::Instance().endpointPath().c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawPeer() { Close(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // A whole frame: its length, the request, the record.
  static std::vector<uint8_t> Frame(platform::win::RemoteRequest req, const std::vector<uint8_t>& data) {
    req.dataSize = static_cast<uint32_t>(data.size());
    const uint32_t len = static_cast<uint32_t>(sizeof req + data.size());
    const auto* lenBytes = reinterpret_cast<const uint8_t*>(&len);
    const auto* reqBytes = reinterpret_cast<const uint8_t*>(&req);
    std::vector<uint8_t> frame;
    frame.reserve(4 + len);
    frame.insert(frame.end(), lenBytes, lenBytes + 4);
    frame.insert(frame.end(), reqBytes, reqBytes + sizeof req);
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
  }

  bool WriteBytes(const uint8_t* p, size_t n) {
    while (n > 0) {
      ssize_t w = send(fd_, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  bool Write(platform::win::RemoteRequest req, const std::vector<uint8_t>& data) {
    const auto frame = Frame(req, data);
    return WriteBytes(frame.data(), frame.size());
  }

  bool Read(platform::win::RemoteReply* reply) {
    uint8_t in[4 + sizeof(platform::win::RemoteReply)];
    size_t got = 0;
    while (got < sizeof in) {
      ssize_t r = recv(fd_, in + got, sizeof in - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    memcpy(reply, in + 4, sizeof *reply);
    return true;
  }

  // Whether the endpoint ends the connection within `ms` (false: still open and silent).
  bool EndedWithin(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    const ssize_t r = recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    // A close with our request still unread reaches us as a reset: that ends it too.
    return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

inline platform::win::RemoteRequest CopyData(HWND to, uint64_t tag) {
  platform::win::RemoteRequest req;
  req.op = static_cast<uint32_t>(platform::win::RemoteOp::Send);
  req.hwnd = HandleToU32(to);
  req.msg = WM_COPYDATA;
  req.hasCopyData = 1;
  req.copyDataTag = tag;
  return req;
}

// A 1x1 pop-up of a class of its own with procedure `proc`, registered at first use.
inline HWND MakeWindowOfClass(const char16_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);  // fails harmlessly once the class exists
  return CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace win_test
