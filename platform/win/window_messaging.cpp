// Posting, sending and taking messages; timers; the message loop's extra sources.
#include <unistd.h>

#include "platform/win/clock.h"
#include "platform/win/key_translations.h"
#include "platform/win/remote_windows.h"
#include "platform/win/window_internal.h"

using namespace platform::win::detail;
using platform::win::HandleSpace;
using platform::win::RemoteWindows;
using platform::win::SentMessage;
using platform::win::ThreadQueue;
using platform::win::WindowRecord;
using platform::win::WindowRegistry;

namespace {

// The procedure of the window this thread last reached, if it owns it (null otherwise), for as
// long as the registry is unchanged: posting to and dispatching for one's own windows then skip
// the registry.
struct OwnWindowCache {
  HWND hwnd = nullptr;
  WNDPROC proc = nullptr;
  // The registry's count at the time of the lookup; OwnProc drops the entry once the two differ.
  uint64_t generation = 0;
};
thread_local OwnWindowCache t_own;

WNDPROC OwnProc(HWND hwnd) {
  static WindowRegistry& registry = Reg();
  // Read before the lookup on purpose. If a window changes in between, the fresh answer is stored
  // under the older number and simply looked up again next time; read afterwards, the number could
  // mark a stale procedure as current.
  const uint64_t generation = registry.generation();
  // A null answer is cached too, so repeated calls for another thread's window also stay off the
  // registry lock.
  if (hwnd && hwnd == t_own.hwnd && generation == t_own.generation) return t_own.proc;
  WNDPROC proc = registry.ProcIfOwnedBy(hwnd, ThisThread());
  t_own = OwnWindowCache{hwnd, proc, generation};
  return proc;
}

// Sends to a window of another thread of this process and waits (deadline 0: no limit).
bool SendToThread(const WindowRecord& w, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t deadline,
                  LRESULT* result) {
  auto target = ThreadQueue::Find(w.threadId);
  if (!target) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = w.hwnd;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->senderProcessId = platform::win::CurrentProcessId();
  if (msg == WM_COPYDATA && lParam) {
    // The receiver gets its own copy, so a sender that gives up waiting frees nothing in use.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds->lpData && cds->cbData)
      sent->data.assign(static_cast<const uint8_t*>(cds->lpData),
                        static_cast<const uint8_t*>(cds->lpData) + cds->cbData);
    // Built only after `data` is filled, because it points into that buffer. lParam then points at
    // this struct inside the SentMessage, so both live as long as someone holds the message.
    sent->copyData =
        COPYDATASTRUCT{cds->dwData, cds->cbData, sent->data.empty() ? nullptr : sent->data.data()};
    sent->lParam = reinterpret_cast<LPARAM>(&sent->copyData);
  }
  auto& self = ThreadQueue::Current();
  sent->replyQueue = self.shared_from_this();
  target->Deliver(sent);
  if (!self.WaitForReply(*sent, deadline)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // The wait can also end without the message having been delivered; that counts as failure and
  // leaves `result` untouched.
  if (!sent->delivered) return false;
  if (result) *result = sent->result;
  return true;
}

}  // namespace

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

namespace {

// `mark` travels with the message inside this process.
BOOL PostMarked(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD mark) {
  if (!hwnd) return PostThreadMessageW(ThisThread(), msg, wParam, lParam);
  std::shared_ptr<ThreadQueue> queue;
  // OwnProc can answer from the cache. It is also null for an own window without a procedure, so
  // OwnedByOrQueue settles ownership and fills `queue` in the same locked lookup.
  if (OwnProc(hwnd) || Reg().OwnedByOrQueue(hwnd, ThisThread(), &queue)) {
    ThreadQueue::Current().PostOwn(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}, mark});
    return TRUE;
  }
  if (queue) {
    queue->Post(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}, mark});
    return TRUE;
  }
  if (Reg().Exists(hwnd)) return FALSE;  // its thread has ended
  if (IsForeign(hwnd)) {
    DWORD error = 0;
    if (RemoteWindows::Instance().Post(hwnd, msg, wParam, lParam, &error)) return TRUE;
    SetLastError(error);
    return FALSE;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMarked(hwnd, msg, wParam, lParam, 0);
}

// The characters are noted before the message is posted, so the mark is already known to
// KeyTranslations when the target thread reads the key. It travels in lPrivate, from which
// TranslateMessage takes it.
BOOL platform::win::PostKeyDown(HWND target, UINT msg, WPARAM vk, LPARAM lParam, std::u16string text) {
  return PostMarked(target, msg, vk, lParam, KeyTranslations::Instance().Note(std::move(text)));
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto queue =
      threadId == ThisThread() ? ThreadQueue::Current().shared_from_this() : ThreadQueue::Find(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->Post(MSG{nullptr, msg, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

// Own windows are called directly, ahead of anything queued; for other threads the caller blocks
// without a time limit. A failed send returns 0, which a procedure may also answer, so 0 alone
// does not show failure.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (WNDPROC proc = OwnProc(hwnd)) return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
  auto rec = Reg().Snapshot(hwnd);
  if (rec) {
    if (rec->threadId == ThisThread()) return CallWindowProcW(rec->proc, hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    SendToThread(*rec, msg, wParam, lParam, 0, &result);
    return result;
  }
  if (IsForeign(hwnd)) {
    DWORD error = 0;
    auto r = RemoteWindows::Instance().Send(hwnd, msg, wParam, lParam, 0, &error);
    if (!r) SetLastError(error);
    return r.value_or(0);
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// Returns whether the send succeeded and passes the procedure's answer through `result`, so an
// answer of 0 is not mistaken for failure. A window of the calling thread is called directly, and
// the timeout does not limit it.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
  if (result) *result = 0;
  auto rec = Reg().Snapshot(hwnd);
  if (rec) {
    LRESULT r = 0;
    if (rec->threadId == ThisThread()) {
      r = CallWindowProcW(rec->proc, hwnd, msg, wParam, lParam);
    } else {
      // SendToThread takes an absolute time, while the caller gives a duration. A timeout of 0 is
      // raised to 1 ms: at clock 5000, 200 gives deadline 5200 and 0 gives 5001.
      const uint64_t deadline = platform::MonotonicMs() + (timeoutMs ? timeoutMs : 1);
      if (!SendToThread(*rec, msg, wParam, lParam, deadline, &r)) return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  if (IsForeign(hwnd)) {
    DWORD error = 0;
    // This takes a duration, not a deadline. SendMessageW passes 0 here, so a timeout of 0 is
    // raised to 1 to keep the two apart.
    auto r = RemoteWindows::Instance().Send(hwnd, msg, wParam, lParam, timeoutMs ? timeoutMs : 1, &error);
    if (!r) {
      SetLastError(error);
      return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(*r);
    return 1;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // -1 keeps the error distinct from FALSE, on which a message loop ends; a loop that tests only
  // for non-zero would keep running.
  if (!msg) return -1;
  return ThreadQueue::Current().Get(msg, platform::win::MessageFilter{hwnd, filterMin, filterMax}) ? TRUE
                                                                                                   : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG scratch;
  // A caller may pass null just to test for a message; the scratch MSG gives Peek somewhere to
  // write.
  return ThreadQueue::Current().Peek(msg ? msg : &scratch,
                                     platform::win::MessageFilter{hwnd, filterMin, filterMax}, removeFlags)
             ? TRUE
             : FALSE;
}

// The display noted the characters of each key-down as it read the key; they are posted only for
// key-downs that reach here, and ahead of the input queued behind the key.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const std::u16string text = platform::win::KeyTranslations::Instance().Take(msg->lPrivate);
  if (text.empty() || !msg->hwnd) return FALSE;
  const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  if (OwnProc(msg->hwnd)) {
    // Each message goes to the front of the queue, so the text is walked backwards: for "ab", b is
    // posted first, a then lands ahead of it, and the loop reads a, b.
    for (auto it = text.rbegin(); it != text.rend(); ++it)
      ThreadQueue::Current().PostOwnFirst(MSG{msg->hwnd, charMsg, *it, msg->lParam, 0, {0, 0}});
  } else {
    for (char16_t ch : text) PostMessageW(msg->hwnd, charMsg, ch, msg->lParam);
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // The window may have been destroyed while the message was queued, so the callback runs only
    // if this thread still owns it; a timer without a window has nothing to check.
    if (!msg->hwnd || Reg().IsOwnedBy(msg->hwnd, ThisThread()))
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  // Null for windows of other threads as well: a message is dispatched only on the thread that
  // owns its window.
  WNDPROC proc = OwnProc(msg->hwnd);
  return proc ? CallWindowProcW(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue::Current().PostQuit(exitCode);
}

BOOL WaitMessage() {
  ThreadQueue::Current().WaitForMessage();
  return TRUE;
}

BOOL InSendMessage() {
  return platform::win::CurrentSentMessage() ? TRUE : FALSE;
}

DWORD GetMessageTime() {
  return ThreadQueue::Current().lastMessageTime();
}

// A window's timer is kept in the queue of the thread that owns the window, whichever thread
// calls. Without a window it belongs to the calling thread.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!hwnd) return ThreadQueue::Current().SetTimer(nullptr, id, elapseMs, proc);
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto queue = ThreadQueue::Find(rec->threadId);
  if (!queue) return 0;
  UINT_PTR r = queue->SetTimer(hwnd, id, elapseMs, proc);
  // To the caller 0 means failure, so a 0 from the queue is reported as 1.
  return r ? r : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) return ThreadQueue::Current().KillTimer(nullptr, id) ? TRUE : FALSE;
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return FALSE;
  auto queue = ThreadQueue::Find(rec->threadId);
  return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

namespace platform {

DWORD CurrentSenderProcessId() {
  if (auto* sent = win::CurrentSentMessage()) return sent->senderProcessId;
  return platform::win::CurrentProcessId();
}

// Borrows the sent-message path to run `fn` on the owner's thread, and waits for it. False means
// the window is unknown or the call was not delivered.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return false;
  if (rec->threadId == ThisThread()) {
    fn();
    return true;
  }
  auto target = ThreadQueue::Find(rec->threadId);
  if (!target) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->senderProcessId = platform::win::CurrentProcessId();
  // `fn` is captured by reference, which holds only because the wait below has no deadline; with
  // one, the caller could return and leave the queued call with a dangling reference.
  sent->call = [&fn] {
    fn();
    return LRESULT{0};
  };
  auto& self = ThreadQueue::Current();
  sent->replyQueue = self.shared_from_this();
  target->Deliver(sent);
  self.WaitForReply(*sent, 0);
  return sent->delivered;
}

void AddMessageLoopSource(int fd, std::function<void()> onReadable) {
  win::AddLoopSource(fd, std::move(onReadable));
}

void RemoveMessageLoopSource(int fd) {
  win::RemoveLoopSource(fd);
}

}  // namespace platform
