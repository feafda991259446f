// The gift catalogue by item id, fed by the channel's item list, the web scene list, the local
// "data\scene_xml.xml" and two packets the host forwards (per-item values and time windows).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/web/HttpObserver.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"

struct SceneTimeWindow {
  uint32_t start = 0;  // server seconds
  uint32_t end = 0;
  uint32_t value = 0;  // 0: no marker
};

struct SceneItemInfo {
  // Every list named the item, it is inside its offer period and shown on this client.
  bool IsAvailableNow() const;
  bool IsAvailableAt(uint32_t now) const;
  // The value of the first marked window that holds the current server time, else 0.
  uint32_t GetCurrentWindowValue() const;
  uint32_t GetWindowValueAt(uint32_t now) const;

  // The channel's item list.
  uint8_t listed = 0;
  uint32_t itemid = 0;
  uint32_t price = 0;  // hundredths of a coin
  uint32_t basegold = 0;
  uint32_t singergrowth = 0;
  uint32_t channelgrowth = 0;
  uint32_t levellimit = 0;
  uint32_t dailypresentlimit = 0;
  uint32_t starttime = 0;  // 0: no lower bound
  uint32_t endtime = 0;    // 0: no upper bound
  // The host's per-item values.
  uint32_t fateValue = 0;
  uint8_t extFlag = 0;
  uint16_t extShort = 0;
  uint32_t extValue = 0;
  std::vector<SceneTimeWindow> windows;  // in arrival order
  // The web scene list.
  uint8_t inSceneList = 0;
  char sceneName[33] = {};  // ANSI code page
  uint8_t visiblePC = 0;
  uint32_t sort = 0;
  // The local scene file.
  uint8_t inSceneXml = 0;
  uint32_t nTabIndex = 0;  // 0 normal, 1 special
  uint32_t offx = 0, offy = 0;
  uint32_t PicNum = 0;
  uint32_t width = 0, hight = 0;
  uint32_t playNum1 = 0, playNum10 = 0, playNum30 = 0, playNum66 = 0, playNum188 = 0, playNum520 = 0,
           playNum1314 = 0, playNum3344 = 0;
  uint32_t cicleBegin = 0, cicleEnd = 0;
};

class CChannelSceneHelper : public ITimerCallBack, public IGiftCatalogue {
 public:
  // Time windows one item keeps: far more than a host names for a gift; past it the oldest stay.
  static constexpr size_t kMaxWindowsPerItem = 256;

  CChannelSceneHelper();
  ~CChannelSceneHelper() override;
  CChannelSceneHelper(const CChannelSceneHelper&) = delete;
  CChannelSceneHelper& operator=(const CChannelSceneHelper&) = delete;

  bool OnReturnPresentItemInfoList(const KChannelMsg::ReturnPresentItemInfoListKChannel& message);
  bool OnSceneListReply(bool ok, const unsigned char* data, unsigned long size);
  void LoadSceneConfigXml();
  // The scene file at `path` (ANSI code page); false when it could not be used.
  bool LoadSceneConfigXml(const std::string& path);
  // Host packets 21 88 and 24 41 (sub-code 5), from the command byte on.
  void UpdateItemsFromHost(const uint8_t* packet, uint32_t length);
  void SetItemTimeWindows(const uint8_t* packet, uint32_t length);
  int OnTimer(UINT id) override;

  SceneItemInfo* FindSceneItem(uint32_t itemId);
  uint32_t GetItemPrice(uint32_t itemId) const;
  uint32_t QueryItemPrice(uint32_t itemId, uint32_t /*unused*/) const { return GetItemPrice(itemId); }
  std::u16string GetSceneName(uint32_t itemId) const override;
  uint32_t GetMinPlayCount(uint32_t itemId) const;
  uint32_t GetPlayPicCount(uint32_t itemId, uint32_t quantity) const override;
  bool FindItemPrice(uint32_t itemId, uint32_t* price) const override;
  bool FindSceneGeometry(uint32_t itemId, GiftSceneGeometry* geometry) const override;
  bool HasTimedItemInTab0() const { return HasTimedItemInTab(0); }
  bool HasTimedItemInTab1() const { return HasTimedItemInTab(1); }

  const std::map<uint32_t, SceneItemInfo>& Items() const { return m_items; }
  // Tests stand in a clock of their own for the server time.
  void SetClockForTesting(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

 private:
  SceneItemInfo& Record(uint32_t itemId);
  bool HasTimedItemInTab(uint32_t tab) const;
  // Arms timer 1 at the next window boundary after `now`, if one lies ahead.
  void ArmForNextBoundary(uint32_t now);
  void RefreshGiftMarks();

  std::map<uint32_t, SceneItemInfo> m_items;
  std::function<uint32_t()> m_clock;
  bool m_bWindowsRefused = false;  // the last record met the ceiling: one log line a burst
  CHttpObserver m_http;
};

// The one catalogue, made on the first call; it answers the gift effects' drop rules too.
CChannelSceneHelper* GetChannelSceneHelper();

// False for the gifts that are always sent one at a time.
bool CanSelectItemCount(uint32_t itemId);
