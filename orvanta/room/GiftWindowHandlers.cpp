/*
 * Passes gift and red-packet messages on to the windows that show them. Messages for panels that
 * belong to the room go straight to its members. The effect and red-packet windows are reached
 * through global pointers that may be null or have lost their window, so each of those calls
 * checks first and drops the message if there is nothing to take it. The Show and Ensure methods
 * open a window and report whether it is usable; the calls that feed it data do not open it, so a
 * caller has to show it first.
 */
#include "orvanta/room/GiftWindowHandlers.h"

#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "orvanta/room/VideoRoomMainWnd.h"

namespace {

// A window object the red-packet calls may go to: made and still holding its window.
template <typename Wnd>
bool Live(Wnd* wnd) {
  // The pointer is tested before it is used. An object whose window handle is gone counts as
  // absent even though the object still exists.
  return wnd && wnd->GetSafeHwnd();
}

}  // namespace

// No Live check here or in the other handlers that go through m_room: they reach the room's own
// members, so the room has to outlive this object.
void CGiftWindowHandlers::OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& message) {
  m_room.m_presentPanel.OnReturnPresentItem(message);
}

void CGiftWindowHandlers::OnNotifyFreePresentItem(const KChannelMsg::NotifyFreePresentItemKChannel& message) {
  m_room.m_videoShow.GetFreePresentEffect().OnNotifyFreePresentItem(message);
}

void CGiftWindowHandlers::OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& message) {
  m_room.m_publicChat.GetSunshineCollectObj().OnNotifyUserSunInfo(message);
}

void CGiftWindowHandlers::OnNotifySingerGameTicket(
    const KChannelMsg::NotifySingerGameTicketKChannel& message) {
  m_room.m_publicChat.GetSunshineCollectObj().OnNotifySingerGameTicket(message);
}

void CGiftWindowHandlers::OnNotifySingerTaskInfo(const KChannelMsg::NotifySingerTaskInfoKChannel& message) {
  m_room.m_singerTask.OnNotifySingerTaskInfo(message);
}

void CGiftWindowHandlers::OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& message) {
  m_room.m_videoShow.GetLuckyDoor().OnNotifySingerFuLinMenInfo(message);
}

void CGiftWindowHandlers::OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& message) {
  m_room.m_videoShow.GetLuckyDoor().OnRtnRobFuLinMen(message);
}

// The leading :: selects the free function. Without it the name would resolve to this method,
// which would call itself without end.
void CGiftWindowHandlers::OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& message) {
  ::OnNotifyFuLinMenStatusInfo(message);
}

void CGiftWindowHandlers::AppendCouponMessage(const CString& name, const CString& coupon) {
  m_room.m_activityTab.GetHairyCrab().AppendCouponMessage(name, coupon);
}

// The free function of the same name does the opening; the answer comes from looking at the global
// afterwards, so a failed creation gives false.
bool CGiftWindowHandlers::EnsureEffectPlayWnd() {
  ::EnsureEffectPlayWnd();
  return Live(g_pEffectPlayWnd);
}

void CGiftWindowHandlers::AddBroadcast(const BroadcastInfo& info) {
  if (Live(g_pEffectPlayWnd)) g_pEffectPlayWnd->GetBroadcastPlayer().AddBroadcast(info);
}

bool CGiftWindowHandlers::ShowVideoShowBonusWnd(CWnd* room) {
  return Live(::ShowVideoShowBonusWnd(room));
}

// For callers that have no sender to name: passes 0 as senderId.
void CGiftWindowHandlers::AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people,
                                    uint64_t channelId, const std::string& passwd) {
  AddPacket(id, name, delay, people, channelId, passwd, 0);
}

// The window takes the channel id as two 32-bit halves, low half first. For example 0x100001F41 is
// passed as 8001 and 1. The strings are passed as C strings, so a name or password would end at an
// embedded zero byte.
void CGiftWindowHandlers::AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people,
                                    uint64_t channelId, const std::string& passwd, uint32_t senderId) {
  if (Live(g_pVideoShowBonusWnd))
    g_pVideoShowBonusWnd->AddPacket(id, name.c_str(), delay, people, static_cast<uint32_t>(channelId),
                                    static_cast<uint32_t>(channelId >> 32), passwd.c_str(), senderId);
}

void CGiftWindowHandlers::RemovePacket(uint32_t id) {
  if (Live(g_pVideoShowBonusWnd)) g_pVideoShowBonusWnd->RemovePacket(id);
}

void CGiftWindowHandlers::OnNotifyChannelRedPacketStatus(
    const KChannelMsg::NotifyChannelRedPacketStatus20160428& message) {
  if (Live(g_pVideoShowBonusWnd)) g_pVideoShowBonusWnd->OnNotifyChannelRedPacketStatus(message);
}

bool CGiftWindowHandlers::ShowVideoBonusDelayWnd(CWnd* room) {
  return Live(::ShowVideoBonusDelayWnd(room));
}

void CGiftWindowHandlers::AddPending(uint32_t userId, uint32_t coin, uint32_t seconds) {
  if (Live(g_pVideoBonusDelayWnd)) g_pVideoBonusDelayWnd->AddPending(userId, coin, seconds);
}

bool CGiftWindowHandlers::ShowVideoBonusDetailWnd(CWnd* room) {
  return Live(::ShowVideoBonusDetailWnd(room));
}

void CGiftWindowHandlers::OnRtnChannelRedPacketDetail(const KChannelMsg::RtnChannelRedPacketDetail& message) {
  if (Live(g_pVideoBonusDetailWnd)) g_pVideoBonusDetailWnd->OnRtnChannelRedPacketDetail(message);
}

bool CGiftWindowHandlers::ShowQiangBonusResultWnd(CWnd* room) {
  return Live(::ShowQiangBonusResultWnd(room));
}

void CGiftWindowHandlers::OnRtnGetChannelRedPacket(
    const KChannelMsg::RtnGetChannelRedPacket20160527& message) {
  if (Live(g_pQiangBonusResultWnd)) g_pQiangBonusResultWnd->OnRtnGetChannelRedPacket(message);
}

// The send form has no Show method here, so this only tells whether one is open at the moment.
bool CGiftWindowHandlers::HasThrowBonusWnd() {
  return Live(g_pVideoThrowBonusWnd);
}

// A verdict that arrives after the user has closed the form is dropped.
void CGiftWindowHandlers::OnGiveResult(uint32_t code, uint32_t limit) {
  if (Live(g_pVideoThrowBonusWnd)) g_pVideoThrowBonusWnd->OnGiveResult(code, limit);
}

// The list is taken by value so that it can be moved on to the form. Its pairs are an amount in
// hundredths of a coin and a minimum count.
void CGiftWindowHandlers::OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits) {
  if (Live(g_pVideoThrowBonusWnd)) g_pVideoThrowBonusWnd->OnConfigure(std::move(limits));
}

void CGiftWindowHandlers::OnDefaultPassword(const CString& password) {
  if (Live(g_pVideoThrowBonusWnd)) g_pVideoThrowBonusWnd->OnDefaultPassword(password);
}

void CGiftWindowHandlers::OnFansLevel(uint32_t level) {
  if (Live(g_pVideoThrowBonusWnd)) g_pVideoThrowBonusWnd->OnFansLevel(level);
}
