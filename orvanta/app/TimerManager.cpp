/*
 * Instance creates its static manager on first use; OnTick does nothing.
 */
#include "orvanta/app/TimerManager.h"

CTimerManager& CTimerManager::Instance() {
  static CTimerManager manager;
  return manager;
}

void CTimerManager::OnTick() {}
