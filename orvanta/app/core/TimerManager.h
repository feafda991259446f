// Software timers: one list of entries ticked every 20 ms by the main frame's IDT_SOFT_TIMERS.
#pragma once

#include <cstdint>
#include <list>

#include "common/Singleton.h"
#include "platform/win/types.h"

class ITimerCallBack {
 public:
  // Stops every timer of the object, so no tick reaches it once it is gone.
  virtual ~ITimerCallBack();
  virtual int OnTimer(UINT id) = 0;
};

struct TimerEntry {
  ITimerCallBack* pCallBack;
  int nId;
  uint32_t dwInterval;
  uint32_t dwElapsed;
  uint8_t byFlag;  // above 2: the time spent in callbacks counts too
  int bActive;
  uint64_t nArmedInTick = 0;  // serial of the tick whose callback (re)armed it; 0: armed outside ticks
};

// Made by the application object before anything that sets timers, and destroyed after it.
class CTimerManager : public Singleton<CTimerManager> {
 public:
  CTimerManager();
  ~CTimerManager() override;

  void SetTimer(ITimerCallBack* callBack, int id, uint32_t intervalMs, uint8_t flag);
  void KillTimer(ITimerCallBack* callBack, int id);  // id -1: every timer of the object
  int OnTick();

  const std::list<TimerEntry>& entries() const { return m_lstTimers; }

 private:
  std::list<TimerEntry> m_lstTimers;
  uint32_t m_dwLastTick;
  int m_nTickDepth = 0;         // above 1 while a callback's modal loop ticks inside a tick
  uint64_t m_nTickSerial = 0;   // ticks begun
  uint64_t m_nRunningTick = 0;  // serial of the innermost tick running, 0 outside ticks
};
