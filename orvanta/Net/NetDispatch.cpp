// The channel dispatcher: every received payload goes by its id to the handler of its message, on
// the UI thread, only while the room window exists with its window.
#include "orvanta/Net/NetDispatch.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BaseMsg.pb.h"
#include "KChannelMediaMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "common/SysMsgBox.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/AppUtil.h"
#include "orvanta/app/HostLink.h"
#include "orvanta/app/HostRecord.h"
#include "orvanta/app/LogFile.h"
#include "orvanta/app/MainCharacter.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/room/RoomMessageHandlers.h"
#include "orvanta/room/VideoChannelInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/win/win32.h"

using namespace KChannelMsg;

namespace {

constexpr WCHAR kCaption[] = u"Pemba提示";
constexpr uint32_t kHostToldItem = 94;  // the gift the host hears of before its banner

// The room window as the next step finds it: a handler before it may have run a modal loop during
// which the room window went.
CVideoRoomMainWnd* Room() {
  return GetLiveRoomWindow();
}

IRoomMessageHandlers& RoomHandlers() {
  return RoomMessageHandlers();
}
IGiftMessageHandlers& Gifts() {
  return GiftMessageHandlers();
}

uint64_t CurrentChannel() {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel ? channel->m_nChannelId : 0;
}

uint32_t PerformerOnTheAir() {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel ? channel->m_dwPerformerId : 0;
}

uint32_t OwnUserId() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me ? me->m_dwUserId : 0;
}

// A payload that does not parse as its message is dropped with a log line, never half used.
template <class Message>
bool Parse(Message& message, const char* data, int len, const char* handler) {
  if (message.ParseFromArray(data, len)) return true;
  WriteLog("[%s] 消息无法解析，丢弃 (%d bytes)\n", handler, len);
  return false;
}

template <class Message>
bool Parses(const char* data, int len) {
  Message message;
  return message.ParseFromArray(data, len);
}

// ---- NotifyLeaveKChannel (8258): the account entered the channel somewhere else ----

void OnNotifyLeave() {
  if (CVideoRoomMainWnd* room = Room()) room->ShowWindow(SW_HIDE);  // CPembaBaseWnd::CloseOrHide(false)
  ShowSysMsgBox(u"您的账号在其他地方进入频道，当前已退出频道", CWnd::FromHandle(GetDesktopWindow()), 0, 4,
                kCaption, true);
  PostQuitMessage(0);
}

// ---- The routing table ----

using Handler = void (*)(const char* data, int len);

struct Route {
  MSG_TYPE id;
  bool (*parses)(const char* data, int len);  // the payload read as its own message
  Handler handle;
};

#define ROOM(method) [](const char* d, int n) { RoomHandlers().method(d, n); }
#define GIFTS(method) [](const char* d, int n) { Gifts().method(d, n); }

const Route kRoutes[] = {
    {eReturnLoginKMedia, &Parses<KChannelMediaMsg::ReturnLoginKMedia>, &OnReturnLoginMedia},
    {eReturnEnterKChannel, &Parses<ReturnEnterKChannel>, ROOM(OnReturnEnter)},
    {eNotifyEnterKChannel, &Parses<NotifyEnterKChannel>, ROOM(OnNotifyEnter)},
    {eNotifyMemberInfoKChannel, &Parses<NotifyMemberInfoKChannel>, ROOM(OnNotifyMemberInfo)},
    {eReturnPublicChatKChannel, &Parses<ReturnPublicChatKChannel>, ROOM(OnReturnPublicChat)},
    {eNotifyPublicChatKChannel, &Parses<NotifyPublicChatKChannel>, ROOM(OnNotifyPublicChat)},
    {eNotifyUserPerformKChannel, &Parses<NotifyUserPerformKChannel>, ROOM(OnNotifyUserPerform)},
    {eNotifyUserUnPerformKChannel, &Parses<NotifyUserUnPerformKChannel>, ROOM(OnNotifyUserUnPerform)},
    {eReturnPresentItemKChannel, &Parses<ReturnPresentItemKChannel>, GIFTS(OnReturnPresentItem)},
    {eNotifyPresentItemKChannel, &Parses<NotifyPresentItemKChannel>, ROOM(OnNotifyPresentItem)},
    {eReturnPresentItemInfoListKChannel, &Parses<ReturnPresentItemInfoListKChannel>,
     ROOM(OnReturnPresentItemInfoList)},
    {eNotifyUpdateWealthInfoKChannel, &Parses<NotifyUpdateWealthInfoKChannel>,
     ROOM(OnNotifyUpdateWealthInfo)},
    {eNotifyFreePresentItemKChannel, &Parses<NotifyFreePresentItemKChannel>, GIFTS(OnNotifyFreePresentItem)},
    {eNotifySingerFollowChangeKChannel, &Parses<NotifySingerFollowChangeKChannel>,
     ROOM(OnNotifySingerFollowChange)},
    {eNotifyKickUserWithTimeKChannel, &Parses<NotifyKickUserWithTimeKChannel>,
     ROOM(OnNotifyKickUserWithTime)},
    {eReturnPerformerCherishSeatKChannel, &Parses<ReturnPerformerCherishSeatKChannel>,
     ROOM(OnReturnPerformerCherishSeat)},
    {eNotifyUserSunInfoKChannel, &Parses<NotifyUserSunInfoKChannel>, GIFTS(OnNotifyUserSunInfo)},
    {eNotifySingerGameTicketKChannel, &Parses<NotifySingerGameTicketKChannel>,
     GIFTS(OnNotifySingerGameTicket)},
    {eNotifyLeaveKChannel, &Parses<NotifyLeaveKChannel>, [](const char*, int) { OnNotifyLeave(); }},
    {eNotifyHornToChannel, &Parses<NotifyHornToChannel>, &OnNotifyHorn},
    {eBroadcastPresentItem, &Parses<BroadcastPresentItem>, &OnBroadcastPresentItem},
    // eReturnChangeHiddenStateKChannel (8266): nothing is done with it.
    {eNotifyPerformerRichRednecksKChannel, &Parses<NotifyPerformerRichRednecksKChannel>,
     ROOM(OnNotifyPerformerRichRednecks)},
    {eNotifyRefreshRichRednecksRankKChannel, &Parses<NotifyRefreshRichRednecksRankKChannel>,
     ROOM(OnNotifyRefreshRichRednecksRank)},
    {eNotifyRefreshRichRedneckPointKChannel, &Parses<NotifyRefreshRichRedneckPointKChannel>,
     ROOM(OnNotifyRefreshRichRedneckPoint)},
    {eNotifyDailyRichRednecksKChannel, &Parses<NotifyDailyRichRednecksKChannel>,
     ROOM(OnNotifyDailyRichRednecks)},
    {eNotifyRefreshDailyRichRednecksRankKChannel, &Parses<NotifyRefreshDailyRichRednecksRankKChannel>,
     ROOM(OnNotifyRefreshDailyRichRednecksRank)},
    {eNotifyRefreshDailyRichRednecksPointKChannel, &Parses<NotifyRefreshDailyRichRednecksPointKChannel>,
     ROOM(OnNotifyRefreshDailyRichRednecksPoint)},
    {eNotifySingerTaskInfoKChannel, &Parses<NotifySingerTaskInfoKChannel>, GIFTS(OnNotifySingerTaskInfo)},
    {eReturnNotifyCherishSeatChangeKChannel, &Parses<ReturnNotifyCherishSeatChangeKChannel>,
     ROOM(OnReturnNotifyCherishSeatChange)},
    {eReturnNotifyGuardStateKChannel, &Parses<ReturnNotifyGuardStateKChannel>,
     ROOM(OnReturnNotifyGuardState)},
    {eNotifySingerWinsActivity, &Parses<NotifySingerWinsActivity>, ROOM(OnNotifySingerWinsActivity)},
    {eRtnGiveChannelRedPacketPro, &Parses<RtnGiveChannelRedPacketPro>, &DispatchRedPacketMessage},
    {eRtnGetChannelRedPacket20160527, &Parses<RtnGetChannelRedPacket20160527>, &DispatchRedPacketMessage},
    {eNotifyChannelRedPacket20160428, &Parses<NotifyChannelRedPacket20160428>, &DispatchRedPacketMessage},
    {eNotifyChannelBigRedPacket20160428, &Parses<NotifyChannelBigRedPacket20160428>,
     &DispatchRedPacketMessage},
    {eNotifyChannelRedPacketClose20160527, &Parses<NotifyChannelRedPacketClose20160527>,
     &DispatchRedPacketMessage},
    {eNotifyChannelRedPacketStatus20160428, &Parses<NotifyChannelRedPacketStatus20160428>,
     &DispatchRedPacketMessage},
    {eReqChannelRedPacketDetail20160204, &Parses<ReqChannelRedPacketDetail20160204>,
     &DispatchRedPacketMessage},
    {eRtnChannelRedPacketDetail, &Parses<RtnChannelRedPacketDetail>, &DispatchRedPacketMessage},
    {eReqChannelRedpacketConfigure, &Parses<ReqChannelRedpacketConfigure>, &DispatchRedPacketMessage},
    {eNotifyUserRedPacketTimePro, &Parses<NotifyUserRedPacketTimePro>, &DispatchRedPacketMessage},
    {eReqRedPacketDefaultPasswd, &Parses<ReqRedPacketDefaultPasswd>, &DispatchRedPacketMessage},
    {eReqFansRedPacketInfoK, &Parses<ReqFansRedPacketInfoK>, &DispatchRedPacketMessage},
    {eNotifySingerAccomplish, &Parses<NotifySingerAccomplish>, &DispatchSingerEventMessage},
    {eNotifyUserMountInfoK, &Parses<NotifyUserMountInfoK>, ROOM(OnNotifyUserMountInfo)},
    {eNotifyVideoMsgCommon, &Parses<NotifyVideoMsgCommon>, ROOM(OnNotifyVideoMsgCommon)},
    {eNotifySingerFuLinMenInfo, &Parses<NotifySingerFuLinMenInfo>, GIFTS(OnNotifySingerFuLinMenInfo)},
    {eNotifyFuLinMenStatusInfo, &Parses<NotifyFuLinMenStatusInfo>, GIFTS(OnNotifyFuLinMenStatusInfo)},
    {eRtnRobFuLinMen, &Parses<RtnRobFuLinMen>, GIFTS(OnRtnRobFuLinMen)},
    {eNotifyChannelRobInfo, &Parses<NotifyChannelRobInfo>, ROOM(OnNotifyChannelRobInfo)},
    {eNotifyStartWishInfo, &Parses<NotifyStartWishInfo>, &DispatchSingerEventMessage},
    {eNotifySingerReward, &Parses<NotifySingerReward>, &DispatchSingerEventMessage},
};

#undef ROOM
#undef GIFTS

const Route* FindRoute(int id) {
  for (const Route& route : kRoutes)
    if (route.id == id) return &route;
  return nullptr;
}

// The id of a payload, or 0 (after a log line) when the payload is no message.
int ReadMessageId(const char* data, int len, const char* dispatcher) {
  BaseMsg base;
  return Parse(base, data, len, dispatcher) ? base.msg() : 0;
}

// ---- The horn's JSON text ----

// jsoncpp's readings throw where a member cannot be read as asked: that ignores the horn.
bool ReadUInt(const Json::Value& value, uint32_t* out) {
  try {
    *out = value.asUInt();
    return true;
  } catch (const Json::Exception&) {
    return false;
  }
}

bool ReadInt64(const Json::Value& value, int64_t* out) {
  try {
    *out = value.asInt64();
    return true;
  } catch (const Json::Exception&) {
    return false;
  }
}

bool ParseJson(const std::string& text, Json::Value* root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), root, &errors);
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
  Gifts().AppendCouponMessage(wideName, wideCoupon);
  if (Room() && performer >= 0 && static_cast<uint32_t>(performer) == PerformerOnTheAir())
    RoomHandlers().AppendHairyCrabCouponNotice(wideName, wideCoupon);
}

// ---- Red packets ----

void OnRedPacketGrabbed(const RtnGetChannelRedPacket20160527& result, const char* data, int len) {
  const bool here = result.channelid() == CurrentChannel();
  if (result.robid() == OwnUserId()) {
    if (CVideoRoomMainWnd* room = Room(); room && Gifts().ShowQiangBonusResultWnd(room))
      Gifts().OnRtnGetChannelRedPacket(data, len);
    if (result.time() > 0 && here) {
      if (CVideoRoomMainWnd* room = Room(); room && Gifts().ShowVideoBonusDelayWnd(room))
        Gifts().AddPending(result.userid(), result.coin(), result.time());
    }
  }
  if (!here && Room())
    RoomHandlers().AppendRedPacketNotice(AnsiToWide(result.name()), result.channelid(), result.coin(),
                                         result.userid());
}

// A packet is listed by the list window and, when it has a delay, announced in the public chat.
void ListPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people, uint64_t channelId,
                const std::string& passwd, uint32_t userId, bool listWindow) {
  if (listWindow) Gifts().AddPacket(id, name, delay, people, channelId, passwd);
  if (delay != 0 && Room()) RoomHandlers().AppendRedPacketNotice(AnsiToWide(name), channelId, 0, userId);
}

bool ShowListWindow() {
  CVideoRoomMainWnd* room = Room();
  return room && Gifts().ShowVideoShowBonusWnd(room);
}

void OnBigRedPacket(const NotifyChannelBigRedPacket20160428& packet) {
  if (packet.type() == 1) {
    BroadcastInfo info;
    info.dwUserId = info.dwUserId2 = packet.userid();
    BroadcastInfo::CopyName(info.szName, packet.name());
    info.nChannelId = packet.channelid();
    info.dwKind = BroadcastInfo::kBigRedPacket;
    info.Play();
  }
  const bool listWindow = ShowListWindow();  // shown whatever the channel
  if (packet.channelid() == CurrentChannel())
    ListPacket(packet.id(), packet.name(), packet.delay(), packet.people(), packet.channelid(),
               packet.passwd(), packet.userid(), listWindow);
}

void OnRedPacketClosed(const NotifyChannelRedPacketClose20160527& packet) {
  if (ShowListWindow()) Gifts().RemovePacket(packet.id());
  if (!Room()) return;
  RoomHandlers().AppendRedPacketResultNotice(AnsiToWide(packet.name()), packet.coin(), packet.givenum(), 0, 0,
                                             0, 0, 0);
  for (const auto& record : packet.arryrecord()) {
    if (!Room()) return;
    RoomHandlers().AppendRedPacketResultNotice(AnsiToWide(record.name()), 0, 0, record.coin(),
                                               record.packageid(), record.packagenum(), record.package2id(),
                                               record.package2num());
  }
}

}  // namespace

void DispatchNetMessage(const char* data, int len) {
  const int id = ReadMessageId(data, len, "DispatchNetMessage");
  if (!Room()) return;
  const Route* route = FindRoute(id);
  if (!route) return;
  if (!route->parses(data, len)) {
    WriteLog("[DispatchNetMessage] 消息%d无法解析，丢弃 (%d bytes)\n", id, len);
    return;
  }
  route->handle(data, len);
}

void OnNotifyHorn(const char* data, int len) {
  NotifyHornToChannel horn;
  if (!Parse(horn, data, len, "OnNotifyHorn")) return;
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

void OnBroadcastPresentItem(const char* data, int len) {
  BroadcastPresentItem gift;
  if (!Parse(gift, data, len, "OnBroadcastPresentItem")) return;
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
  if (Room()) info.Play();
}

void DispatchRedPacketMessage(const char* data, int len) {
  const int id = ReadMessageId(data, len, "DispatchRedPacketMessage");
  if (!Room()) return;
  switch (id) {
    case eRtnGiveChannelRedPacketPro: {
      RtnGiveChannelRedPacketPro result;
      if (Parse(result, data, len, "DispatchRedPacketMessage") && Gifts().HasThrowBonusWnd())
        Gifts().OnGiveResult(result.rtncode(), result.limit());
      break;
    }
    case eRtnGetChannelRedPacket20160527: {
      RtnGetChannelRedPacket20160527 result;
      if (Parse(result, data, len, "DispatchRedPacketMessage")) OnRedPacketGrabbed(result, data, len);
      break;
    }
    case eNotifyChannelRedPacket20160428: {
      NotifyChannelRedPacket20160428 packet;
      if (!Parse(packet, data, len, "DispatchRedPacketMessage")) break;
      const bool listWindow = ShowListWindow();
      ListPacket(packet.id(), packet.nickname(), packet.delay(), packet.people(), packet.channelid(),
                 packet.passwd(), packet.userid(), listWindow);
      break;
    }
    case eNotifyChannelBigRedPacket20160428: {
      NotifyChannelBigRedPacket20160428 packet;
      if (Parse(packet, data, len, "DispatchRedPacketMessage")) OnBigRedPacket(packet);
      break;
    }
    case eNotifyChannelRedPacketClose20160527: {
      NotifyChannelRedPacketClose20160527 packet;
      if (Parse(packet, data, len, "DispatchRedPacketMessage")) OnRedPacketClosed(packet);
      break;
    }
    case eNotifyChannelRedPacketStatus20160428:
      if (ShowListWindow()) Gifts().OnNotifyChannelRedPacketStatus(data, len);
      break;
    case eRtnChannelRedPacketDetail:
      if (CVideoRoomMainWnd* room = Room(); room && Gifts().ShowVideoBonusDetailWnd(room))
        Gifts().OnRtnChannelRedPacketDetail(data, len);
      break;
    case eReqChannelRedpacketConfigure: {
      ReqChannelRedpacketConfigure answer;
      if (!Parse(answer, data, len, "DispatchRedPacketMessage") || !Gifts().HasThrowBonusWnd()) break;
      std::vector<std::pair<uint32_t, uint32_t>> limits;
      for (const auto& row : answer.array()) limits.emplace_back(row.mincoin(), row.mincount());
      Gifts().OnConfigure(std::move(limits));
      break;
    }
    case eNotifyUserRedPacketTimePro: {
      NotifyUserRedPacketTimePro pending;
      if (!Parse(pending, data, len, "DispatchRedPacketMessage")) break;
      if (CVideoRoomMainWnd* room = Room(); room && Gifts().ShowVideoBonusDelayWnd(room))
        Gifts().AddPending(pending.userid(), pending.coin(), pending.time());
      break;
    }
    case eReqRedPacketDefaultPasswd: {
      ReqRedPacketDefaultPasswd answer;
      if (Parse(answer, data, len, "DispatchRedPacketMessage") && Gifts().HasThrowBonusWnd())
        Gifts().OnDefaultPassword(AnsiToWide(answer.passwd()));
      break;
    }
    case eReqFansRedPacketInfoK: {
      ReqFansRedPacketInfoK answer;
      if (Parse(answer, data, len, "DispatchRedPacketMessage") && Gifts().HasThrowBonusWnd())
        Gifts().OnFansLevel(answer.level());
      break;
    }
    default: break;  // the client's own requests 8294, 8300 and 8305
  }
}

void DispatchSingerEventMessage(const char* data, int len) {
  const int id = ReadMessageId(data, len, "DispatchSingerEventMessage");
  if (!Room()) return;
  switch (id) {
    case eNotifySingerAccomplish: RoomHandlers().OnNotifySingerAccomplish(data, len); break;
    case eNotifyStartWishInfo: {
      NotifyStartWishInfo wish;
      if (!Parse(wish, data, len, "DispatchSingerEventMessage")) break;
      HostRecordWriter record(kHostWishProgress);
      record.U32(wish.curstart()).U32(wish.maxstart()).U8(wish.burst() ? 1 : 0);
      SendToHost(record.data(), record.size());
      break;
    }
    default: break;  // NotifySingerReward (8360): nothing
  }
}
