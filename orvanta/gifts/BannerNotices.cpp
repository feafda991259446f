#include "orvanta/gifts/BannerNotices.h"

#include <json/json.h>

#include <cstring>
#include <string>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"

namespace {

constexpr uint32_t kHostToldItem = 94;  // the gift the host hears of before its banner

// jsoncpp's readings throw where a member cannot be read as asked, so the type is tested first; a
// member that cannot be read ignores the horn. A missing member reads as 0.
bool ReadUInt(const Json::Value& value, uint32_t* out) {
  if (!value.isConvertibleTo(Json::uintValue)) return false;
  *out = value.asUInt();
  return true;
}

bool ReadInt64(const Json::Value& value, int64_t* out) {
  if (!value.isConvertibleTo(Json::intValue) && !value.isInt64()) return false;
  *out = value.asInt64();
  return true;
}

// jsoncpp throws on nesting past its limit: the shell's parser never does.
bool ParseJson(const std::string& text, Json::Value* root) {
  std::string errors;
  return ParseJsonText(text.data(), text.data() + text.size(), *root, &errors);
}

// "type" 1: a banner of kind 29 for a channel link (unless "useBroadcaseType" is 2) or, failing that,
// of kind 26 for a game link.
void PlayTextHorn(const Json::Value& root) {
  const Json::Value& txt = root["txt"];
  if (!txt.isString()) return;
  const std::string text = txt.asString();
  const CString wide = AnsiToWide(text);
  uint32_t kind = 0;
  if (wide.Find(u"[channelid=") >= 0) {
    uint32_t useBroadcastType = 0;
    if (!ReadUInt(root["useBroadcaseType"], &useBroadcastType) || useBroadcastType == 2) return;
    kind = BroadcastInfo::kChannelText;
  } else if (wide.Find(u"[gameid=") >= 0) {
    kind = BroadcastInfo::kGameText;
  } else {
    return;
  }
  BroadcastInfo info;
  if (text.size() >= sizeof info.szText) return;
  std::memcpy(info.szText, text.data(), text.size());
  info.dwKind = kind;
  info.Play();
}

// "type" 3: the coupon line on the hairy-crab page, and in the public chat while the performer it
// names is on the air.
void AppendHairyCrabCoupon(const Json::Value& root) {
  int64_t channelId = 0;
  if (!ReadInt64(root["channelid"], &channelId)) return;
  const Json::Value &name = root["name"], &coupon = root["strHairycrab"];
  if (!name.isString() || !coupon.isString()) return;
  const auto performer = static_cast<int32_t>(static_cast<uint32_t>(channelId));
  const CString wideName = AnsiToWide(name.asString()), wideCoupon = AnsiToWide(coupon.asString());
  GiftMessageHandlers().AppendCouponMessage(wideName, wideCoupon);
  if (LiveRoomWindow() && performer >= 0 && static_cast<uint32_t>(performer) == CurrentPerformerId())
    RoomServices().AppendHairyCrabCouponNotice(wideName, wideCoupon);
}

}  // namespace

void OnNotifyHorn(const KChannelMsg::NotifyHornToChannel& horn) {
  Json::Value root;
  if (!ParseJson(horn.json(), &root) || !root.isObject()) return;
  const Json::Value& type = root["type"];
  if ((type.type() != Json::intValue && type.type() != Json::uintValue) || !type.isUInt()) return;
  switch (type.asUInt()) {
    case 1: PlayTextHorn(root); break;
    case 3: AppendHairyCrabCoupon(root); break;
    default: break;
  }
}

void OnBroadcastPresentItem(const KChannelMsg::BroadcastPresentItem& gift) {
  if (gift.itemid() == kHostToldItem)
    SendHostGiftBroadcast(gift.presenterid(), gift.performerid(), gift.channelid(), gift.presentername(),
                          gift.performername());
  BroadcastInfo info;
  info.dwUserId = info.dwUserId2 = gift.presenterid();
  BroadcastInfo::CopyName(info.szName, gift.presentername());
  info.dwWealthLevel = gift.wealthlevel();
  info.dwWealthStar = gift.wealthstar();
  info.dwPerformerId = gift.performerid();
  BroadcastInfo::CopyName(info.szPerformerName, gift.performername());
  info.dwItemId = gift.itemid();
  info.dwItemCount = gift.itemnum();
  info.nChannelId = gift.channelid();
  info.dwKind = BroadcastInfo::kGift;
  // The send to the host serves sent messages while it waits; one of them may have closed the room.
  if (LiveRoomWindow()) info.Play();
}
