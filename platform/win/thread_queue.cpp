#include "platform/win/thread_queue.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/win/clock.h"
#include "platform/win/no_destructor.h"
#include "platform/win/timer_rate.h"
#include "platform/win/window_registry.h"

namespace platform::win {
namespace {

std::mutex g_queuesMu;
// Never destroyed: queues unregister themselves at thread exit, and the main thread's
// thread_locals and statics (a display service among them) go while the process ends.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& Queues() {
  static NoDestructor<std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>> queues;
  return *queues;
}

// The queue that watches each loop source, so the source can be removed from any thread, and
// after that queue is gone (its thread ended, or the process is ending).
std::mutex g_sourceOwnersMu;
std::unordered_map<int, std::weak_ptr<ThreadQueue>>& SourceOwners() {
  static NoDestructor<std::unordered_map<int, std::weak_ptr<ThreadQueue>>> owners;
  return *owners;
}

thread_local std::vector<SentMessage*> t_handling;

}  // namespace

DWORD CurrentThreadId() {
  static thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

namespace {
std::atomic<DWORD> g_processId{0};
}

DWORD CurrentProcessId() {
  DWORD id = g_processId.load(std::memory_order_relaxed);
  if (id == 0) {
    static const bool forgetInChild = [] {
      return pthread_atfork(nullptr, nullptr, [] { g_processId = 0; }) == 0;
    }();
    (void)forgetInChild;
    id = static_cast<DWORD>(getpid());
    g_processId.store(id, std::memory_order_relaxed);
  }
  return id;
}

namespace {
// The calling thread's queue without the holder's thread-exit guard, for the calls made per
// message; null again once the holder has let the queue go.
thread_local ThreadQueue* t_queue = nullptr;
}  // namespace

// Owns the calling thread's queue; at thread exit the queue fails what waits on it and the
// thread's windows disappear, as they do when a Windows thread ends.
class ThreadQueueHolder {
 public:
  ~ThreadQueueHolder() {
    if (!queue) return;
    {
      std::lock_guard<std::mutex> lock(g_queuesMu);
      Queues().erase(queue->threadId());
    }
    WindowRegistry::Instance().ForgetThread(queue->threadId());
    queue->FailPending();
    t_queue = nullptr;
  }
  std::shared_ptr<ThreadQueue> queue;
};

namespace {
thread_local ThreadQueueHolder t_holder;
}  // namespace

void SentMessage::Complete(LRESULT r, bool wasDelivered) {
  result = r;
  delivered = wasDelivered;
  auto reply = replyQueue;
  auto done_cb = onDone;
  done.store(true, std::memory_order_release);
  if (reply) reply->Wake();
  if (done_cb) done_cb(r, wasDelivered);
}

void ServeHere(SentMessage& s) {
  t_handling.push_back(&s);
  LRESULT r = 0;
  bool delivered = false;
  const DWORD self = CurrentThreadId();
  if (s.call) {
    if (!s.hwnd || WindowRegistry::Instance().IsOwnedBy(s.hwnd, self)) {
      r = s.call();
      delivered = true;
    }
  } else if (WNDPROC proc = WindowRegistry::Instance().ProcIfOwnedBy(s.hwnd, self)) {
    r = CallWindowProcW(proc, s.hwnd, s.msg, s.wParam, s.lParam);
    delivered = true;
  }
  t_handling.pop_back();
  s.result = r;
  s.delivered = delivered;
}

bool MessageFilter::Matches(const MSG& m) const {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

ThreadQueue::ThreadQueue(DWORD threadId) : threadId_(threadId) {
  eventFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ThreadQueue::~ThreadQueue() {
  if (eventFd_ >= 0) close(eventFd_);
}

ThreadQueue& ThreadQueue::Current() {
  if (t_queue) return *t_queue;
  if (!t_holder.queue) {
    auto q = std::make_shared<ThreadQueue>(CurrentThreadId());
    {
      std::lock_guard<std::mutex> lock(g_queuesMu);
      Queues()[q->threadId()] = q;
    }
    t_holder.queue = q;
  }
  t_queue = t_holder.queue.get();
  return *t_queue;
}

ThreadQueue* ThreadQueue::CurrentIfAny() {
  return t_queue ? t_queue : t_holder.queue.get();
}

bool ThreadQueue::OnOwnThread() const {
  return t_queue == this;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Find(DWORD threadId) {
  std::lock_guard<std::mutex> lock(g_queuesMu);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second.lock();
}

void ThreadQueue::WakeAll() {
  std::vector<std::shared_ptr<ThreadQueue>> all;
  {
    std::lock_guard<std::mutex> lock(g_queuesMu);
    for (auto& [id, weak] : Queues())
      if (auto q = weak.lock()) all.push_back(q);
  }
  for (auto& q : all) q->Wake();
}

void ThreadQueue::Wake() {
  uint64_t one = 1;
  if (write(eventFd_, &one, sizeof one) < 0 && errno != EAGAIN) {
    // The counter is saturated only if nobody reads it; the wake is then already pending.
  }
}

void ThreadQueue::Post(const MSG& m) {
  if (OnOwnThread()) return PostOwn(m);
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mu_);
    inbox_.push_back(m);
    inboxFull_.store(true, std::memory_order_release);
    wake = waiting_;
  }
  if (wake) Wake();
}

void ThreadQueue::PostOwn(const MSG& m) {
  // What others posted before comes first.
  if (inboxFull_.load(std::memory_order_acquire)) TakeInbox();
  posted_.PushBack(m);
}

void ThreadQueue::PostOwnFirst(const MSG& m) {
  posted_.PushFront(m);
}

void ThreadQueue::TakeInbox() {
  std::lock_guard<std::mutex> lock(mu_);
  for (const Purge& p : purges_)
    posted_.EraseIf(
        [&](const MSG& m) { return m.hwnd == p.hwnd && m.message == p.msg && m.wParam == p.wParam; });
  purges_.clear();
  posted_.Append(inbox_);
  inbox_.clear();
  inboxFull_.store(false, std::memory_order_relaxed);
}

void ThreadQueue::PostQuit(int code) {
  quitCode_.store(code, std::memory_order_relaxed);
  quit_.store(true, std::memory_order_release);
  Wake();
}

void ThreadQueue::Deliver(std::shared_ptr<SentMessage> s) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!closed_) {
      sent_.push_back(std::move(s));
      hasSent_.store(true, std::memory_order_release);
      s = nullptr;
    }
  }
  if (s) {
    s->Complete(0, false);
    return;
  }
  Wake();
}

void ThreadQueue::FailPending() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  std::vector<Source> sources;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    pending.swap(sent_);
    hasSent_.store(false, std::memory_order_relaxed);
    // What the sources' handlers hold (connections of other processes among them) goes with the
    // thread, so their peers learn at once that nobody serves them here.
    sources.swap(sources_);
    sourceCount_.store(0, std::memory_order_relaxed);
    senderSources_.store(0, std::memory_order_relaxed);
    ++sourcesVersion_;
  }
  pollSets_.clear();
  sources.clear();
  for (auto& s : pending) s->Complete(0, false);
}

void ThreadQueue::ServeSent() {
  while (hasSent_.load(std::memory_order_acquire)) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (sent_.empty()) {
        hasSent_.store(false, std::memory_order_relaxed);
        return;
      }
      s = std::move(sent_.front());
      sent_.pop_front();
      if (sent_.empty()) hasSent_.store(false, std::memory_order_relaxed);
    }
    ServeHere(*s);
    s->Complete(s->result, s->delivered);
  }
}

SentMessage* CurrentSentMessage() {
  return t_handling.empty() ? nullptr : t_handling.back();
}

bool ThreadQueue::TakePosted(MSG* out, const MessageFilter& filter, bool remove) {
  if (inboxFull_.load(std::memory_order_acquire)) TakeInbox();
  if (posted_.empty()) return false;
  if (!filter.hwnd && !filter.min && !filter.max) {
    *out = posted_.front();
    if (remove) {
      posted_.PopFront();
      posted_.TrimIfEmpty();
    }
  } else {
    size_t i = 0;
    while (i < posted_.size() && !filter.Matches(posted_[i])) ++i;
    if (i == posted_.size()) return false;
    *out = posted_[i];
    if (remove) posted_.Erase(i);
  }
  // Message times are as coarse as Windows' own; a clock read is not needed for each message.
  if (out->time == 0) out->time = static_cast<DWORD>(CoarseMonotonicMs());
  if (remove) lastMessageTime_ = out->time;
  return true;
}

bool ThreadQueue::TakeTimer(MSG* out, const MessageFilter& filter, bool remove) {
  std::lock_guard<std::mutex> lock(mu_);
  const uint64_t now = MonotonicMs();
  Timer* best = nullptr;
  for (auto& t : timers_) {
    if (t.due > now) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), 0, {0, 0}};
    if (!filter.Matches(m)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
             {0, 0}};
  if (remove) best->due = now + best->interval;
  return true;
}

int ThreadQueue::MsUntilNextTimer() {
  if (timerCount_.load(std::memory_order_acquire) == 0) return -1;
  std::lock_guard<std::mutex> lock(mu_);
  if (timers_.empty()) return -1;
  const uint64_t now = MonotonicMs();
  uint64_t earliest = UINT64_MAX;
  for (auto& t : timers_) earliest = std::min(earliest, t.due);
  if (earliest <= now) return 0;
  return static_cast<int>(std::min<uint64_t>(earliest - now, 60'000));
}

bool ThreadQueue::Wait(int timeoutMs, int extraFd, bool takesPosted, bool sendersOnly) {
  // A source's handler may wait again (a send from inside it): each depth keeps its own set.
  if (waitDepth_ == pollSets_.size()) pollSets_.push_back(std::make_unique<PollSet>());
  PollSet& set = *pollSets_[waitDepth_];
  struct Depth {
    size_t& d;
    ~Depth() { --d; }
  } depth{++waitDepth_};
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (set.version != sourcesVersion_) {
      set.sources = sources_;
      set.version = sourcesVersion_;
      set.fds.clear();
      set.fds.push_back({eventFd_, POLLIN, 0});
      for (auto& src : set.sources) set.fds.push_back({src.fd, POLLIN, 0});
    }
    // Posters wake us only while we say we sleep; anything that came before is seen now. A wait
    // for a reply takes no posted message, so those neither end it nor need to wake it (sent
    // messages and replies always wake).
    if (timeoutMs != 0 &&
        (!sent_.empty() || (takesPosted && (!posted_.empty() || !inbox_.empty() || quit_.load()))))
      timeoutMs = 0;
    waiting_ = takesPosted && timeoutMs != 0;
  }
  std::vector<pollfd>& fds = set.fds;
  const size_t watched = set.sources.size() + 1;
  fds.resize(watched);
  fds[0].fd = sendersOnly ? -1 : eventFd_;
  bool sendersWatched = false;
  for (size_t i = 1; i < watched; ++i) {
    const Source& src = set.sources[i - 1];
    const bool skip = src.paused ? *src.paused : sendersOnly;
    fds[i].fd = skip ? -1 : src.fd;
    sendersWatched |= src.paused != nullptr;
  }
  if (extraFd >= 0) fds.push_back({extraFd, POLLIN, 0});
  for (auto& p : fds) p.revents = 0;
  int n = poll(fds.data(), fds.size(), timeoutMs);
  if (sendersWatched) lastSendersPollMs_ = CoarseMonotonicMs();
  if (waiting_) {
    std::lock_guard<std::mutex> lock(mu_);
    waiting_ = false;
  }
  if (n <= 0) return false;
  const bool extraReady = extraFd >= 0 && fds.back().revents != 0;
  if (fds[0].revents) {
    uint64_t value;  // one read takes the whole count
    if (read(eventFd_, &value, sizeof value) < 0) {
    }
  }
  for (size_t i = 1; i < watched; ++i)
    if (fds[i].revents) set.sources[i - 1].onReadable();
  return extraReady;
}

void ThreadQueue::PollSendersIfDue() {
  // A loop that always finds a posted message never waits; what other processes send it is still
  // served once per clock tick, ahead of the posted messages as a sent message should be.
  if (senderSources_.load(std::memory_order_relaxed) && CoarseMonotonicMs() != lastSendersPollMs_)
    Wait(0, -1, true, /*sendersOnly=*/true);
}

bool ThreadQueue::Get(MSG* out, const MessageFilter& filter) {
  for (;;) {
    PollSendersIfDue();
    ServeSent();
    if (TakePosted(out, filter, true)) return true;
    if (quit_.load(std::memory_order_acquire)) {
      quit_.store(false, std::memory_order_relaxed);
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_.load()), 0, GetTickCount(), {0, 0}};
      lastMessageTime_ = out->time;
      return false;
    }
    if (timerCount_.load(std::memory_order_acquire) && TakeTimer(out, filter, true)) {
      lastMessageTime_ = out->time;
      return true;
    }
    Wait(MsUntilNextTimer(), -1);
  }
}

bool ThreadQueue::Peek(MSG* out, const MessageFilter& filter, UINT flags) {
  const bool remove = (flags & PM_REMOVE) != 0;
  // Let watched descriptors turn their input into messages.
  if (sourceCount_.load(std::memory_order_relaxed)) Wait(0, -1);
  ServeSent();
  if (TakePosted(out, filter, remove)) return true;
  if (quit_.load(std::memory_order_acquire)) {
    if (remove) quit_.store(false, std::memory_order_relaxed);
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_.load()), 0, GetTickCount(), {0, 0}};
    return true;
  }
  if (!timerCount_.load(std::memory_order_acquire) || !TakeTimer(out, filter, remove)) return false;
  if (remove) lastMessageTime_ = out->time;
  return true;
}

void ThreadQueue::WaitForMessage() {
  ServeSent();
  if (inboxFull_.load(std::memory_order_acquire)) TakeInbox();
  if (!posted_.empty() || quit_.load()) return;
  if (MsUntilNextTimer() == 0) return;
  Wait(MsUntilNextTimer(), -1);
  ServeSent();
}

namespace {
// Milliseconds left until `deadlineMs` (-1 without a deadline, 0 once it passed).
int MsLeft(uint64_t deadlineMs) {
  if (!deadlineMs) return -1;
  const uint64_t now = MonotonicMs();
  return now >= deadlineMs ? 0 : static_cast<int>(std::min<uint64_t>(deadlineMs - now, 60'000));
}
}  // namespace

bool ThreadQueue::WaitForReply(const SentMessage& s, uint64_t deadlineMs) {
  for (;;) {
    ServeSent();
    if (s.done.load(std::memory_order_acquire)) return true;
    const int left = MsLeft(deadlineMs);
    if (left == 0) return false;
    Wait(left, -1, /*takesPosted=*/false);
  }
}

bool ThreadQueue::WaitForDescriptor(int fd, uint64_t deadlineMs) {
  for (;;) {
    ServeSent();
    const int left = MsLeft(deadlineMs);
    if (left == 0) {
      pollfd p{fd, POLLIN, 0};
      return poll(&p, 1, 0) > 0;
    }
    if (Wait(left, fd, /*takesPosted=*/false)) return true;
  }
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  elapseMs = ScaleTimerInterval(elapseMs);
  if (elapseMs < USER_TIMER_MINIMUM) elapseMs = USER_TIMER_MINIMUM;
  const uint64_t due = MonotonicMs() + elapseMs;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (hwnd) {
      for (auto& t : timers_) {
        if (t.hwnd == hwnd && t.id == id) {
          t = Timer{hwnd, id, elapseMs, due, proc};
          return id;
        }
      }
      timers_.push_back(Timer{hwnd, id, elapseMs, due, proc});
      timerCount_.store(timers_.size(), std::memory_order_release);
    } else {
      if (id != 0) {
        for (auto& t : timers_) {
          if (t.hwnd == nullptr && t.id == id) {
            t = Timer{nullptr, id, elapseMs, due, proc};
            return id;
          }
        }
      }
      id = nextThreadTimerId_++;
      timers_.push_back(Timer{nullptr, id, elapseMs, due, proc});
      timerCount_.store(timers_.size(), std::memory_order_release);
    }
  }
  Wake();
  return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  // A WM_TIMER of this timer that is already queued is dropped as well.
  auto isTimers = [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; };
  const bool own = OnOwnThread();
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    timerCount_.store(timers_.size(), std::memory_order_release);
    std::erase_if(inbox_, isTimers);
    if (!own) {
      // Only the owner touches its posted messages; it drops these before it takes the next.
      purges_.push_back(Purge{hwnd, WM_TIMER, id});
      inboxFull_.store(true, std::memory_order_release);
    }
  }
  if (own) posted_.EraseIf(isTimers);
  return true;
}

// Called on the calling thread's own queue.
void ThreadQueue::ForgetWindow(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
    timerCount_.store(timers_.size(), std::memory_order_release);
    std::erase_if(inbox_, [&](const MSG& m) { return m.hwnd == hwnd; });
  }
  if (OnOwnThread()) posted_.EraseIf([&](const MSG& m) { return m.hwnd == hwnd; });
}

bool ThreadQueue::AddSource(int fd, std::function<void()> onReadable, const bool* paused) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return false;
    sources_.push_back(Source{fd, std::move(onReadable), paused});
    sourceCount_.store(sources_.size(), std::memory_order_relaxed);
    if (paused) senderSources_.fetch_add(1, std::memory_order_relaxed);
    ++sourcesVersion_;
  }
  Wake();
  return true;
}

void ThreadQueue::RemoveSource(int fd) {
  std::lock_guard<std::mutex> lock(mu_);
  std::erase_if(sources_, [&](const Source& s) {
    if (s.fd != fd) return false;
    if (s.paused) senderSources_.fetch_sub(1, std::memory_order_relaxed);
    return true;
  });
  sourceCount_.store(sources_.size(), std::memory_order_relaxed);
  ++sourcesVersion_;
}

void AddLoopSource(int fd, std::function<void()> onReadable) {
  auto& queue = ThreadQueue::Current();
  queue.AddSource(fd, std::move(onReadable));
  std::lock_guard<std::mutex> lock(g_sourceOwnersMu);
  SourceOwners()[fd] = queue.weak_from_this();
}

void RemoveLoopSource(int fd) {
  std::shared_ptr<ThreadQueue> owner;
  {
    std::lock_guard<std::mutex> lock(g_sourceOwnersMu);
    auto it = SourceOwners().find(fd);
    if (it == SourceOwners().end()) return;
    owner = it->second.lock();
    SourceOwners().erase(it);
  }
  if (owner) owner->RemoveSource(fd);
}

}  // namespace platform::win
