// Shared pieces of the room events' tests: the live room with the switches, the host records and the
// software timers at hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvanta/app/host/ActivitySwitch.h"
#include "platform/win/clock.h"
#include "testing/room_fixture.h"

namespace events_test {

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Sets one activity switch as the host's 03 BB packet does.
inline void SetSwitch(const char* name, bool on) {
  const std::string value = std::string(name) + (on ? ":1 " : ":0 ");
  Bytes packet(78 + value.size() + 1, 0);
  packet[0] = 0x03;
  packet[1] = 0xBB;
  static const char kKey[] = "actionType_keyvalue";
  memcpy(packet.data() + 10, kKey, sizeof kKey - 1);
  memcpy(packet.data() + 78, value.data(), value.size());
  CActivitySwitch::GetInstance()->OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
}

class EventsRoom : public orvanta_test::RoomFixture {
 protected:
  bool TimerActive(const ITimerCallBack* owner, int id) const {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == owner && e.nId == id && e.bActive) return true;
    return false;
  }
  std::vector<Bytes> RecordsOfKind(uint16_t kind) const {
    std::vector<Bytes> out;
    for (const Bytes& r : host_.records)
      if (r.size() >= 2 && r[0] == (kind & 0xFF) && r[1] == (kind >> 8)) out.push_back(r);
    return out;
  }
  POINT ScreenPoint(CSkinObjResBaseCom* control) const {
    const RECT r = control->GetRect();
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd(), &p);
    return p;
  }
};

}  // namespace events_test
