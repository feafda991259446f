/*
 * Turns the byte stream of one peer into window calls and sends back the answers. Read fills the
 * buffer and charges it to the shared budget, HandleFrames cuts it into frames, and Handle runs
 * each request on the spot or passes it to the window's thread. The first admitted request that
 * needs a window thread with a live queue stops the endpoint's loop and moves the connection
 * there, with that frame still in the buffer. From then on ServeOnWindowThread drives the same
 * Read and HandleFrames. Buffer state is left to the serving thread, while writeMu_ orders the
 * answers.
 */
#include "platform/win/peer_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win/peer_message_filter.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_registry.h"

namespace platform::win {
namespace {

// What a read asks for at least; a record that is still coming makes the buffer grow by no more
// than what has arrived of it.
constexpr size_t kChunk = 16u << 10;

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a vanished peer into an
// error instead of a SIGPIPE that would end the process. The socket is non-blocking, so a full
// send buffer also returns false.
bool SendAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool NeedsWindowThread(const RemoteRequest& req) {
  const auto op = static_cast<RemoteOp>(req.op);
  return op == RemoteOp::Send || op == RemoteOp::SetPos || op == RemoteOp::Show;
}

// The sent message a request stands for; a record's bytes are `data`, which must outlive it.
void Prepare(SentMessage& s, const RemoteRequest& r, const uint8_t* data, uint32_t peerPid) {
  s.hwnd = U32ToHandle(r.hwnd);
  s.senderProcessId = peerPid;
  switch (static_cast<RemoteOp>(r.op)) {
    case RemoteOp::Send:
      s.msg = r.msg;
      s.wParam = static_cast<WPARAM>(r.wParam);
      s.lParam = static_cast<LPARAM>(r.lParam);
      if (r.hasCopyData) {
        s.copyData.dwData = static_cast<ULONG_PTR>(r.copyDataTag);
        s.copyData.cbData = r.dataSize;
        s.copyData.lpData = r.dataSize ? const_cast<uint8_t*>(data) : nullptr;
        // The sender's lParam means nothing in this process, so it is replaced by the address of
        // the record inside `s`. `s` must therefore stay where it is until the message is handled.
        s.lParam = reinterpret_cast<LPARAM>(&s.copyData);
      }
      break;
    case RemoteOp::SetPos:
      // Captures the request by value, because the call may run after the caller's copy is gone.
      s.call = [r] {
        return static_cast<LRESULT>(SetWindowPos(U32ToHandle(r.hwnd),
                                                 reinterpret_cast<HWND>(static_cast<intptr_t>(r.insertAfter)),
                                                 r.x, r.y, r.cx, r.cy, r.flags));
      };
      break;
    // Stands for Show: Handle lets only Send, SetPos and Show get this far.
    default: s.call = [r] { return static_cast<LRESULT>(ShowWindow(U32ToHandle(r.hwnd), r.showCmd)); };
  }
}

}  // namespace

PeerConnection::PeerConnection(int fd, uint32_t peerPid, std::shared_ptr<ByteBudget> budget)
    : fd_(fd), peerPid_(peerPid), budget_(std::move(budget)) {}

// The descriptor is closed only here, when the last shared owner lets go, so a late answer cannot
// write to a reused descriptor number.
PeerConnection::~PeerConnection() {
  Close();
  close(fd_);
}

void PeerConnection::Close() {
  std::lock_guard<std::mutex> lock(writeMu_);
  // The exchange lets only the first call through, so the budget is given back once.
  if (!open_.exchange(false)) return;
  shutdown(fd_, SHUT_RDWR);
  budget_->Give(held_);
  held_ = 0;
}

void PeerConnection::Consume(size_t n) {
  begin_ += n;
  if (begin_ == end_) begin_ = end_ = 0;
  // Close may have run inside a handler and set held_ to 0 already; the minimum then gives back
  // nothing twice.
  const size_t given = std::min(n, held_);
  budget_->Give(given);
  held_ -= given;
}

bool PeerConnection::Read() {
  for (;;) {
    size_t want = kChunk;
    if (buffered() >= 4) {
      uint32_t len;
      memcpy(&len, data(), 4);
      if (len <= kMaxRemoteFrame && 4 + size_t{len} > buffered())
        want = std::max(want, std::min(4 + size_t{len} - buffered(), buffered()));
    }
    if (capacity_ - end_ < want) {
      // Sliding the unhandled bytes to the front may free enough room without an allocation.
      if (begin_ > 0) {
        memmove(buffer_.get(), data(), buffered());
        end_ -= begin_;
        begin_ = 0;
      }
      if (capacity_ - end_ < want) {
        const size_t capacity = std::max(capacity_ * 2, end_ + want);
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (end_) memcpy(grown.get(), buffer_.get(), end_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
      }
    }
    const ssize_t r = recv(fd_, buffer_.get() + end_, capacity_ - end_, 0);
    if (r > 0) {
      // On refusal neither held_ nor end_ has moved, so Close gives back exactly what was taken.
      if (!budget_->TryTake(static_cast<size_t>(r))) {
        fprintf(stderr, "window endpoint: %zu bytes already held for peers; dropped process %u\n",
                budget_->held(), peerPid_);
        return false;
      }
      held_ += static_cast<size_t>(r);
      end_ += static_cast<size_t>(r);
      // A whole first frame (or a length that will be refused) is enough to go on with; what
      // follows it is still readable at the next wait.
      if (buffered() >= 4) {
        uint32_t len;
        memcpy(&len, data(), 4);
        // An oversized length counts as readable so that HandleFrames can report it and drop the
        // peer.
        if (len > kMaxRemoteFrame || buffered() - 4 >= len) return true;
      }
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // EAGAIN means the socket is drained and the peer still there. The space offered is at least
    // kChunk, so a result of 0 is the end of the stream.
    return r < 0 && errno == EAGAIN;
  }
}

PeerConnection::Next PeerConnection::HandleFrames(Where where) {
  // Whole frames: u32 length, the request, then its data.
  while (buffered() >= 4) {
    uint32_t len;
    memcpy(&len, data(), 4);
    // The lower bound must come before the subtraction below, which would wrap for a frame shorter
    // than a request.
    if (len < sizeof(RemoteRequest) || len > kMaxRemoteFrame) {
      fprintf(stderr, "window endpoint: bad frame of %u bytes from process %u\n", len, peerPid_);
      return Next::Drop;
    }
    if (buffered() - 4 < len) break;
    RemoteRequest req;
    memcpy(&req, data() + 4, sizeof req);
    if (req.dataSize != len - sizeof req) {
      fprintf(stderr, "window endpoint: frame size mismatch from process %u\n", peerPid_);
      return Next::Drop;
    }
    if (where == Where::Endpoint && NeedsWindowThread(req)) {
      // Admit gets a copy, so `req` stays as received. Asking before the move keeps a refused
      // message from taking the connection to another thread; Handle asks again for those that
      // pass.
      RemoteRequest admitted = req;
      if (!PeerMessageFilter::Admit(admitted, peerPid_)) {
        RemoteReply refused;
        refused.status = kReplyRefused;
        Reply(refused);
        Consume(4 + len);
        continue;
      }
      moveTo_ = WindowRegistry::Instance().QueueOf(U32ToHandle(req.hwnd));
      if (moveTo_) return Next::Move;  // the frame stays for the window's thread
    }
    const uint8_t* bytes = data() + 4 + sizeof req;
    // Set before Handle, which may give the frame back early and zero frame_; the check after the
    // call keeps it from being consumed twice.
    frame_ = 4 + len;
    Handle(req, bytes);
    if (frame_) Consume(frame_);
    frame_ = 0;
  }
  // An idle connection does not keep the large buffer that one big record needed.
  if (buffered() == 0 && capacity_ > kChunk) {
    buffer_.reset();
    capacity_ = 0;
  }
  return Next::Stay;
}

PeerConnection::Next PeerConnection::ServeOnEndpoint() {
  const bool open = Read();
  const Next next = HandleFrames(Where::Endpoint);
  // Tested before `open`: a frame that arrived whole is still served when the peer has since hung
  // up.
  if (next == Next::Move) return next;
  return open ? next : Next::Drop;
}

bool PeerConnection::MoveToWindowThread() {
  auto queue = std::move(moveTo_);
  auto self = shared_from_this();
  // Weak, because the queue's source holds this connection strongly and a strong link back would
  // form a cycle.
  servedBy_ = queue;
  if (!queue->AddSource(
          fd_, [self] { self->ServeOnWindowThread(true); }, &busy_)) {
    Close();
    return false;
  }
  // The frame already read goes with the connection; the window's thread handles it first.
  auto sent = std::make_shared<SentMessage>();
  sent->senderProcessId = peerPid_;
  // Passes false to skip the read: the frame is already in the buffer, and the socket may never
  // become readable again to announce it.
  sent->call = [self] {
    self->ServeOnWindowThread(false);
    return LRESULT{0};
  };
  sent->onDone = [self](LRESULT, bool delivered) {
    if (!delivered) self->Close();
  };
  queue->Deliver(std::move(sent));
  return true;
}

void PeerConnection::ServeOnWindowThread(bool read) {
  // A nested wait inside a handler of this connection finds the rest when it returns.
  if (busy_ || !open_.load()) return;
  // Also keeps the buffer still while a handler runs, since the window procedure may be reading a
  // record directly from it.
  busy_ = true;
  const bool open = !read || Read();
  const Next next = HandleFrames(Where::WindowThread);
  busy_ = false;
  if (open && next == Next::Stay) return;
  if (auto queue = servedBy_.lock()) queue->RemoveSource(fd_);
  Close();
}

void PeerConnection::Handle(RemoteRequest req, const uint8_t* data) {
  RemoteReply reply;
  if (!PeerMessageFilter::Admit(req, peerPid_)) {
    reply.status = kReplyRefused;
    return Reply(reply);
  }
  auto& registry = WindowRegistry::Instance();
  const HWND hwnd = U32ToHandle(req.hwnd);
  if (NeedsWindowThread(req) && registry.IsOwnedBy(hwnd, CurrentThreadId())) {
    // On the window's own thread: the procedure reads the record where it was read into.
    SentMessage sent;
    Prepare(sent, req, data, peerPid_);
    ServeHere(sent);
    reply.processId = static_cast<uint32_t>(CurrentProcessId());
    reply.threadId = CurrentThreadId();
    reply.result = sent.result;
    reply.status = sent.delivered ? kReplyDone : kReplyFailed;
    return Reply(reply);
  }
  auto record = registry.Snapshot(hwnd);
  // An unknown window is answered with the reply's initial status.
  if (!record) return Reply(reply);
  reply.processId = static_cast<uint32_t>(CurrentProcessId());
  reply.threadId = record->threadId;
  switch (static_cast<RemoteOp>(req.op)) {
    case RemoteOp::Query:
      reply.status = kReplyDone;
      reply.rect = registry.ScreenRect(hwnd).value_or(RECT{});
      reply.visible = (record->style & WS_VISIBLE) ? 1 : 0;
      reply.style = record->style;
      reply.exStyle = record->exStyle;
      return Reply(reply);
    case RemoteOp::Post:
      reply.status =
          PostMessageW(hwnd, req.msg, static_cast<WPARAM>(req.wParam), static_cast<LPARAM>(req.lParam))
              ? kReplyDone
              : kReplyFailed;
      return Reply(reply);
    case RemoteOp::Send:
    case RemoteOp::SetPos:
    case RemoteOp::Show: break;
    default: return Reply(reply);
  }
  // A window of another thread: it gets a copy of the record and answers when it has served it.
  auto queue = ThreadQueue::Find(record->threadId);
  if (!queue) return Reply(reply);
  auto sent = std::make_shared<SentMessage>();
  std::shared_ptr<ByteBudget::Hold> hold;
  if (req.hasCopyData) {
    // The frame's bytes leave the budget before the copy takes its share, until it is answered.
    Consume(frame_);
    frame_ = 0;
    hold = budget_->TryHold(req.dataSize);
    if (!hold) {
      fprintf(stderr, "window endpoint: no room for a record of %u bytes from process %u\n", req.dataSize,
              peerPid_);
      return Reply(reply);
    }
    // `data` still points at the frame's bytes after Consume, which moves offsets only; nothing
    // overwrites them before the next Read.
    sent->data.assign(data, data + req.dataSize);
  }
  Prepare(*sent, req, sent->data.data(), peerPid_);
  auto self = shared_from_this();
  // The callback owns the connection and the budget hold, so both last until the answer is sent or
  // the message is discarded.
  sent->onDone = [self, reply, hold](LRESULT result, bool delivered) mutable {
    reply.result = result;
    reply.status = delivered ? kReplyDone : kReplyFailed;
    self->Reply(reply);
  };
  queue->Deliver(std::move(sent));
}

void PeerConnection::Reply(const RemoteReply& reply) {
  uint32_t len = sizeof reply;
  char frame[sizeof len + sizeof reply];
  memcpy(frame, &len, sizeof len);
  memcpy(frame + sizeof len, &reply, sizeof reply);
  // Length and body go out as one block under the lock, so answers from different threads cannot
  // mix.
  std::lock_guard<std::mutex> lock(writeMu_);
  // A failed send may have left half a frame, so the write side is shut and no later answer can
  // follow it. Close would lock writeMu_ a second time and deadlock.
  if (open_.load() && !SendAll(fd_, frame, sizeof frame)) shutdown(fd_, SHUT_WR);
}

}  // namespace platform::win
