/*
 * Turns service calls into calls on the room window's panels, on the shared gift and package
 * catalogues, or on pop-up windows found through global pointers. Panels are reached through
 * m_room, so the room must be alive during a call. The global windows may be absent, and then
 * their share of the work is skipped. The one thing kept here between calls is the emoticon picker
 * for forms, together with the form it was made for.
 */
#include "orvanta/room/RoomWindowServices.h"

#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/chat/VideoFaceShowWnd.h"
#include "orvanta/room/lists/MobileDownLoadWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"

CRoomWindowServices::CRoomWindowServices(CVideoRoomMainWnd& room) : m_room(room) {}
// Defined here, where VideoFaceShowWnd.h is included, because deleting the picker through its
// unique_ptr needs the complete type.
CRoomWindowServices::~CRoomWindowServices() = default;

void CRoomWindowServices::ShowFansTaskAnimation(bool show) { m_room.m_publicChat.ShowFansTaskAnimation(show); }
void CRoomWindowServices::UpdatePresentBalance() { m_room.m_presentPanel.UpdateBalance(); }
void CRoomWindowServices::SendPresent(uint32_t giftId, uint32_t count) {
  m_room.m_presentPanel.SendPresent(giftId, count);
}

void CRoomWindowServices::UpdateThrowBonusBalance() {
  // The object can exist without a window, so both the pointer and the handle are tested; with
  // either missing the update is dropped.
  if (g_pVideoThrowBonusWnd && g_pVideoThrowBonusWnd->GetSafeHwnd()) g_pVideoThrowBonusWnd->UpdateBalance();
}

void CRoomWindowServices::SetChatInputText(const CString& text) {
  m_room.m_publicChat.GetChatInput().SetInputText(text);
}

void CRoomWindowServices::ShowEmoticonPicker(CWnd* form, CSkinObjResBaseCom* input, POINT topLeft) {
  if (!form || !input) return;
  // A picker binds its input when its window is made: another form gets a picker of its own.
  if (!m_pFormFace || !m_pFormFace->GetSafeHwnd() || m_pFormFaceOwner != form) {
    // The assignment destroys the previous picker, so no more than one form picker exists at a
    // time.
    m_pFormFace = std::make_unique<CVideoFaceShowWnd>();
    // Kept for comparison and never dereferenced here, so this pointer does not keep the form
    // alive.
    m_pFormFaceOwner = form;
  }
  // Must run before the steps below, which work on the tab control and window of the picker.
  m_pFormFace->CreateAndShowUI(form, input);
  m_pFormFace->HideThirdTab();
  if (CSKLTabCtrlCom* tab = m_pFormFace->GetTab()) tab->SetItemVisible(1, FALSE);
  RECT own{};
  // SetWindowPos wants a width and height, not a right and bottom edge: a picker spanning x 100 to
  // 460 is passed as 360 wide, so it moves without changing size. The flags leave its z-order
  // alone and keep the move from activating it.
  m_pFormFace->GetWindowRect(&own);
  ::SetWindowPos(m_pFormFace->GetSafeHwnd(), nullptr, topLeft.x, topLeft.y, own.right - own.left,
                 own.bottom - own.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRoomWindowServices::SetOwnNickName(const CString& name) {
  // Without the nickname control the new name is dropped, not stored for later.
  if (CSKLStaticCom* nick = m_room.m_myInfo.GetNickNameStatic()) nick->SetText2(name);
}

void CRoomWindowServices::SetOwnHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path) {
  m_room.m_myInfo.SetHeadImage(customHead, defaultHead, path);
}

void CRoomWindowServices::SetSingerHeadImage(uint32_t customHead, uint32_t defaultHead, const std::string& path) {
  m_room.m_videoShow.GetSingerInfo().SetHeadImage(customHead, defaultHead, path);
}

void CRoomWindowServices::OnUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                          const CString& path) {
  // One head image may be shown in several places, so the same values go to all of them. The three
  // panels belong to the room and are called directly; the two windows after them are global and
  // need a check first. A new view that shows user heads has to be added here.
  m_room.m_activityTab.GetHairyCrab().OnHeadImage(userId, customHead, defaultHead, path);
  m_room.m_guardList.SetUserHeadImage(userId, customHead, defaultHead, path);
  m_room.m_consumerRank.SetUserHeadImage(userId, customHead, defaultHead, path);
  if (g_pQiangBonusResultWnd && g_pQiangBonusResultWnd->GetSafeHwnd())
    g_pQiangBonusResultWnd->OnHeadImage(userId, customHead, defaultHead, path);
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd())
    g_pEffectPlayWnd->GetMountPlayer().OnHeadImage(userId, customHead, defaultHead, path);
}

void CRoomWindowServices::ShowCommonActivity(HWND hostWindow) { m_room.m_activityTab.ShowCommonActivity(hostWindow); }

void CRoomWindowServices::UpdateUserMenu(uint32_t userId, uint32_t flag) {
  // Any nonzero flag counts as true, so 1 and 2 have the same effect.
  m_room.m_publicChat.GetChatShow().UpdateUserMenu(userId, flag != 0);
}

void CRoomWindowServices::ApplyPackageCounts(const uint8_t* record, uint32_t size) {
  // The counts go to the package catalogue, not to a panel; the record's layout is the catalogue's
  // concern.
  GetPackageCatalogue().ApplyCounts(record, size);
}

void CRoomWindowServices::ShowMobileDownload() { ShowMobileDownLoadWnd(&m_room, m_room.m_topBar.m_pMobile); }
// Any follow state other than 0 is reported as following.
bool CRoomWindowServices::IsFollowingPerformer() { return m_room.m_videoShow.GetSingerInfo().GetFollowState() != 0; }
void CRoomWindowServices::ToggleFollowPerformer() { m_room.m_videoShow.GetSingerInfo().ToggleFollow(false); }

void CRoomWindowServices::AppendGuestLoginTip(const CString& lead) {
  m_room.m_publicChat.GetChatShow().AppendGuestLoginTip(lead);
}

void CRoomWindowServices::RefreshWealthGatedPanels() { m_room.RefreshWealthGatedPanels(); }
void CRoomWindowServices::RelayoutGameButtons() { m_room.m_gameList.RelayoutButtons(); }
void CRoomWindowServices::UpdateGuardListVisibility() { m_room.m_guardList.UpdateVisibility(); }
// The packet goes on unparsed, so length must be the number of bytes actually at packet.
void CRoomWindowServices::OnHairyCrabRankList(const uint8_t* packet, uint32_t length) {
  m_room.m_activityTab.GetHairyCrab().OnRankList(packet, length);
}
void CRoomWindowServices::OnHairyCrabCouponList(const uint8_t* packet, uint32_t length) {
  m_room.m_activityTab.GetHairyCrab().OnCouponList(packet, length);
}
void CRoomWindowServices::OnHairyCrabSwitchChanged() { m_room.m_activityTab.GetHairyCrab().OnActivitySwitchChanged(); }
// Updates the same catalogue that the gift lists read through CRoomSceneGiftSource.
void CRoomWindowServices::UpdateSceneItemsFromHost(const uint8_t* packet, uint32_t length) {
  GetChannelSceneHelper()->UpdateItemsFromHost(packet, length);
}
void CRoomWindowServices::SetSceneItemTimeWindows(const uint8_t* packet, uint32_t length) {
  GetChannelSceneHelper()->SetItemTimeWindows(packet, length);
}
void CRoomWindowServices::UpdateDoubleButton() { m_room.m_sceneMsg.UpdateDoubleButton(); }
void CRoomWindowServices::ShowFansTaskButton(bool show) { m_room.m_publicChat.ShowFansTaskButton(show); }
void CRoomWindowServices::UpdateBonusButton() { m_room.m_sceneMsg.UpdateBonusButton(); }

void CRoomWindowServices::SetActivityTabItem(int item, bool visible, const CString& caption) {
  // The tab takes an unsigned index, so item must not be negative: -1 would turn into 4294967295.
  m_room.m_activityTab.SetTabItem(static_cast<uint32_t>(item), visible ? 1 : 0, caption);
}

bool CRoomWindowServices::GetDefaultSceneButtonRect(RECT* rect) {
  CSkinObjResBaseCom* button = m_room.m_presentPanel.GetDefaultSceneButton();
  // On false the rectangle is not written, so a caller must test the result before using it.
  if (!button || !rect) return false;
  *rect = button->GetRect(nullptr);
  return true;
}

void CRoomWindowServices::AppendHairyCrabCouponNotice(const CString& name, const CString& coupon) {
  m_room.m_publicChat.GetChatShow().AppendHairyCrabCouponNotice(name, coupon);
}

void CRoomWindowServices::AppendRedPacketNotice(const CString& name, uint64_t channelId, uint32_t coin,
                                                uint32_t userId) {
  m_room.m_publicChat.GetChatShow().AppendRedPacketNotice(name, channelId, coin, userId);
}

// Several neighbouring arguments share the type uint32_t, so the compiler would not catch two of
// them swapped; keep the order equal to the chat display's.
void CRoomWindowServices::AppendRedPacketResultNotice(const CString& name, uint32_t total, uint32_t grabbers,
                                                      uint32_t coin, uint32_t packageId, uint32_t packageNum,
                                                      uint32_t package2Id, uint32_t package2Num) {
  m_room.m_publicChat.GetChatShow().AppendRedPacketResultNotice(name, total, grabbers, coin, packageId, packageNum,
                                                               package2Id, package2Num);
}
