/*
 * Builds the gift catalogue in m_items, keyed by item id, from sources that arrive separately, and
 * answers queries on it. The channel's item list empties the map and starts the round: it loads
 * the local scene file, queries the host and requests the web scene list. Those three lists each
 * set a flag of their own, and an item is available only with all three set. Host packets change
 * only items already in the map. Time windows drive one timer, which refreshes the marks in the
 * room's gift lists and arms itself for the next boundary.
 */
#include "orvanta/room/model/ChannelSceneHelper.h"

#include <json/json.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/XmlFile.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/win/files.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kBoundaryTimer = 1;
// One entry is 15 bytes: item id 4, fateValue 4, extFlag 1, extShort 2, extValue 4. The entries
// start at byte 8, after the 16-bit count at byte 6.
constexpr uint32_t kItemValuesEntry = 15;
constexpr uint32_t kItemValuesFirst = 8;
// One window is five 32-bit fields: start, end, type, value, item id. The entries start at byte
// 22; the count is at byte 14.
constexpr uint32_t kWindowEntry = 20;
constexpr uint32_t kWindowsFirst = 22;
constexpr uint64_t kMaxBoundaryWaitMs = 24ull * 60 * 60 * 1000;

bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id);
}

// Seconds from `now` to the window's next boundary, none when both lie behind.
std::optional<uint32_t> DelayToBoundary(uint32_t start, uint32_t end, uint32_t now) {
  // For a window from 100 to 200, now 50 gives 50, now 150 gives 50 and now 200 gives none. Each
  // subtraction follows its own comparison, so the unsigned result cannot wrap.
  if (start > now) return start - now;
  if (end > now) return end - now;
  return std::nullopt;
}

void KeepSmaller(std::optional<uint32_t>& best, std::optional<uint32_t> delay) {
  if (delay && (!best || *delay < *best)) best = delay;
}

}  // namespace

bool SceneItemInfo::IsAvailableNow() const {
  return IsAvailableAt(GetServerTime());
}

// Both ends of the offer period are excluded: with 100 and 200 the item is offered from 101 to
// 199.
bool SceneItemInfo::IsAvailableAt(uint32_t now) const {
  if (!listed || !inSceneList || !inSceneXml) return false;
  if (starttime != 0 && starttime >= now) return false;
  if (endtime != 0 && endtime <= now) return false;
  // For item 92 the switch decides in place of visiblePC; the flags and the period above still
  // apply to it.
  if (itemid == 92) return SwitchOpen(11);
  return visiblePC == 1;
}

uint32_t SceneItemInfo::GetCurrentWindowValue() const {
  return GetWindowValueAt(GetServerTime());
}

// Windows are tried in arrival order, so where two overlap the earlier arrival answers. At exactly
// the start second a window does not count yet.
uint32_t SceneItemInfo::GetWindowValueAt(uint32_t now) const {
  for (const SceneTimeWindow& window : windows)
    if (window.value != 0 && window.start < now && now < window.end) return window.value;
  return 0;
}

// This clock serves the pruning of windows and the timer. IsAvailableNow and GetCurrentWindowValue
// call GetServerTime themselves, so a clock set for tests does not reach them.
CChannelSceneHelper::CChannelSceneHelper() : m_clock(GetServerTime) {}

CChannelSceneHelper::~CChannelSceneHelper() {
  // Unregisters only itself: a second helper that ends must not take away the catalogue another
  // one installed.
  if (GetGiftCatalogue() == this) SetGiftCatalogue(nullptr);
}

CChannelSceneHelper* GetChannelSceneHelper() {
  static CChannelSceneHelper helper;
  // A function-local static is initialised once, so the helper is registered on the first call and
  // later calls do not overwrite a catalogue set since.
  static const bool installed = (SetGiftCatalogue(&helper), true);
  (void)installed;
  return &helper;
}

bool CanSelectItemCount(uint32_t itemId) {
  switch (itemId) {
    case 37:
    case 48:
    case 59:
    case 81:
    case 86:
    case 94:
    case 113:
    case 126:
    case 127: return false;
    default: return true;
  }
}

// Creates a zeroed record for a new id and keeps itemid equal to the map key. A record may thus
// exist with only one source's fields filled.
SceneItemInfo& CChannelSceneHelper::Record(uint32_t itemId) {
  SceneItemInfo& record = m_items[itemId];
  record.itemid = itemId;
  return record;
}

bool CChannelSceneHelper::OnReturnPresentItemInfoList(
    const KChannelMsg::ReturnPresentItemInfoListKChannel& message) {
  // Besides the prices this drops scene names, host values and time windows, which must arrive
  // anew. It also ends the life of the records, so a pointer from FindSceneItem must not be kept
  // across this call.
  m_items.clear();
  for (const auto& item : message.arryiteminfos()) {
    SceneItemInfo& record = Record(item.itemid());
    record.listed = 1;
    record.price = item.price();
    record.basegold = item.basegold();
    record.singergrowth = item.singergrowth();
    record.channelgrowth = item.channelgrowth();
    record.levellimit = item.levellimit();
    record.dailypresentlimit = item.dailypresentlimit();
    record.starttime = item.starttime();
    record.endtime = item.endtime();
  }
  // Runs after the clear, or its fields would be lost. If loading fails, inSceneXml stays 0 and no
  // item counts as available.
  LoadSceneConfigXml();

  // The map is filled before this query goes out, because UpdateItemsFromHost skips ids it does
  // not find.
  const uint8_t valuesQuery[6] = {0x21, 0x87, 0, 0, 0, 0};
  SendHostPacket(valuesQuery, sizeof valuesQuery);

  const CSetupConfig* config = GetSetupConfig();
  const std::string url = config ? config->SceneListUrl : "";
  m_http.RegGetHttpDataObserver(url.c_str(), [this](bool ok, const uint8_t* data, unsigned long size) {
    return OnSceneListReply(ok, data, size);
  });

  if (SwitchOpen(21)) {
    // Two command bytes, then four 32-bit numbers with the low byte first, 18 bytes in all; 130
    // goes out as 82 00 00 00 in hex.
    std::vector<uint8_t> packet = {0x24, 0x41};
    for (uint32_t v : {0u, 255u, 4u, 130u})
      for (int i = 0; i < 4; ++i) packet.push_back(static_cast<uint8_t>(v >> (8 * i)));
    SendHostPacket(packet.data(), static_cast<uint32_t>(packet.size()));
  }
  return true;
}

// A failed or unreadable reply is only logged: the gift lists below are rebuilt in that case too,
// from whatever the map holds.
bool CChannelSceneHelper::OnSceneListReply(bool ok, const unsigned char* data, unsigned long size) {
  Json::Value root;
  std::string errors;
  const char* text = reinterpret_cast<const char*>(data);
  if (!ok || !data) {
    WriteLog("[CChannelSceneHelper] 礼物列表请求失败\n");
  } else if (!ParseJsonText(text, text + size, root, &errors) || !root.isObject()) {
    WriteLog("[CChannelSceneHelper] 礼物列表不可用: %s\n", errors.c_str());
  } else {
    const Json::Value& list = root["pSceneList"];
    if (list.isArray()) {
      for (const Json::Value& element : list) {
        // A member of the wrong type ends the reading there, the elements before it kept.
        if (!element.isObject() || !element["sceneId"].isUInt()) {
          WriteLog("[CChannelSceneHelper] 礼物列表元素不可读，停止读取\n");
          break;
        }
        const uint32_t sceneId = element["sceneId"].asUInt();
        // An id of 0 is passed over before its other fields are tested, so it does not end the
        // reading as a mistyped field does.
        if (sceneId == 0) continue;
        const Json::Value& name = element["sceneName"];
        const Json::Value& visible = element["visiblePC"];
        const Json::Value& sort = element["sort"];
        if (!name.isString() || !visible.isBool() || !sort.isUInt()) {
          WriteLog("[CChannelSceneHelper] 礼物(%u)的字段类型不对，停止读取\n", sceneId);
          break;
        }
        // The record is made only after the fields passed their type tests, so an unreadable
        // element leaves no half-filled item.
        SceneItemInfo& record = Record(sceneId);
        // At most 32 bytes are kept of the 33. Clearing the array first supplies the terminator
        // and removes the tail of a longer earlier name.
        const std::string ansi = CutAnsiText(Utf8ToAnsi(name.asString()), sizeof record.sceneName - 1);
        std::memset(record.sceneName, 0, sizeof record.sceneName);
        std::memcpy(record.sceneName, ansi.data(), ansi.size());
        record.visiblePC = visible.asBool() ? 1 : 0;
        record.sort = sort.asUInt();
        record.inSceneList = 1;
      }
    }
  }
  if (g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->GetSafeHwnd()) {
    g_pVideoRoomMainWnd->m_presentPanel.GetNormalList().BuildList();
    g_pVideoRoomMainWnd->m_presentPanel.GetSpecialList().BuildList();
  }
  return true;
}

void CChannelSceneHelper::LoadSceneConfigXml() {
  LoadSceneConfigXml(WideToAnsi(GetExeDir() + u"data\\scene_xml.xml"));
}

bool CChannelSceneHelper::LoadSceneConfigXml(const std::string& path) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) {
    WriteLog("道具列表加载失败！\n");
    return false;
  }
  const TiXmlElement* root = document.RootElement();
  if (!root || std::strcmp(root->Value(), "Scene_Config") != 0) {
    WriteLog("Scene_Config节点为空！\n");
    return false;
  }
  static const char* const kAttributes[] = {
      "sceneid",    "nTabIndex",   "PicNum",      "width",      "hight",     "offx",
      "offy",       "playNum1",    "playNum10",   "playNum30",  "playNum66", "playNum188",
      "playNum520", "playNum1314", "playNum3344", "cicleBegin", "cicleEnd"};
  for (const TiXmlElement* e = root->FirstChildElement("sceneitem"); e;
       e = e->NextSiblingElement("sceneitem")) {
    uint32_t v[17];
    bool complete = true;
    for (size_t i = 0; i < 17 && complete; ++i) {
      const char* text = e->Attribute(kAttributes[i]);
      // Reading stops at the first missing attribute and the element is skipped, so the unset
      // slots of v are not read.
      complete = text != nullptr;
      // atoi gives 0 for text that is no number, and a negative one wraps: -5 is stored as
      // 4294967291.
      if (text) v[i] = static_cast<uint32_t>(std::atoi(text));
    }
    if (!complete) continue;
    // The indices below follow the order of kAttributes. A change to that array must be matched
    // here and in both counts of 17.
    SceneItemInfo& r = Record(v[0]);
    r.inSceneXml = 1;
    r.nTabIndex = v[1];
    r.PicNum = v[2];
    r.width = v[3];
    r.hight = v[4];
    r.offx = v[5];
    r.offy = v[6];
    r.playNum1 = v[7];
    r.playNum10 = v[8];
    r.playNum30 = v[9];
    r.playNum66 = v[10];
    r.playNum188 = v[11];
    r.playNum520 = v[12];
    r.playNum1314 = v[13];
    r.playNum3344 = v[14];
    r.cicleBegin = v[15];
    r.cicleEnd = v[16];
  }
  return true;
}

void CChannelSceneHelper::UpdateItemsFromHost(const uint8_t* packet, uint32_t length) {
  const HostRecordReader reader(packet, length);
  // This test must precede the subtraction below: with fewer than 8 bytes, length minus 8 would
  // wrap to a huge entry count.
  if (!reader.Has(0, kItemValuesFirst)) {
    WriteLog("[CChannelSceneHelper] 礼物附加值包太短(%u)\n", length);
    return;
  }
  const uint32_t count = reader.U16(6);
  // Only whole entries count: 38 bytes hold (38 - 8) / 15 = 2. If the packet declares 5, two are
  // read and the rest is logged as absent.
  const uint32_t present = (length - kItemValuesFirst) / kItemValuesEntry;
  if (count > present) WriteLog("[CChannelSceneHelper] 礼物附加值包声明%u项，只有%u项\n", count, present);
  for (uint32_t i = 0; i < std::min(count, present); ++i) {
    const uint32_t at = kItemValuesFirst + i * kItemValuesEntry;
    auto found = m_items.find(reader.U32(at));
    if (found == m_items.end()) continue;
    found->second.fateValue = reader.U32(at + 4);
    found->second.extFlag = reader.U8(at + 8);
    found->second.extShort = reader.U16(at + 9);
    found->second.extValue = reader.U32(at + 11);
  }
}

void CChannelSceneHelper::SetItemTimeWindows(const uint8_t* packet, uint32_t length) {
  const HostRecordReader reader(packet, length);
  // Needs the full 22-byte header before the entry count is derived from length. Packets with
  // other values at bytes 6 and 10 are refused whole.
  if (!reader.Has(0, kWindowsFirst) || reader.U32(6) != 255 || reader.U32(10) != 5) {
    WriteLog("[CChannelSceneHelper] 礼物时段包不可用(%u)\n", length);
    return;
  }
  const uint32_t count = reader.U32(14);
  const uint32_t present = (length - kWindowsFirst) / kWindowEntry;
  if (count > present) WriteLog("[CChannelSceneHelper] 礼物时段包声明%u项，只有%u项\n", count, present);
  // Windows are appended. The store stays bounded without losing a window a host may send in
  // parts: a window the item holds already is not added again (the first copy stays, so the window
  // that answers is the same), ended windows go, and past the ceiling an item keeps its oldest.
  const uint32_t now = m_clock();
  // Ended windows are removed from the whole catalogue, not only from items this packet names,
  // which frees room before the ceiling is tested.
  for (auto& [id, record] : m_items)
    std::erase_if(record.windows, [now](const SceneTimeWindow& w) { return w.end <= now; });
  // named marks items whose stored windows are already in held, so they are copied once per packet
  // however many entries name the item.
  std::set<uint32_t> named;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> held;
  size_t refused = 0;
  for (uint32_t i = 0; i < std::min(count, present); ++i) {
    const uint32_t at = kWindowsFirst + i * kWindowEntry;
    const SceneTimeWindow window{reader.U32(at), reader.U32(at + 4), reader.U32(at + 12)};
    const uint32_t type = reader.U32(at + 8);
    const uint32_t itemId = reader.U32(at + 16);
    if (itemId == 0 || type != 4 || window.end <= now) continue;
    auto found = m_items.find(itemId);
    if (found == m_items.end()) continue;
    std::vector<SceneTimeWindow>& windows = found->second.windows;
    if (named.insert(itemId).second)
      for (const SceneTimeWindow& w : windows) held.emplace(itemId, w.start, w.end, w.value);
    // Catches copies of stored windows and repeats within the packet. The value is part of the
    // key, so the same period with another value is a window of its own. A refused window also
    // stays in held, so its repeat is not counted twice.
    if (!held.emplace(itemId, window.start, window.end, window.value).second) continue;
    if (windows.size() >= kMaxWindowsPerItem) {
      ++refused;
      continue;
    }
    windows.push_back(window);
  }
  // The flag falls only when a packet is taken without a refusal, and until then further refusals
  // are not logged.
  if (refused == 0) {
    m_bWindowsRefused = false;
  } else if (!m_bWindowsRefused) {
    m_bWindowsRefused = true;
    WriteLog("[CChannelSceneHelper] 礼物时段已达每项上限%zu，忽略了%zu个新时段\n", kMaxWindowsPerItem,
             refused);
  }
  RefreshGiftMarks();
  ArmForNextBoundary(m_clock());
}

int CChannelSceneHelper::OnTimer(UINT id) {
  if (id != kBoundaryTimer) return 1;
  // Killed first, so the timer runs on only if ArmForNextBoundary finds another boundary ahead.
  // After a wake that came before its boundary, that call sets the remaining wait.
  if (CTimerManager::GetInstance()) CTimerManager::GetInstance()->KillTimer(this, kBoundaryTimer);
  ArmForNextBoundary(m_clock());
  RefreshGiftMarks();
  return 1;
}

// Takes the smallest delay over the windows of all items, so one timer serves the whole catalogue.
// With no boundary ahead it sets nothing.
void CChannelSceneHelper::ArmForNextBoundary(uint32_t now) {
  std::optional<uint32_t> next;
  for (const auto& [id, record] : m_items)
    for (const SceneTimeWindow& window : record.windows)
      KeepSmaller(next, DelayToBoundary(window.start, window.end, now));
  if (!next || !CTimerManager::GetInstance()) return;
  // A boundary weeks away would pass 32 bits in milliseconds: the timer wakes within a day and
  // looks again.
  const uint64_t interval = std::min<uint64_t>((uint64_t{*next} + 5) * 1000, kMaxBoundaryWaitMs);
  CTimerManager::GetInstance()->SetTimer(this, kBoundaryTimer, static_cast<UINT>(interval), 1);
}

void CChannelSceneHelper::RefreshGiftMarks() {
  if (!g_pVideoRoomMainWnd || !g_pVideoRoomMainWnd->GetSafeHwnd()) return;
  g_pVideoRoomMainWnd->m_presentPanel.GetNormalList().UpdateUpMarks();
  g_pVideoRoomMainWnd->m_presentPanel.GetSpecialList().UpdateUpMarks();
}

// The pointer stays valid while records are added, since map nodes do not move, but not past the
// next item list.
SceneItemInfo* CChannelSceneHelper::FindSceneItem(uint32_t itemId) {
  auto found = m_items.find(itemId);
  return found == m_items.end() ? nullptr : &found->second;
}

// Tells an unknown item from one priced 0, which GetItemPrice cannot; *price is untouched on
// false.
bool CChannelSceneHelper::FindItemPrice(uint32_t itemId, uint32_t* price) const {
  auto found = m_items.find(itemId);
  if (found == m_items.end()) return false;
  *price = found->second.price;
  return true;
}

// Returns true for any known item, with zeros if the scene file did not describe it.
bool CChannelSceneHelper::FindSceneGeometry(uint32_t itemId, GiftSceneGeometry* geometry) const {
  auto found = m_items.find(itemId);
  if (found == m_items.end()) return false;
  const SceneItemInfo& r = found->second;
  *geometry = GiftSceneGeometry{r.offx, r.offy, r.PicNum, r.width, r.hight, r.cicleBegin, r.cicleEnd};
  return true;
}

uint32_t CChannelSceneHelper::GetItemPrice(uint32_t itemId) const {
  auto found = m_items.find(itemId);
  return found == m_items.end() ? 0 : found->second.price;
}

std::u16string CChannelSceneHelper::GetSceneName(uint32_t itemId) const {
  auto found = m_items.find(itemId);
  // The fallback is for unknown ids only; an item that the web list has not named yet does not get
  // it.
  if (found == m_items.end()) return u"礼物";
  return platform::AnsiToWide(found->second.sceneName);
}

uint32_t CChannelSceneHelper::GetPlayPicCount(uint32_t itemId, uint32_t quantity) const {
  auto found = m_items.find(itemId);
  if (found == m_items.end()) return 0;
  const SceneItemInfo& r = found->second;
  // Each limit is the start of the next tier, so 66 to 187 use playNum66. A quantity of 0 falls in
  // the first tier.
  if (quantity < 10) return r.playNum1;
  if (quantity < 30) return r.playNum10;
  if (quantity < 66) return r.playNum30;
  if (quantity < 188) return r.playNum66;
  if (quantity < 520) return r.playNum188;
  if (quantity < 1314) return r.playNum520;
  if (quantity < 3344) return r.playNum1314;
  return r.playNum3344;
}

uint32_t CChannelSceneHelper::GetMinPlayCount(uint32_t itemId) const {
  auto found = m_items.find(itemId);
  // Tested before the special id, so 151 gives 10 while it is unknown and 100 once it is in the
  // map.
  if (found == m_items.end()) return 10;
  if (itemId == 151) return 100;
  const SceneItemInfo& r = found->second;
  // Prices are in hundredths, so 100 is one coin. A cheaper item does not get 1 even if playNum1
  // is set.
  if (r.price >= 100 && r.playNum1 != 0) return 1;
  const std::pair<uint32_t, uint32_t> tiers[] = {
      {10, r.playNum10},   {30, r.playNum30},     {66, r.playNum66},    {188, r.playNum188},
      {520, r.playNum520}, {1314, r.playNum1314}, {3344, r.playNum3344}};
  // The tiers are in rising order, so the first one with pictures is the smallest: playNum10 of 0
  // and playNum30 of 5 give 30.
  for (const auto& [quantity, plays] : tiers)
    if (plays != 0) return quantity;
  return 10;
}

// One bound is enough, whether or not the period is running now. An item missing from the scene
// file keeps nTabIndex 0 and so counts for tab 0.
bool CChannelSceneHelper::HasTimedItemInTab(uint32_t tab) const {
  for (const auto& [id, record] : m_items)
    if (record.nTabIndex == tab && (record.starttime != 0 || record.endtime != 0)) return true;
  return false;
}
