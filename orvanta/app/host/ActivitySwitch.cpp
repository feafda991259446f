/*
 * Parses the switch text of a 03 BB packet into a map from switch id to state and tells the room
 * about the changes. OnKeyValue looks each name up with GetActivitySwitchId, stores a changed
 * state and passes ids 1 to 21 to ApplyActivitySwitch, which picks the room call. The same text
 * can carry the two wealth thresholds. The map lasts from packet to packet, while the thresholds
 * are worked out afresh each time.
 */
#include "orvanta/app/host/ActivitySwitch.h"

#include <cstring>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/win/win32.h"

namespace {

// The names the server gives its switches, in the order they are compared. The last one is a
// retired switch: the server still sends it and nothing reads it.
struct SwitchName {
  const char16_t* name;
  int id;
};
constexpr SwitchName kSwitchNames[25] = {
    {u"game_racing", 1},  {u"game_dice", 2},     {u"game_cards", 3},    {u"game_fishing", 4},
    {u"game_slots", 5},   {u"game_horses", 6},   {u"game_quiz", 7},     {u"guard_list", 8},
    {u"lottery", 9},      {u"hairy_crab", 10},   {u"scene_gift92", 11}, {u"double_button", 12},
    {u"fans_task", 13},   {u"bonus_chat", 14},   {u"bonus_button", 15}, {u"sign_in", 16},
    {u"game_farm", 17},   {u"game_pets", 18},    {u"lucky_wheel", 19},  {u"vote", 20},
    {u"rank_tab", 21},    {u"treasure_box", 22}, {u"wish_wall", 23},    {u"festive_border", 24},
    {u"old_activity", 0},
};

constexpr char kKey[] = "actionType_keyvalue";

// Raises `threshold` to the number after `marker` in `name`, when the name holds the marker.
void RaiseThreshold(const std::string& name, const char* marker, uint32_t* threshold) {
  // The digits follow the marker directly, so "rank_wealthlevel12" gives 12. Keeping the largest
  // makes the order of the items irrelevant.
  size_t at = name.find(marker);
  if (at == std::string::npos) return;
  const uint32_t value = static_cast<uint32_t>(platform::Atoi32(name.c_str() + at + strlen(marker)));
  if (value > *threshold) *threshold = value;
}

}  // namespace

// Case is ignored. The retired name also gives 0, so callers skip it just like an unknown one.
int GetActivitySwitchId(const std::u16string& name) {
  for (const auto& entry : kSwitchNames)
    if (platform::WideCompareNoCase(entry.name, name.c_str()) == 0) return entry.id;
  return 0;
}

uint8_t CActivitySwitch::IsOpen(int id) const {
  // Uses find rather than operator[], so asking about an id adds no entry; one not yet received
  // counts as closed.
  auto it = m_mapSwitches.find(id);
  return it == m_mapSwitches.end() ? 0 : it->second;
}

void CActivitySwitch::OnKeyValue(const uint8_t* packet, uint32_t length) {
  uint32_t level = 0, star = 0;
  // Reads zero-terminated text from `offset` up to `limit` or the packet's end. A null or short
  // packet gives an empty string, which then fails the key comparison.
  auto text = [&](uint32_t offset, uint32_t limit) {
    if (!packet || offset >= length) return std::string();
    const uint32_t end = std::min(limit, length);
    return std::string(reinterpret_cast<const char*>(packet + offset),
                       strnlen(reinterpret_cast<const char*>(packet + offset), end - offset));
  };
  if (text(10, 74) == kKey) {
    const std::string value = text(78, UINT32_MAX);
    // Only items followed by a blank count.
    for (size_t pos = 0, blank; (blank = value.find(' ', pos)) != std::string::npos; pos = blank + 1) {
      const std::string item = value.substr(pos, blank - pos);
      // The first colon must be the last but one character: "vote:1" has 6 characters and its
      // colon at 4. The size test comes first so that size() - 2 can't wrap.
      if (item.size() < 3 || item.find(':') != item.size() - 2) continue;
      const char digit = item.back();
      if (digit != '0' && digit != '1') continue;
      const uint8_t state = digit == '1' ? 1 : 0;
      const std::string name = item.substr(0, item.size() - 2);
      const int id = GetActivitySwitchId(platform::AnsiToWide(name));
      // An unseen id already reads as 0, so a first "0" for it changes nothing and the room isn't
      // called.
      if (id != 0 && state != IsOpen(id)) {
        // Stored before the room is told, so a call back into IsOpen sees the new state.
        m_mapSwitches[id] = state;
        if (id >= 1 && id <= 21) ApplyActivitySwitch(state, id - 1);
      } else if (state == 1) {
        RaiseThreshold(name, "rank_wealthlevel", &level);
        RaiseThreshold(name, "rank_wealthstar", &star);
      }
    }
  }
  if (level != m_dwWealthLevelThreshold || star != m_dwWealthStarThreshold) {
    m_dwWealthLevelThreshold = level;
    m_dwWealthStarThreshold = star;
    if (LiveRoomWindow()) RoomServices().RefreshWealthGatedPanels();
  }
}

void ApplyActivitySwitch(uint8_t state, int index) {
  if (!LiveRoomWindow()) return;
  IRoomServices& room = RoomServices();
  // `index` counts from zero, the cases are switch ids. Ids without a case, such as 9 or 20, live
  // only in the map.
  switch (index + 1) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 17:
    case 18: room.RelayoutGameButtons(); break;
    case 8: room.UpdateGuardListVisibility(); break;
    case 10: room.OnHairyCrabSwitchChanged(); break;
    case 12: room.UpdateDoubleButton(); break;
    case 13: room.ShowFansTaskButton(state != 0); break;
    case 14:
    case 15: room.UpdateBonusButton(); break;
    case 21: room.SetActivityTabItem(102, state != 0, CString(u"排行榜")); break;
    default: break;
  }
}
