#include "orvanta/app/core/TimerManager.h"

#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/mfc/cwinapp.h"
#include "platform/win/win32.h"

ITimerCallBack::~ITimerCallBack() {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
}

CTimerManager::CTimerManager() : m_dwLastTick(GetTickCount()) {}

CTimerManager::~CTimerManager() {
  m_lstTimers.clear();
  if (CWnd* main = AfxGetMainWnd(); main && IsWindow(main->m_hWnd)) main->KillTimer(IDT_SOFT_TIMERS);
}

void CTimerManager::SetTimer(ITimerCallBack* callBack, int id, uint32_t intervalMs, uint8_t flag) {
  if (!callBack || id == 0 || intervalMs == 0) return;
  for (TimerEntry& entry : m_lstTimers) {
    if (entry.pCallBack == callBack && entry.nId == id) {
      entry.dwInterval = intervalMs;
      entry.byFlag = flag;
      entry.dwElapsed = 0;
      entry.bActive = 1;
      entry.nArmedInTick = m_nRunningTick;
      if (intervalMs < 25)
        WriteLog("[%s] 检测到间隔很短的定时器：nIDEvent=%d，uElapse=%d\n", "CTimerManager::SetTimer", id,
                 static_cast<int>(intervalMs));
      return;
    }
  }
  m_lstTimers.push_back(TimerEntry{callBack, id, intervalMs, 0, flag, 1, m_nRunningTick});
  if (m_lstTimers.size() == 1) {
    if (CWnd* main = AfxGetMainWnd()) main->SetTimer(IDT_SOFT_TIMERS, 20, nullptr);
    m_dwLastTick = GetTickCount();
  }
}

void CTimerManager::KillTimer(ITimerCallBack* callBack, int id) {
  for (TimerEntry& entry : m_lstTimers) {
    if (entry.pCallBack != callBack) continue;
    if (id == -1 || entry.nId == id) {
      entry.bActive = 0;
      entry.dwElapsed = 0;
      if (id != -1) return;
    }
  }
}

int CTimerManager::OnTick() {
  const uint32_t now = GetTickCount();
  const uint32_t delta = now - m_dwLastTick;  // unsigned: right across the tick counter's wrap
  m_dwLastTick = now;
  uint32_t mark = now;
  // Killed entries are only marked, and only the outermost tick frees them: a tick nested in a
  // callback's modal loop would free the entry the outer walk stands on.
  if (m_nTickDepth == 0) m_lstTimers.remove_if([](const TimerEntry& e) { return !e.bActive; });
  // A timer armed while this tick runs waits for the next tick: the time this tick brings in passed
  // before it existed, and after a long stall it would fire at once, again and again when its own
  // callback arms the next one. A tick nested in a callback's modal loop has a later serial, so it
  // does tick the timers armed before it, those of the outer tick included: the loop's own timers
  // keep running while the loop lasts.
  const uint64_t serial = ++m_nTickSerial;
  const uint64_t outer = m_nRunningTick;
  m_nRunningTick = serial;
  ++m_nTickDepth;
  for (auto it = m_lstTimers.begin(); it != m_lstTimers.end(); ++it) {
    if (!it->bActive || it->nArmedInTick >= serial) continue;
    it->dwElapsed += delta;
    if (it->dwElapsed > it->dwInterval) {
      it->dwElapsed %= it->dwInterval;
      mark = GetTickCount();
      it->pCallBack->OnTimer(static_cast<UINT>(it->nId));
    }
  }
  --m_nTickDepth;
  m_nRunningTick = outer;
  if (m_lstTimers.empty()) {
    if (m_nTickDepth > 0) return 1;
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->KillTimer(IDT_SOFT_TIMERS);
    return 1;
  }
  const uint32_t spent = GetTickCount() - mark;
  for (TimerEntry& entry : m_lstTimers)
    if (entry.byFlag > 2 && entry.nArmedInTick < serial) entry.dwElapsed += spent;
  return 1;
}
