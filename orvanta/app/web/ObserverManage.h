// Results produced anywhere (HTTP threads, software timers) reach their callbacks on the UI thread
// through this registry, keyed by event id.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "common/Singleton.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/win/types.h"

using ObserverCallback = std::function<bool(int entryId, int ok, const uint8_t* data, unsigned long size)>;

class CObserverManage : public Singleton<CObserverManage> {
 public:
  static constexpr uint32_t kPurgeIntervalMs = 300000;

  CObserverManage();

  int AddObserver(int eventId, ObserverCallback callback);
  // Entry -1: every entry of the event. The entries go at once, or as soon as the delivery of the
  // event that is running returns; an event without entries goes with them.
  void RemoveObserver(int eventId, int entryId);
  // Callable from any thread; the callbacks always run on the UI thread.
  void Notify(int eventId, int ok, const uint8_t* data, unsigned long size);
  int NextEventId() { return static_cast<int>(++m_nEventCounter); }

  size_t EventCount() const { return m_mapRegistry.size(); }

 private:
  struct Entry {
    ObserverCallback callback;
    int eventId;
    int entryId;
    uint8_t removed;
  };
  void Purge();
  bool Delivering(int eventId) const;
  // Erases the removed entries of the event, and the event once empty, unless it is being delivered.
  void Sweep(std::map<int, std::map<int, Entry>>::iterator event);

  std::map<int, std::map<int, Entry>> m_mapRegistry;
  std::vector<int> m_delivering;  // the events whose callbacks run, outermost first
  std::atomic<int32_t> m_nEntryCounter{1};
  std::atomic<int32_t> m_nEventCounter{0x11000000};
  DWORD m_dwUiThread;
  uint32_t m_dwLastPurge;
};

// Hands a worker's result to the UI thread: sends WM_OBSERVER_NOTIFY to `frame` and waits until
// the result was delivered (or the frame is gone).
void SendObserverResult(HWND frame, int eventId, int ok, const uint8_t* data, unsigned long size);

// The registrations an owner keeps so that, once it is gone, nothing calls it back.
class CObserverSet {
 public:
  ~CObserverSet() { RemoveAllObservers(); }
  int AddObserver(int eventId, ObserverCallback callback);
  void RemoveObserver(int eventId, int entryId);
  void RemoveAllObservers();
  const std::set<std::pair<int, int>>& registrations() const { return m_setRegs; }

 private:
  std::set<std::pair<int, int>> m_setRegs;
};

// Software timers delivered as observer callbacks: every 3,000 ms, or once.
class CTimerObserver : public ITimerCallBack {
 public:
  ~CTimerObserver() override;
  int AddTimer(bool once, std::function<void(int)> callback);
  // Stops the timer and drops its registration; a one-shot does this itself once it has fired.
  void KillTimer(int id);
  int OnTimer(UINT id) override;
  size_t TimerCount() const { return m_observers.registrations().size(); }

 private:
  CObserverSet m_observers;
};
