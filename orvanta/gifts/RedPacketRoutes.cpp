/*
 * Passes parsed red-packet messages to the red-packet windows and writes notices into the public
 * chat. A handler that needs a window asks for it to be shown over the live room window and hands
 * over its data only when that succeeds. Answers meant for the send window are dropped unless that
 * window already exists. New packets of both kinds end in the same listing step.
 */
#include "orvanta/gifts/RedPacketRoutes.h"

#include <string>
#include <utility>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"

using namespace KChannelMsg;

namespace {

// Looked up at each call, so a step after a modal loop reaches the handlers installed at that
// moment.
IGiftMessageHandlers& Gifts() {
  return GiftMessageHandlers();
}

// Every step looks the room window up again: a step before it may have run a modal loop during
// which the room window went.
CWnd* Room() {
  return LiveRoomWindow();
}

// False when the room is gone or the window could not be made; the list calls must then be
// skipped.
bool ShowListWindow() {
  CWnd* room = Room();
  return room && Gifts().ShowVideoShowBonusWnd(room);
}

// A packet is listed by the list window and, when it has a delay, announced in the public chat.
void ListPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people, uint64_t channelId,
                const std::string& passwd, uint32_t userId, bool listWindow) {
  if (listWindow) Gifts().AddPacket(id, name, delay, people, channelId, passwd, userId);
  // A packet without delay is listed but not announced. The third argument is 0 here, where the
  // notice of a grab passes the coins.
  if (delay != 0 && Room()) RoomServices().AppendRedPacketNotice(AnsiToWide(name), channelId, 0, userId);
}

void OnGiveResult(const RtnGiveChannelRedPacketPro& result) {
  if (Gifts().HasThrowBonusWnd()) Gifts().OnGiveResult(result.rtncode(), result.limit());
}

// The window part and the chat part are independent. The user's own grab in another channel opens
// the result window and also writes a chat line, but adds nothing to the delay window.
void OnRedPacketGrabbed(const RtnGetChannelRedPacket20160527& result) {
  const bool here = result.channelid() == CurrentChannelId();
  if (result.robid() == OwnUserId()) {
    if (CWnd* room = Room(); room && Gifts().ShowQiangBonusResultWnd(room))
      Gifts().OnRtnGetChannelRedPacket(result);
    // Only a grab in the current channel with time left is added as pending; a time of 0 leaves
    // nothing to wait for.
    if (result.time() > 0 && here) {
      if (CWnd* room = Room(); room && Gifts().ShowVideoBonusDelayWnd(room))
        Gifts().AddPending(result.userid(), result.coin(), result.time());
    }
  }
  // Applies to anyone's grab, not just the user's own, and looks up the room again because the
  // windows shown above may have outlived it.
  if (!here && Room())
    RoomServices().AppendRedPacketNotice(AnsiToWide(result.name()), result.channelid(), result.coin(),
                                         result.userid());
}

void OnRedPacket(const NotifyChannelRedPacket20160428& packet) {
  // The window is shown before the packet is listed, and its result is passed along: without a
  // list window the chat announcement can still be made.
  const bool listWindow = ShowListWindow();
  ListPacket(packet.id(), packet.nickname(), packet.delay(), packet.people(), packet.channelid(),
             packet.passwd(), packet.userid(), listWindow);
}

void OnBigRedPacket(const NotifyChannelBigRedPacket20160428& packet) {
  // The banner comes before the channel test, so a type 1 packet is shown in every room that
  // receives the message, while the listing below is for the packet's own channel.
  if (packet.type() == 1) {
    BroadcastInfo info;
    info.dwUserId = info.dwUserId2 = packet.userid();
    BroadcastInfo::CopyName(info.szName, packet.name());
    info.nChannelId = packet.channelid();
    info.dwKind = BroadcastInfo::kBigRedPacket;
    info.Play();
  }
  // Another channel's packet cannot be grabbed here: no list window, not even an empty one.
  if (packet.channelid() != CurrentChannelId()) return;
  const bool listWindow = ShowListWindow();
  ListPacket(packet.id(), packet.name(), packet.delay(), packet.people(), packet.channelid(), packet.passwd(),
             packet.userid(), listWindow);
}

void OnRedPacketClosed(const NotifyChannelRedPacketClose20160527& packet) {
  if (ShowListWindow()) Gifts().RemovePacket(packet.id());
  if (!Room()) return;
  // The summary line fills the two totals and leaves the five record values at 0; the lines for
  // the records below do the reverse.
  RoomServices().AppendRedPacketResultNotice(AnsiToWide(packet.name()), packet.coin(), packet.givenum(), 0, 0,
                                             0, 0, 0);
  for (const auto& record : packet.arryrecord()) {
    // Checked for each record, since writing the line before it may have let the room close; the
    // remaining lines are then dropped.
    if (!Room()) return;
    RoomServices().AppendRedPacketResultNotice(AnsiToWide(record.name()), 0, 0, record.coin(),
                                               record.packageid(), record.packagenum(), record.package2id(),
                                               record.package2num());
  }
}

void OnStatus(const NotifyChannelRedPacketStatus20160428& status) {
  if (ShowListWindow()) Gifts().OnNotifyChannelRedPacketStatus(status);
}

void OnDetail(const RtnChannelRedPacketDetail& detail) {
  if (CWnd* room = Room(); room && Gifts().ShowVideoBonusDetailWnd(room))
    Gifts().OnRtnChannelRedPacketDetail(detail);
}

void OnConfigure(const ReqChannelRedpacketConfigure& answer) {
  if (!Gifts().HasThrowBonusWnd()) return;
  std::vector<std::pair<uint32_t, uint32_t>> limits;
  // The rows keep the order of the message, as the send window expects; a message without rows
  // still delivers an empty list.
  for (const auto& row : answer.array()) limits.emplace_back(row.mincoin(), row.mincount());
  Gifts().OnConfigure(std::move(limits));
}

void OnPending(const NotifyUserRedPacketTimePro& pending) {
  // Uses the same delay window as a grab, but takes the entry as it comes, without testing user,
  // channel or time.
  if (CWnd* room = Room(); room && Gifts().ShowVideoBonusDelayWnd(room))
    Gifts().AddPending(pending.userid(), pending.coin(), pending.time());
}

void OnDefaultPassword(const ReqRedPacketDefaultPasswd& answer) {
  if (Gifts().HasThrowBonusWnd()) Gifts().OnDefaultPassword(AnsiToWide(answer.passwd()));
}

void OnFansLevel(const ReqFansRedPacketInfoK& answer) {
  if (Gifts().HasThrowBonusWnd()) Gifts().OnFansLevel(answer.level());
}

}  // namespace

// The client's own requests 8294, 8300 and 8305 come back to nobody.
void RegisterRedPacketRoutes(CMessageRouter& router, RouteSet& routes) {
  // Each handler takes exactly the message type its route names, so a new message needs both a
  // function above and a line here.
  routes.push_back(router.On<RtnGiveChannelRedPacketPro>(&OnGiveResult));
  routes.push_back(router.On<RtnGetChannelRedPacket20160527>(&OnRedPacketGrabbed));
  routes.push_back(router.On<NotifyChannelRedPacket20160428>(&OnRedPacket));
  routes.push_back(router.On<NotifyChannelBigRedPacket20160428>(&OnBigRedPacket));
  routes.push_back(router.On<NotifyChannelRedPacketClose20160527>(&OnRedPacketClosed));
  routes.push_back(router.On<NotifyChannelRedPacketStatus20160428>(&OnStatus));
  routes.push_back(router.On<RtnChannelRedPacketDetail>(&OnDetail));
  routes.push_back(router.On<ReqChannelRedpacketConfigure>(&OnConfigure));
  routes.push_back(router.On<NotifyUserRedPacketTimePro>(&OnPending));
  routes.push_back(router.On<ReqRedPacketDefaultPasswd>(&OnDefaultPassword));
  routes.push_back(router.On<ReqFansRedPacketInfoK>(&OnFansLevel));
}
