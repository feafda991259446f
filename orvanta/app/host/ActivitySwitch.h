// The server's activity switches (which games, panels and events the room shows) and the two
// wealth thresholds of the contribution panel, fed by the host's 03 BB packets.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/Singleton.h"

// Made by the application object at start-up; GetInstance() is null before and after.
class CActivitySwitch : public Singleton<CActivitySwitch> {
 public:
  CActivitySwitch() = default;

  uint8_t IsOpen(int id) const;
  // A forwarded 03 BB packet: key at offset 10, value text at offset 78.
  void OnKeyValue(const uint8_t* packet, uint32_t length);

  uint32_t m_dwWealthLevelThreshold = 0;
  uint32_t m_dwWealthStarThreshold = 0;
  const std::map<int, uint8_t>& switches() const { return m_mapSwitches; }

 private:
  std::map<int, uint8_t> m_mapSwitches;
};

// The id of a switch name as the server writes it; 0 for names that are not switches.
int GetActivitySwitchId(const std::u16string& name);

// Tells the part of the room that shows switch `index` + 1 about its new state.
void ApplyActivitySwitch(uint8_t state, int index);
