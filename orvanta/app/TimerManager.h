// The software timer manager, ticked every 20 ms by the main frame.
#pragma once

class CTimerManager {
 public:
  static CTimerManager& Instance();
  void OnTick();
};
