// One connection another process opened to this process's window endpoint: its frames in, the
// answers out.
//
// The endpoint's thread reads a new connection and answers what needs no window thread (queries,
// posts). The first message sent to a window moves the connection to that window's thread for
// good: there it is a source of the message loop, each record is handed to the window procedure
// straight from the bytes read, and the answer goes out from the same thread. Only one thread
// reads a connection at any time; answers to messages handed on to other threads may be written
// from those.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/win/byte_budget.h"
#include "platform/win/remote_windows.h"

namespace platform::win {

class ThreadQueue;

class PeerConnection : public std::enable_shared_from_this<PeerConnection> {
 public:
  // Takes `fd` (non-blocking). The bytes read and not yet handled count against `budget`.
  PeerConnection(int fd, uint32_t peerPid, std::shared_ptr<ByteBudget> budget);
  ~PeerConnection();
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  int fd() const { return fd_; }

  enum class Next { Stay, Move, Drop };
  // On the endpoint's thread, when the socket is readable. Move: the connection holds a message for
  // a window of another thread and goes there with MoveToWindowThread.
  Next ServeOnEndpoint();
  // Hands the connection to the thread of the window its next frame names. False when that thread
  // is gone (the connection is then closed).
  bool MoveToWindowThread();

  // No more answers; the peer sees the connection end. Gives back what it holds of the budget.
  void Close();

 private:
  enum class Where { Endpoint, WindowThread };
  // Reads what has come, up to a whole first frame. False when the peer is gone or too greedy.
  bool Read();
  // Handles the whole frames read. Stay, Drop on a bad frame, or (on the endpoint) Move.
  Next HandleFrames(Where where);
  // What the window thread runs when the socket is readable, and once with what came with the move.
  void ServeOnWindowThread(bool read);
  void Handle(RemoteRequest req, const uint8_t* data);
  void Reply(const RemoteReply& reply);

  // The buffer of bytes read: [begin_, end_) not yet handled.
  uint8_t* data() { return buffer_.get() + begin_; }
  size_t buffered() const { return end_ - begin_; }
  void Consume(size_t n);

  const int fd_;
  const uint32_t peerPid_;
  const std::shared_ptr<ByteBudget> budget_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t held_ = 0;   // bytes of the buffer taken from the budget
  size_t frame_ = 0;  // bytes of the frame being handled, until they are given back
  std::shared_ptr<ThreadQueue> moveTo_;
  std::weak_ptr<ThreadQueue> servedBy_;
  // While a frame of this connection is being handled on its window thread, nested waits of that
  // thread leave the socket alone.
  bool busy_ = false;
  std::mutex writeMu_;
  std::atomic<bool> open_{true};
};

}  // namespace platform::win
