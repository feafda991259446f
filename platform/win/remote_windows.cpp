#include "platform/win/remote_windows.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/win/byte_budget.h"
#include "platform/win/clock.h"
#include "platform/win/handle_space.h"
#include "platform/win/peer_message_filter.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_registry.h"

namespace platform::win {
namespace {

constexpr uint32_t kMaxFrame = 16u << 20;  // a WM_COPYDATA record larger than this is refused
// All peers together: unfinished frames plus records handed on and not yet answered.
constexpr size_t kMaxHeldForPeers = 32u << 20;
constexpr uint32_t kQueryTimeoutMs = 2000;
constexpr uint32_t kControlTimeoutMs = 5000;

bool PeerIsSameUser(int fd, uint32_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (pid) *pid = static_cast<uint32_t>(cred.pid);
  return cred.uid == geteuid();
}

bool SendAll(int fd, const void* data, size_t n, int flags) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL | flags);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

struct Connection {
  explicit Connection(int f, uint32_t pid) : fd(f), peerPid(pid) {}
  ~Connection() { close(fd); }
  void Reply(const RemoteReply& reply) {
    std::lock_guard<std::mutex> lock(writeMu);
    if (!open.load()) return;
    uint32_t len = sizeof reply;
    char frame[sizeof len + sizeof reply];
    memcpy(frame, &len, sizeof len);
    memcpy(frame + sizeof len, &reply, sizeof reply);
    if (!SendAll(fd, frame, sizeof frame, 0)) open = false;
  }
  const int fd;
  const uint32_t peerPid;
  std::mutex writeMu;
  std::atomic<bool> open{true};
  std::vector<uint8_t> in;
  size_t held = 0;  // bytes of `in` taken from the endpoint's budget
};

}  // namespace

struct RemoteWindows::Impl {
  int listenFd = -1;
  int wakeFd = -1;
  std::thread thread;
  std::once_flag started;
  std::atomic<bool> stop{false};
  std::mutex poolMu;
  std::unordered_map<std::string, std::vector<int>> pool;
  std::shared_ptr<ByteBudget> budget = std::make_shared<ByteBudget>(kMaxHeldForPeers);

  void Handle(const std::shared_ptr<Connection>& conn, RemoteRequest req, const uint8_t* data);
};

RemoteWindows& RemoteWindows::Instance() {
  static RemoteWindows instance;
  return instance;
}

RemoteWindows::RemoteWindows() : impl_(std::make_unique<Impl>()) {
  // Both are used by the serving thread, so they must outlive this object.
  HandleSpace::Instance();
  WindowRegistry::Instance();
}

RemoteWindows::~RemoteWindows() {
  if (impl_->thread.joinable()) {
    impl_->stop = true;
    uint64_t one = 1;
    if (write(impl_->wakeFd, &one, sizeof one) < 0) {
    }
    impl_->thread.join();
  }
  if (impl_->listenFd >= 0) close(impl_->listenFd);
  if (impl_->wakeFd >= 0) close(impl_->wakeFd);
  for (auto& [ep, fds] : impl_->pool)
    for (int fd : fds) close(fd);
  HandleSpace::Instance().Release();
}

void RemoteWindows::EnsureListening() {
  std::call_once(impl_->started, [this] {
    auto& space = HandleSpace::Instance();
    if (!space.usable()) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || space.endpointPath().size() >= sizeof addr.sun_path) {
      if (fd >= 0) close(fd);
      fprintf(stderr, "window endpoint: cannot create socket\n");
      return;
    }
    strcpy(addr.sun_path, space.endpointPath().c_str());
    unlink(addr.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
      fprintf(stderr, "window endpoint: cannot listen on %s: %s\n", addr.sun_path, strerror(errno));
      close(fd);
      return;
    }
    impl_->listenFd = fd;
    impl_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    impl_->thread = std::thread([this] { ServeLoop(); });
  });
}

void RemoteWindows::ServeLoop() {
  int ep = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = impl_->listenFd;
  epoll_ctl(ep, EPOLL_CTL_ADD, impl_->listenFd, &ev);
  ev.data.fd = impl_->wakeFd;
  epoll_ctl(ep, EPOLL_CTL_ADD, impl_->wakeFd, &ev);
  std::unordered_map<int, std::shared_ptr<Connection>> conns;

  auto drop = [&](int fd) {
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    {
      std::lock_guard<std::mutex> lock(it->second->writeMu);
      it->second->open = false;
    }
    impl_->budget->Give(it->second->held);
    conns.erase(it);
  };

  epoll_event events[32];
  while (!impl_->stop.load()) {
    int n = epoll_wait(ep, events, 32, -1);
    if (n < 0 && errno == EINTR) continue;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == impl_->wakeFd) continue;
      if (fd == impl_->listenFd) {
        int c;
        while ((c = accept4(impl_->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
          uint32_t pid = 0;
          if (!PeerIsSameUser(c, &pid)) {
            fprintf(stderr, "window endpoint: refused a peer of another user\n");
            close(c);
            continue;
          }
          conns[c] = std::make_shared<Connection>(c, pid);
          epoll_event cev{};
          cev.events = EPOLLIN;
          cev.data.fd = c;
          epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
        }
        continue;
      }
      auto it = conns.find(fd);
      if (it == conns.end()) continue;
      auto conn = it->second;
      uint8_t buf[65536];
      bool closed = false;
      for (;;) {
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r > 0) {
          if (!impl_->budget->TryTake(static_cast<size_t>(r))) {
            fprintf(stderr, "window endpoint: %zu bytes already held for peers; dropped process %u\n",
                    impl_->budget->held(), conn->peerPid);
            closed = true;
            break;
          }
          conn->held += static_cast<size_t>(r);
          conn->in.insert(conn->in.end(), buf, buf + r);
          // A whole first frame (or a length that will be refused) is enough to go on with; what
          // follows it is still readable at the next wait.
          if (conn->in.size() >= 4) {
            uint32_t len;
            memcpy(&len, conn->in.data(), 4);
            if (len > kMaxFrame || conn->in.size() - 4 >= len) break;
          }
          continue;
        }
        if (r == 0 || (errno != EAGAIN && errno != EINTR)) closed = true;
        if (r < 0 && errno == EINTR) continue;
        break;
      }
      // Whole frames: u32 length, the request, then its data.
      size_t off = 0;
      while (conn->in.size() - off >= 4) {
        uint32_t len;
        memcpy(&len, conn->in.data() + off, 4);
        if (len < sizeof(RemoteRequest) || len > kMaxFrame) {
          fprintf(stderr, "window endpoint: bad frame of %u bytes from process %u\n", len, conn->peerPid);
          closed = true;
          break;
        }
        if (conn->in.size() - off - 4 < len) break;
        RemoteRequest req;
        memcpy(&req, conn->in.data() + off + 4, sizeof req);
        if (req.dataSize != len - sizeof req) {
          fprintf(stderr, "window endpoint: frame size mismatch from process %u\n", conn->peerPid);
          closed = true;
          break;
        }
        // The frame's bytes leave the budget before a record copied from them takes its share.
        impl_->budget->Give(4 + len);
        conn->held -= 4 + len;
        impl_->Handle(conn, req, conn->in.data() + off + 4 + sizeof req);
        off += 4 + len;
      }
      conn->in.erase(conn->in.begin(), conn->in.begin() + static_cast<std::ptrdiff_t>(off));
      if (conn->in.empty() && conn->in.capacity() > sizeof buf) conn->in = {};
      if (closed) drop(fd);
    }
  }
  for (auto& [fd, conn] : conns) {
    std::lock_guard<std::mutex> lock(conn->writeMu);
    conn->open = false;
    impl_->budget->Give(conn->held);
  }
  close(ep);
}

void RemoteWindows::Impl::Handle(const std::shared_ptr<Connection>& conn, RemoteRequest req,
                                 const uint8_t* data) {
  RemoteReply reply;
  if (!PeerMessageFilter::Admit(req, conn->peerPid)) {
    reply.status = kReplyRefused;
    conn->Reply(reply);
    return;
  }
  auto& registry = WindowRegistry::Instance();
  const HWND hwnd = U32ToHandle(req.hwnd);
  auto record = registry.Snapshot(hwnd);
  if (!record) {
    conn->Reply(reply);
    return;
  }
  reply.processId = static_cast<uint32_t>(CurrentProcessId());
  reply.threadId = record->threadId;
  switch (static_cast<RemoteOp>(req.op)) {
    case RemoteOp::Query: {
      reply.status = kReplyDone;
      reply.rect = registry.ScreenRect(hwnd).value_or(RECT{});
      reply.visible = (record->style & WS_VISIBLE) ? 1 : 0;
      reply.style = record->style;
      reply.exStyle = record->exStyle;
      conn->Reply(reply);
      return;
    }
    case RemoteOp::Post:
      reply.status =
          PostMessageW(hwnd, req.msg, static_cast<WPARAM>(req.wParam), static_cast<LPARAM>(req.lParam))
              ? kReplyDone
              : kReplyFailed;
      conn->Reply(reply);
      return;
    case RemoteOp::Send:
    case RemoteOp::SetPos:
    case RemoteOp::Show: break;
    default: conn->Reply(reply); return;
  }
  auto queue = ThreadQueue::Find(record->threadId);
  if (!queue) {
    conn->Reply(reply);
    return;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->senderProcessId = conn->peerPid;
  const RemoteRequest r = req;
  std::shared_ptr<ByteBudget::Hold> hold;
  if (r.op == static_cast<uint32_t>(RemoteOp::Send)) {
    sent->msg = r.msg;
    sent->wParam = static_cast<WPARAM>(r.wParam);
    sent->lParam = static_cast<LPARAM>(r.lParam);
    if (r.hasCopyData) {
      // The record counts against the budget until the receiver has answered it.
      hold = budget->TryHold(r.dataSize);
      if (!hold) {
        fprintf(stderr, "window endpoint: no room for a record of %u bytes from process %u\n", r.dataSize,
                conn->peerPid);
        conn->Reply(reply);
        return;
      }
      sent->data.assign(data, data + r.dataSize);
      sent->copyData.dwData = static_cast<ULONG_PTR>(r.copyDataTag);
      sent->copyData.cbData = r.dataSize;
      sent->copyData.lpData = sent->data.empty() ? nullptr : sent->data.data();
      sent->lParam = reinterpret_cast<LPARAM>(&sent->copyData);
    }
  } else if (r.op == static_cast<uint32_t>(RemoteOp::SetPos)) {
    sent->call = [r] {
      return static_cast<LRESULT>(SetWindowPos(U32ToHandle(r.hwnd),
                                               reinterpret_cast<HWND>(static_cast<intptr_t>(r.insertAfter)),
                                               r.x, r.y, r.cx, r.cy, r.flags));
    };
  } else {
    sent->call = [r] { return static_cast<LRESULT>(ShowWindow(U32ToHandle(r.hwnd), r.showCmd)); };
  }
  sent->onDone = [conn, reply, hold](LRESULT result, bool delivered) mutable {
    reply.result = result;
    reply.status = delivered ? kReplyDone : kReplyFailed;
    conn->Reply(reply);
  };
  queue->Deliver(std::move(sent));
}

std::optional<RemoteReply> RemoteWindows::Call(const RemoteRequest& req, const void* data, uint32_t timeoutMs,
                                               bool* timedOut) {
  if (timedOut) *timedOut = false;
  auto& space = HandleSpace::Instance();
  auto endpoint = space.OwnerEndpoint(req.hwnd);
  if (!endpoint || *endpoint == space.endpointPath()) return std::nullopt;

  const uint64_t deadline = timeoutMs ? MonotonicMs() + timeoutMs : 0;
  bool lookedAgain = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = -1;
    bool pooled = false;
    {
      std::lock_guard<std::mutex> lock(impl_->poolMu);
      auto& idle = impl_->pool[*endpoint];
      if (!idle.empty()) {
        fd = idle.back();
        idle.pop_back();
        pooled = true;
      }
    }
    if (fd < 0) {
      fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (fd < 0 || endpoint->size() >= sizeof addr.sun_path) {
        if (fd >= 0) close(fd);
        return std::nullopt;
      }
      strcpy(addr.sun_path, endpoint->c_str());
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int error = errno;
        close(fd);
        if (error != ECONNREFUSED && error != ENOENT) return std::nullopt;
        space.DropStaleBlock(req.hwnd, *endpoint);
        // The path remembered for the block may be older than its link: look once more.
        if (lookedAgain) return std::nullopt;
        lookedAgain = true;
        auto fresh = space.OwnerEndpoint(req.hwnd);
        if (!fresh || *fresh == *endpoint || *fresh == space.endpointPath()) return std::nullopt;
        endpoint = std::move(fresh);
        --attempt;
        continue;
      }
      if (!PeerIsSameUser(fd, nullptr)) {
        fprintf(stderr, "window endpoint: %s belongs to another user\n", endpoint->c_str());
        close(fd);
        return std::nullopt;
      }
    }
    std::vector<uint8_t> frame(4 + sizeof req + req.dataSize);
    const uint32_t len = static_cast<uint32_t>(sizeof req + req.dataSize);
    memcpy(frame.data(), &len, 4);
    memcpy(frame.data() + 4, &req, sizeof req);
    if (req.dataSize) memcpy(frame.data() + 4 + sizeof req, data, req.dataSize);
    if (!SendAll(fd, frame.data(), frame.size(), 0)) {
      close(fd);
      if (pooled) continue;  // the peer may have dropped an idle connection; try a fresh one
      return std::nullopt;
    }

    std::vector<uint8_t> in;
    bool failed = false;
    while (in.size() < 4 + sizeof(RemoteReply)) {
      bool readable;
      if (ThreadQueue* q = ThreadQueue::CurrentIfAny()) {
        readable = q->WaitForDescriptor(fd, deadline);
      } else {
        pollfd p{fd, POLLIN, 0};
        int left = -1;
        if (deadline) {
          const uint64_t now = MonotonicMs();
          left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        readable = poll(&p, 1, left) > 0;
      }
      if (!readable) {
        if (timedOut) *timedOut = true;
        failed = true;
        break;
      }
      uint8_t buf[256];
      ssize_t r = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r <= 0) {
        failed = true;
        break;
      }
      in.insert(in.end(), buf, buf + r);
    }
    if (failed) {
      close(fd);  // a late reply must not be read as the answer to the next request
      if (pooled && in.empty() && !(timedOut && *timedOut)) continue;
      return std::nullopt;
    }
    RemoteReply reply;
    memcpy(&reply, in.data() + 4, sizeof reply);
    {
      std::lock_guard<std::mutex> lock(impl_->poolMu);
      impl_->pool[*endpoint].push_back(fd);
    }
    return reply;
  }
  return std::nullopt;
}

std::optional<RemoteWindowInfo> RemoteWindows::Query(HWND hwnd) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Query);
  req.hwnd = HandleToU32(hwnd);
  auto reply = Call(req, nullptr, kQueryTimeoutMs, nullptr);
  if (!reply || reply->status != kReplyDone) return std::nullopt;
  return RemoteWindowInfo{reply->processId,    reply->threadId, reply->rect,
                          reply->visible != 0, reply->style,    reply->exStyle};
}

std::optional<LRESULT> RemoteWindows::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           uint32_t timeoutMs, DWORD* error) {
  if (error) *error = ERROR_INVALID_WINDOW_HANDLE;
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Send);
  req.hwnd = HandleToU32(hwnd);
  req.msg = msg;
  req.wParam = wParam;
  req.lParam = lParam;
  const void* data = nullptr;
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!cds) return std::nullopt;
    req.hasCopyData = 1;
    req.copyDataTag = cds->dwData;
    req.dataSize = cds->lpData ? cds->cbData : 0;
    req.lParam = 0;
    data = cds->lpData;
    if (req.dataSize > kMaxFrame - sizeof req) return std::nullopt;
  }
  bool timedOut = false;
  auto reply = Call(req, data, timeoutMs, &timedOut);
  if (!reply || reply->status != kReplyDone) {
    if (error)
      *error = timedOut                                  ? ERROR_TIMEOUT
               : reply && reply->status == kReplyRefused ? ERROR_ACCESS_DENIED
                                                         : ERROR_INVALID_WINDOW_HANDLE;
    return std::nullopt;
  }
  return static_cast<LRESULT>(reply->result);
}

bool RemoteWindows::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD* error) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Post);
  req.hwnd = HandleToU32(hwnd);
  req.msg = msg;
  req.wParam = wParam;
  req.lParam = lParam;
  auto reply = Call(req, nullptr, kQueryTimeoutMs, nullptr);
  if (reply && reply->status == kReplyDone) return true;
  if (error)
    *error = reply && reply->status == kReplyRefused ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
  return false;
}

bool RemoteWindows::SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::SetPos);
  req.hwnd = HandleToU32(hwnd);
  req.insertAfter = static_cast<int64_t>(reinterpret_cast<intptr_t>(insertAfter));
  req.x = x;
  req.y = y;
  req.cx = cx;
  req.cy = cy;
  req.flags = flags;
  auto reply = Call(req, nullptr, kControlTimeoutMs, nullptr);
  return reply && reply->status == kReplyDone && reply->result != 0;
}

bool RemoteWindows::Show(HWND hwnd, int cmd, bool* wasVisible) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Show);
  req.hwnd = HandleToU32(hwnd);
  req.showCmd = cmd;
  auto reply = Call(req, nullptr, kControlTimeoutMs, nullptr);
  if (!reply || reply->status != kReplyDone) return false;
  if (wasVisible) *wasVisible = reply->result != 0;
  return true;
}

}  // namespace platform::win
