/*
 * Keeps callbacks under an event id and an entry id, and calls those of an event on the UI thread;
 * a result from another thread travels there as a window message. Removal has two steps: an entry
 * is marked, then erased once no delivery is walking its event. The maps have no lock, so entries
 * must be added and removed on the UI thread. On top of this, a set remembers its owner's entries
 * to remove them together, and timers use their id as the event id.
 */
#include "orvanta/app/web/ObserverManage.h"

#include <algorithm>

#include "orvanta/app/core/AppMessages.h"
#include "platform/mfc/cwinapp.h"
#include "platform/win/win32.h"

namespace {
// 1 while no delivery is running: only then may removed entries be erased.
uint8_t g_byDeliveryIdle = 1;
}  // namespace

// The thread that creates the registry counts as the UI thread from then on.
CObserverManage::CObserverManage() : m_dwUiThread(GetCurrentThreadId()), m_dwLastPurge(GetTickCount()) {}

// Ids grow across all events, so an entry added to an event during its delivery sorts last and is
// still called in that delivery.
int CObserverManage::AddObserver(int eventId, ObserverCallback callback) {
  const int entryId = ++m_nEntryCounter;
  m_mapRegistry[eventId][entryId] = Entry{std::move(callback), eventId, entryId, 0};
  return entryId;
}

// An entryId of -1 removes every entry of the event, whoever added it.
void CObserverManage::RemoveObserver(int eventId, int entryId) {
  auto event = m_mapRegistry.find(eventId);
  if (event == m_mapRegistry.end()) return;
  for (auto& [id, entry] : event->second)
    if (entryId == -1 || id == entryId) entry.removed = 1;
  Sweep(event);
}

// An event delivered again from inside its own callback is listed twice, so the inner end leaves
// the outer delivery protected.
bool CObserverManage::Delivering(int eventId) const {
  return std::find(m_delivering.begin(), m_delivering.end(), eventId) != m_delivering.end();
}

void CObserverManage::Sweep(std::map<int, std::map<int, Entry>>::iterator event) {
  // A running delivery walks the event's entries and re-finds its place by id after each call; it
  // must find the event itself still there.
  if (Delivering(event->first)) return;
  std::erase_if(event->second, [](const auto& e) { return e.second.removed != 0; });
  if (event->second.empty()) m_mapRegistry.erase(event);
}

// SendMessageW waits for the receiver, so the result may live on this stack; the pointer is good
// only during the call.
void SendObserverResult(HWND frame, int eventId, int ok, const uint8_t* data, unsigned long size) {
  ObserverResult result{eventId, ok, const_cast<uint8_t*>(data), size};
  if (frame) SendMessageW(frame, WM_OBSERVER_NOTIFY, reinterpret_cast<WPARAM>(&result), 0);
}

void CObserverManage::Notify(int eventId, int ok, const uint8_t* data, unsigned long size) {
  if (GetCurrentThreadId() != m_dwUiThread) {
    CWnd* frame = AfxGetMainWnd();
    SendObserverResult(frame ? frame->m_hWnd : nullptr, eventId, ok, data, size);
    return;
  }
  auto event = m_mapRegistry.find(eventId);
  if (event != m_mapRegistry.end()) {
    m_delivering.push_back(eventId);
    auto& entries = event->second;
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.removed) {
        it = g_byDeliveryIdle ? entries.erase(it) : std::next(it);
        continue;
      }
      // Copy: the callback may register or remove entries of this event.
      ObserverCallback callback = it->second.callback;
      const int entryId = it->first;
      // Saved and put back, not set to 1: after a nested delivery the flag must stay 0 for the
      // outer one.
      const uint8_t outermost = g_byDeliveryIdle;
      g_byDeliveryIdle = 0;
      callback(entryId, ok, data, size);
      g_byDeliveryIdle = outermost;
      // Looks up the next place by id: with entries 4, 7 and 9, the walk goes on at 9 after 7,
      // even if 7 was marked meanwhile.
      it = entries.upper_bound(entryId);
    }
    // Must come before the sweep, which skips an event still listed here.
    m_delivering.pop_back();
    // A request's entry removes itself when its answer is delivered: it goes now, not at a purge.
    Sweep(event);
  }
  Purge();
}

void CObserverManage::Purge() {
  const uint32_t now = GetTickCount();
  if (!(now > m_dwLastPurge + kPurgeIntervalMs)) return;
  m_dwLastPurge = now;
  for (auto event = m_mapRegistry.begin(); event != m_mapRegistry.end();) {
    // An outer delivery still holds a reference to this event's entries, so the event stays even
    // when empty.
    if (Delivering(event->first)) {
      ++event;
      continue;
    }
    if (g_byDeliveryIdle) std::erase_if(event->second, [](const auto& e) { return e.second.removed != 0; });
    event = event->second.empty() ? m_mapRegistry.erase(event) : std::next(event);
  }
}

// Returns 0 and records nothing when there is no registry.
int CObserverSet::AddObserver(int eventId, ObserverCallback callback) {
  CObserverManage* registry = CObserverManage::GetInstance();
  if (!registry) return 0;
  const int entryId = registry->AddObserver(eventId, std::move(callback));
  m_setRegs.insert({eventId, entryId});
  return entryId;
}

void CObserverSet::RemoveObserver(int eventId, int entryId) {
  std::erase_if(m_setRegs,
                [&](const auto& r) { return r.first == eventId && (entryId == -1 || r.second == entryId); });
  if (CObserverManage* registry = CObserverManage::GetInstance()) registry->RemoveObserver(eventId, entryId);
}

void CObserverSet::RemoveAllObservers() {
  if (CObserverManage* registry = CObserverManage::GetInstance())
    for (const auto& [eventId, entryId] : m_setRegs) registry->RemoveObserver(eventId, entryId);
  m_setRegs.clear();
}

// The timers go first, because their ids are read from the registrations that the last step
// clears.
CTimerObserver::~CTimerObserver() {
  if (CTimerManager* timers = CTimerManager::GetInstance())
    for (const auto& [eventId, entryId] : m_observers.registrations()) timers->KillTimer(this, eventId);
  m_observers.RemoveAllObservers();
}

// Each tick reaches the callback through OnTimer and Notify. A one-time timer is killed after its
// callback returns, so that callback must not destroy this object.
int CTimerObserver::AddTimer(bool once, std::function<void(int)> callback) {
  CObserverManage* registry = CObserverManage::GetInstance();
  if (!registry) return 0;
  const int id = registry->NextEventId();
  m_observers.AddObserver(
      id, [this, id, once, callback = std::move(callback)](int, int, const uint8_t*, unsigned long) {
        callback(id);
        if (once) KillTimer(id);
        return true;
      });
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, id, 3000, 1);
  return id;
}

// Called from the timer's own callback, this only marks the entry; it is erased when the delivery
// ends.
void CTimerObserver::KillTimer(int id) {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, id);
  m_observers.RemoveObserver(id, -1);
}

int CTimerObserver::OnTimer(UINT id) {
  if (CObserverManage* registry = CObserverManage::GetInstance())
    registry->Notify(static_cast<int>(id), 0, nullptr, 0);
  return 1;
}
