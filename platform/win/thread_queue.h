// The per-thread message queue: posted messages, messages sent from other threads or processes,
// the quit flag, timers and extra descriptors the loop watches.
#pragma once

#include <poll.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/message_ring.h"
#include "platform/win/window.h"

namespace platform::win {

class ThreadQueue;

// A message sent to a window of another thread (or another process) and waited for.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> call;  // runs in place of the window procedure when set
  DWORD senderProcessId = 0;
  std::shared_ptr<ThreadQueue> replyQueue;    // woken when done
  std::function<void(LRESULT, bool)> onDone;  // cross-process reply (result, delivered)
  std::atomic<bool> done{false};
  bool delivered = false;
  LRESULT result = 0;
  // Storage for a marshalled WM_COPYDATA, kept alive while the receiver handles it.
  COPYDATASTRUCT copyData{};
  std::vector<uint8_t> data;

  void Complete(LRESULT r, bool wasDelivered);
};

// Handles `s` on the calling thread, which must own its window (or run its call): sets its result
// and whether it was delivered, and lets CurrentSentMessage name it meanwhile. Completes nothing.
void ServeHere(SentMessage& s);

struct MessageFilter {
  HWND hwnd = nullptr;
  UINT min = 0;
  UINT max = 0;
  bool Matches(const MSG& m) const;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  explicit ThreadQueue(DWORD threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  static ThreadQueue& Current();
  static ThreadQueue* CurrentIfAny();
  static std::shared_ptr<ThreadQueue> Find(DWORD threadId);
  static void WakeAll();

  DWORD threadId() const { return threadId_; }

  // Posts from any thread; PostOwn only from the queue's own thread.
  void Post(const MSG& m);
  void PostOwn(const MSG& m);
  // Ahead of every posted message, from the queue's own thread: the characters TranslateMessage
  // makes of a key come before the input queued behind that key, as on Windows.
  void PostOwnFirst(const MSG& m);
  void PostQuit(int code);
  void Deliver(std::shared_ptr<SentMessage> s);

  // Returns false only for WM_QUIT (which is then in *out).
  bool Get(MSG* out, const MessageFilter& filter);
  bool Peek(MSG* out, const MessageFilter& filter, UINT flags);
  void WaitForMessage();

  // Serve sent messages until `s` is done, or `fd` is readable, or the deadline passes (0: none).
  bool WaitForReply(const SentMessage& s, uint64_t deadlineMs);
  bool WaitForDescriptor(int fd, uint64_t deadlineMs);
  void ServeSent();

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void ForgetWindow(HWND hwnd);

  // Watches `fd` while this queue's thread waits. A source with a pause flag carries messages sent
  // from elsewhere: the loop looks at it even while posted messages keep it from waiting, and while
  // `*paused` is true (read on that thread only) leaves it alone, so a nested wait inside its handler
  // does not call it again. False once the queue's thread has ended.
  bool AddSource(int fd, std::function<void()> onReadable, const bool* paused = nullptr);
  void RemoveSource(int fd);

  void Wake();
  DWORD lastMessageTime() const { return lastMessageTime_; }

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    uint64_t due;
    TIMERPROC proc;
  };
  struct Source {
    int fd;
    std::function<void()> onReadable;
    const bool* paused;
  };
  // A posted message another thread wants gone before the owner takes it (a killed timer's).
  struct Purge {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
  };

  bool OnOwnThread() const;
  // Moves what other threads posted (and the purges they asked for) behind the owner's messages.
  void TakeInbox();
  bool TakePosted(MSG* out, const MessageFilter& filter, bool remove);
  bool TakeTimer(MSG* out, const MessageFilter& filter, bool remove);
  // Serves what the sources of sent messages hold when the loop has not looked at them for a while.
  void PollSendersIfDue();
  // Blocks until woken, a source is readable, `extraFd` is readable or `timeoutMs` passes (-1: no
  // limit). Returns true when `extraFd` became readable.
  // `takesPosted`: the caller takes posted messages next (a wait for a reply does not).
  // `sendersOnly`: only the sources that carry sent messages are looked at.
  bool Wait(int timeoutMs, int extraFd, bool takesPosted = true, bool sendersOnly = false);
  int MsUntilNextTimer();
  void FailPending();

  const DWORD threadId_;
  int eventFd_ = -1;
  // Posted messages, touched by the owning thread only: its own posts take no lock.
  MessageRing posted_;
  std::mutex mu_;
  // Under mu_: what other threads hand over. The flags beside them let the owner see without the
  // lock that there is nothing.
  std::vector<MSG> inbox_;
  std::vector<Purge> purges_;
  std::atomic<bool> inboxFull_{false};  // inbox_ or purges_ holds something
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::atomic<bool> hasSent_{false};
  std::atomic<bool> quit_{false};
  std::atomic<int> quitCode_{0};
  std::vector<Timer> timers_;
  std::atomic<size_t> timerCount_{0};
  UINT_PTR nextThreadTimerId_ = 1;
  std::vector<Source> sources_;
  std::atomic<size_t> sourceCount_{0};
  std::atomic<size_t> senderSources_{0};  // sources with a pause flag
  uint64_t sourcesVersion_ = 0;
  uint64_t lastSendersPollMs_ = 0;  // owner only: when Wait last looked at those
  // What Wait polls, rebuilt only when the sources change; one set per nesting depth. Touched by
  // the owning thread only.
  struct PollSet {
    uint64_t version = UINT64_MAX;
    std::vector<Source> sources;
    std::vector<pollfd> fds;
  };
  std::vector<std::unique_ptr<PollSet>> pollSets_;
  size_t waitDepth_ = 0;
  DWORD lastMessageTime_ = 0;
  bool closed_ = false;
  bool waiting_ = false;  // the owner sleeps in poll and needs a wake for anything new

  friend class ThreadQueueHolder;
};

// A descriptor the calling thread's loop watches. Removal finds the queue it was added to, from
// any thread, and does nothing once that queue is gone.
void AddLoopSource(int fd, std::function<void()> onReadable);
void RemoveLoopSource(int fd);

// Sent messages being handled on this thread, innermost last.
SentMessage* CurrentSentMessage();

// The calling thread's id, without a system call after the first.
DWORD CurrentThreadId();

// This process's id, without a system call after the first (a forked child looks it up again).
DWORD CurrentProcessId();

}  // namespace platform::win
