/*
 * Carries window operations between processes over Unix-domain sockets, as both client and server.
 * Query, Send, Post, SetPos and Show each fill a RemoteRequest and hand it to Call, which finds
 * the owner's endpoint, takes an idle connection or opens one, sends one frame and waits for one
 * reply. On the other side EnsureListening starts a thread running ServeLoop, which accepts peers
 * and reads their connections until one has to move to a window's thread. Impl holds what both
 * sides share; its mutex guards the connection pool, which calling threads use at the same time.
 */
#include "platform/win/remote_windows.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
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
#include "platform/win/peer_connection.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_registry.h"

namespace platform::win {
namespace {

// All peers together: unfinished frames plus records handed on and not yet answered.
constexpr size_t kMaxHeldForPeers = 32u << 20;
// Query and Post use this limit; SetPos and Show use the longer one below, as they depend on the
// window's own thread being free.
constexpr uint32_t kQueryTimeoutMs = 2000;
constexpr uint32_t kControlTimeoutMs = 5000;
// Idle connections kept to other processes, all endpoints together.
constexpr size_t kMaxIdle = 32;

// The kernel records these credentials, so the peer cannot choose them in what it sends. The
// process id is filled in even when the user does not match.
bool PeerIsSameUser(int fd, uint32_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (pid) *pid = static_cast<uint32_t>(cred.pid);
  return cred.uid == geteuid();
}

// Sends the frame header and the record without joining them first.
bool SendFrame(int fd, const void* head, size_t headSize, const void* data, size_t dataSize) {
  iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(data), dataSize}};
  msghdr m{};
  m.msg_iov = parts;
  // Without a record only the header part is sent, so `data` may then be null.
  m.msg_iovlen = dataSize ? 2 : 1;
  while (m.msg_iovlen > 0) {
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end
    // this process.
    ssize_t w = sendmsg(fd, &m, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    auto left = static_cast<size_t>(w);
    // A send may take only part of the frame. With parts of 84 and 50 bytes and 100 taken, the
    // first part is passed over, and the second goes on 16 bytes in with 34 left.
    while (m.msg_iovlen > 0 && left >= m.msg_iov->iov_len) {
      left -= m.msg_iov->iov_len;
      ++m.msg_iov;
      --m.msg_iovlen;
    }
    if (m.msg_iovlen > 0) {
      m.msg_iov->iov_base = static_cast<char*>(m.msg_iov->iov_base) + left;
      m.msg_iov->iov_len -= left;
    }
  }
  return true;
}

// Messages to a window go on connections of their own, one kind per window: the receiver serves
// such a connection on that window's thread, so a window whose thread is busy holds up no other.
bool GoesToWindowThread(const RemoteRequest& req) {
  // Call asks this twice, for the pool key and for the way it waits, so both follow the same
  // split. Query and Post stay on the peer's endpoint thread.
  const auto op = static_cast<RemoteOp>(req.op);
  return op == RemoteOp::Send || op == RemoteOp::SetPos || op == RemoteOp::Show;
}

}  // namespace

struct RemoteWindows::Impl {
  int listenFd = -1;
  int wakeFd = -1;
  std::thread thread;
  std::once_flag started;
  std::atomic<bool> stop{false};
  std::mutex poolMu;
  std::unordered_map<std::string, std::vector<int>> pool;  // idle connections by endpoint and window
  // Counts the descriptors in all lists of `pool` and changes with them under `poolMu`. A list is
  // erased once it is empty, so TakeIdle may call back() on a list it finds.
  size_t idle = 0;
  std::shared_ptr<ByteBudget> budget = std::make_shared<ByteBudget>(kMaxHeldForPeers);

  // Gives the most recently returned connection, or -1 when there is none. The descriptor then
  // belongs to the caller, who must put it back or close it.
  int TakeIdle(const std::string& key) {
    std::lock_guard<std::mutex> lock(poolMu);
    auto it = pool.find(key);
    if (it == pool.end()) return -1;
    const int fd = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) pool.erase(it);
    --idle;
    return fd;
  }
  // Takes over the descriptor: it is kept while fewer than 32 are idle, and otherwise closed after
  // the lock is released.
  void PutIdle(const std::string& key, int fd) {
    {
      std::lock_guard<std::mutex> lock(poolMu);
      if (idle < kMaxIdle) {
        pool[key].push_back(fd);
        ++idle;
        return;
      }
    }
    close(fd);
  }
};

RemoteWindows& RemoteWindows::Instance() {
  static RemoteWindows instance;
  return instance;
}

RemoteWindows::RemoteWindows() : impl_(std::make_unique<Impl>()) {
  // Both are used by the serving thread and by connections served on window threads, so they
  // must outlive this object.
  HandleSpace::Instance();
  WindowRegistry::Instance();
}

RemoteWindows::~RemoteWindows() {
  if (impl_->thread.joinable()) {
    // `stop` is set before the write, so the woken thread sees it and leaves its loop. The join
    // comes before the closes below, because ServeLoop still uses both descriptors until it ends.
    impl_->stop = true;
    uint64_t one = 1;
    if (write(impl_->wakeFd, &one, sizeof one) < 0) {
    }
    impl_->thread.join();
  }
  if (impl_->listenFd >= 0) close(impl_->listenFd);
  if (impl_->wakeFd >= 0) close(impl_->wakeFd);
  for (auto& [key, fds] : impl_->pool)
    for (int fd : fds) close(fd);
  HandleSpace::Instance().Release();
}

void RemoteWindows::EnsureListening() {
  // A failed attempt also uses up the once_flag, as the lambda returns normally. It leaves
  // `listenFd` at -1 and no thread, which the destructor checks for.
  std::call_once(impl_->started, [this] {
    auto& space = HandleSpace::Instance();
    if (!space.usable()) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since strcpy also writes the terminating zero.
    if (fd < 0 || space.endpointPath().size() >= sizeof addr.sun_path) {
      if (fd >= 0) close(fd);
      fprintf(stderr, "window endpoint: cannot create socket\n");
      return;
    }
    strcpy(addr.sun_path, space.endpointPath().c_str());
    // bind fails on a path that already exists, even if the process that made the socket has
    // ended.
    unlink(addr.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
      fprintf(stderr, "window endpoint: cannot listen on %s: %s\n", addr.sun_path, strerror(errno));
      close(fd);
      return;
    }
    // Both descriptors are stored before the thread starts, because ServeLoop reads them without a
    // lock.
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
  // Connections this thread still reads: those that have not yet sent a message to a window.
  std::unordered_map<int, std::shared_ptr<PeerConnection>> conns;

  // Takes a connection out of epoll and out of `conns` and hands it to the caller, so this loop no
  // longer touches it when it is closed or moved.
  auto letGo = [&](int fd) {
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    auto it = conns.find(fd);
    if (it == conns.end()) return std::shared_ptr<PeerConnection>();
    auto conn = std::move(it->second);
    conns.erase(it);
    return conn;
  };

  epoll_event events[32];
  while (!impl_->stop.load()) {
    int n = epoll_wait(ep, events, 32, -1);
    if (n < 0 && errno == EINTR) continue;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      // The counter is not read back: it is written only after `stop` is set, so the loop
      // condition ends the thread next.
      if (fd == impl_->wakeFd) continue;
      if (fd == impl_->listenFd) {
        int c;
        // One event may stand for several waiting peers, so this accepts until the non-blocking
        // listener has none left.
        while ((c = accept4(impl_->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
          uint32_t pid = 0;
          if (!PeerIsSameUser(c, &pid)) {
            fprintf(stderr, "window endpoint: refused a peer of another user\n");
            close(c);
            continue;
          }
          conns[c] = std::make_shared<PeerConnection>(c, pid, impl_->budget);
          epoll_event cev{};
          cev.events = EPOLLIN;
          cev.data.fd = c;
          epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
        }
        continue;
      }
      auto it = conns.find(fd);
      if (it == conns.end()) continue;
      switch (it->second->ServeOnEndpoint()) {
        case PeerConnection::Next::Stay: break;
        case PeerConnection::Next::Drop: letGo(fd)->Close(); break;
        case PeerConnection::Next::Move:
          // Out of this thread's sight before the window's thread may answer and read on.
          letGo(fd)->MoveToWindowThread();
          break;
      }
    }
  }
  // Connections moved to a window's thread have left `conns`, so only those still read here are
  // closed.
  for (auto& [fd, conn] : conns) conn->Close();
  close(ep);
}

std::optional<RemoteReply> RemoteWindows::Call(const RemoteRequest& req, const void* data, uint32_t timeoutMs,
                                               bool* timedOut) {
  if (timedOut) *timedOut = false;
  auto& space = HandleSpace::Instance();
  auto endpoint = space.OwnerEndpoint(req.hwnd);
  // A window of this very process is turned away: this path serves other processes only.
  if (!endpoint || *endpoint == space.endpointPath()) return std::nullopt;

  // A timeout of 0 means no limit. The deadline is fixed once, so a second attempt does not get a
  // fresh allowance.
  const uint64_t deadline = timeoutMs ? MonotonicMs() + timeoutMs : 0;
  bool lookedAgain = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // With the window appended, a connection to a window's thread is reused only for that window,
    // while queries and posts to one endpoint share theirs.
    std::string key = *endpoint;
    if (GoesToWindowThread(req)) key += '#' + std::to_string(req.hwnd);
    int fd = impl_->TakeIdle(key);
    const bool pooled = fd >= 0;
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
        // Refused or missing means nobody listens on that path any more, so it may be out of date.
        // Other errors say nothing about the path and end the call.
        if (error != ECONNREFUSED && error != ENOENT) return std::nullopt;
        space.DropStaleBlock(req.hwnd, *endpoint);
        // The path remembered for the block may be older than its link: look once more.
        if (lookedAgain) return std::nullopt;
        lookedAgain = true;
        auto fresh = space.OwnerEndpoint(req.hwnd);
        if (!fresh || *fresh == *endpoint || *fresh == space.endpointPath()) return std::nullopt;
        endpoint = std::move(fresh);
        // Cancels the loop's increment, so the second lookup does not use up an attempt;
        // `lookedAgain` keeps this from repeating.
        --attempt;
        continue;
      }
      if (!PeerIsSameUser(fd, nullptr)) {
        fprintf(stderr, "window endpoint: %s belongs to another user\n", endpoint->c_str());
        close(fd);
        return std::nullopt;
      }
    }
    // A frame is a 4-byte length, the request and the record. The length leaves itself out: an
    // 80-byte request with a 100-byte record gives 180, and 184 bytes are sent.
    char head[4 + sizeof req];
    const uint32_t len = static_cast<uint32_t>(sizeof req + req.dataSize);
    memcpy(head, &len, 4);
    memcpy(head + 4, &req, sizeof req);
    if (!SendFrame(fd, head, sizeof head, data, req.dataSize)) {
      close(fd);
      if (pooled) continue;  // the peer may have dropped an idle connection; try a fresh one
      return std::nullopt;
    }

    uint8_t in[4 + sizeof(RemoteReply)];
    size_t got = 0;
    bool failed = false;
    // Queries and posts are answered by the peer's endpoint thread, which never waits for this
    // process: their wait serves nothing, as IsWindow and PostMessage dispatch nothing. Messages to
    // a window wait on its thread, which may be sending to us meanwhile.
    ThreadQueue* const serving = GoesToWindowThread(req) ? ThreadQueue::CurrentIfAny() : nullptr;
    while (got < sizeof in) {
      bool readable;
      if (ThreadQueue* q = serving) {
        readable = q->WaitForDescriptor(fd, deadline);
      } else {
        pollfd p{fd, POLLIN, 0};
        int left = -1;
        if (deadline) {
          const uint64_t now = MonotonicMs();
          // The comparison comes first because the subtraction is unsigned and would wrap once the
          // deadline has passed. With a deadline of 5000, a clock at 4700 leaves 300 and one at
          // 5100 leaves 0.
          left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        readable = poll(&p, 1, left) > 0;
      }
      if (!readable) {
        if (timedOut) *timedOut = true;
        failed = true;
        break;
      }
      // The reply may arrive in pieces, so `got` adds up. MSG_DONTWAIT keeps this from blocking
      // beyond the deadline; with nothing to read, the loop goes back to waiting.
      ssize_t r = recv(fd, in + got, sizeof in - got, MSG_DONTWAIT);
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r <= 0) {
        failed = true;
        break;
      }
      got += static_cast<size_t>(r);
    }
    if (failed) {
      close(fd);  // a late reply must not be read as the answer to the next request
      // A pooled connection that ends before any reply byte may have been closed while idle, so
      // the request is tried again. A time-out noted in `timedOut` is not, as the peer may still
      // be working on the request.
      if (pooled && got == 0 && !(timedOut && *timedOut)) continue;
      return std::nullopt;
    }
    RemoteReply reply;
    memcpy(&reply, in + 4, sizeof reply);
    // Returned only after the whole reply is read, so the next user starts at a frame boundary.
    impl_->PutIdle(key, fd);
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
  // Set first so that the early returns below report something too. It means something only when
  // the result is nullopt, as success does not clear it.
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
    // The record's bytes follow the request in the frame, and `lParam` is cleared because an
    // address means nothing in the peer. A null lpData counts as an empty record whatever cbData
    // says.
    req.dataSize = cds->lpData ? cds->cbData : 0;
    req.lParam = 0;
    data = cds->lpData;
    // Comparing against the reduced limit (16777216 - 80 = 16777136) also keeps the 32-bit frame
    // length in Call from wrapping.
    if (req.dataSize > kMaxRemoteFrame - sizeof req) return std::nullopt;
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
  // No `timedOut` is passed, so a peer that does not answer in time is reported as
  // ERROR_INVALID_WINDOW_HANDLE. True means the peer took the message, not that the window has
  // handled it.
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
  // Carried as a signed 64-bit number, so special values such as HWND_TOPMOST (-1) arrive
  // unchanged.
  req.insertAfter = static_cast<int64_t>(reinterpret_cast<intptr_t>(insertAfter));
  req.x = x;
  req.y = y;
  req.cx = cx;
  req.cy = cy;
  req.flags = flags;
  auto reply = Call(req, nullptr, kControlTimeoutMs, nullptr);
  // Two things must hold: the peer ran the operation, and the operation itself reported success.
  return reply && reply->status == kReplyDone && reply->result != 0;
}

bool RemoteWindows::Show(HWND hwnd, int cmd, bool* wasVisible) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Show);
  req.hwnd = HandleToU32(hwnd);
  req.showCmd = cmd;
  auto reply = Call(req, nullptr, kControlTimeoutMs, nullptr);
  if (!reply || reply->status != kReplyDone) return false;
  // The earlier visibility comes back here, while the return value only says whether the operation
  // ran. On failure `wasVisible` is left untouched.
  if (wasVisible) *wasVisible = reply->result != 0;
  return true;
}

}  // namespace platform::win
