// What the shell (host link, activity switches, host-window placement) asks of the room window, its
// panels and pop-ups. The room installs its implementation when its window exists; until then the
// calls go nowhere. Each call names the panel operation it stands for.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/cstring.h"
#include "platform/mfc/afx.h"
#include "platform/win/types.h"

class CSkinObjResBaseCom;

class IRoomServices {
 public:
  virtual ~IRoomServices() = default;

  // Host records.
  virtual void ShowFansTaskAnimation(bool /*show*/) {}       // CVideoPublicChatObj::ShowFansTaskAnimation
  virtual void UpdatePresentBalance() {}                      // CPresentPanelObj::UpdateBalance
  virtual void SendPresent(uint32_t /*giftId*/, uint32_t /*count*/) {}  // CPresentPanelObj::SendPresent (combo)
  virtual void SetOwnNickName(const CString& /*name*/) {}     // own-info panel's "Static_NickName"
  virtual void SetOwnHeadImage(uint32_t /*customHead*/, uint32_t /*defaultHead*/, const CString& /*path*/) {}
                                                              // CVideoMyInfoObj::SetHeadImage
  virtual void UpdateThrowBonusBalance() {}                   // CVideoThrowBonusWnd::UpdateBalance, if open
  virtual void SetChatInputText(const CString& /*text*/) {}  // CVideoChatInputObj::SetInputText
  // The emoticon picker for another form's rich edit, its top left at a screen point; it goes with
  // that form. CVideoFaceShowWnd::CreateAndShowUI
  virtual void ShowEmoticonPicker(CWnd* /*form*/, CSkinObjResBaseCom* /*input*/, POINT /*topLeft*/) {}
  virtual void SetSingerHeadImage(uint32_t /*customHead*/, uint32_t /*defaultHead*/, const std::string& /*path*/) {}
                                                              // CVideoSingerInfoObj::SetHeadImage
  // A user's head picture for everyone waiting for one: hairy-crab rows, guard list, rank list,
  // red-packet result window and mount-entering effect (those that exist), in that order.
  virtual void OnUserHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                               const CString& /*path*/) {}
  virtual void ShowCommonActivity(HWND /*hostWindow*/) {}    // CActivityTabObj::ShowCommonActivity
  virtual void ApplyPackageCounts(const uint8_t* /*record*/, uint32_t /*size*/) {}  // CPackageCatalogue::ApplyCounts
  virtual void UpdateUserMenu(uint32_t /*userId*/, uint32_t /*flag*/) {}  // CVideoPublicChatShowObj::UpdateUserMenu

  // What the gift panel asks of the room's other panels.
  virtual void ShowMobileDownload() {}  // ShowMobileDownLoadWnd under the top bar's "Button_Mobile"
  // What the lucky door's result asks of the anchor panel: the follow state (no room: following)
  // and CVideoSingerInfoObj::ToggleFollow(0).
  virtual bool IsFollowingPerformer() { return true; }
  virtual void ToggleFollowPerformer() {}
  virtual void AppendGuestLoginTip(const CString& /*lead*/) {}  // CVideoPublicChatShowObj::AppendGuestLoginTip

  // Forwarded host packets; `packet` points at the packet's command byte.
  virtual void UpdateSceneItemsFromHost(const uint8_t* /*packet*/, uint32_t /*length*/) {}
                                                              // CChannelSceneHelper::UpdateItemsFromHost
  virtual void SetSceneItemTimeWindows(const uint8_t* /*packet*/, uint32_t /*length*/) {}
                                                              // CChannelSceneHelper::SetItemTimeWindows
  virtual void OnHairyCrabRankList(const uint8_t* /*packet*/, uint32_t /*length*/) {}  // CHairyCrabObj::OnRankList
  virtual void OnHairyCrabCouponList(const uint8_t* /*packet*/, uint32_t /*length*/) {}
                                                              // CHairyCrabObj::OnCouponList

  // Activity switches.
  virtual void RefreshWealthGatedPanels() {}                  // CVideoRoomMainWnd::RefreshWealthGatedPanels
  virtual void RelayoutGameButtons() {}                       // CGameListObj::RelayoutButtons
  virtual void UpdateGuardListVisibility() {}                 // COpenGuardListObj::UpdateVisibility
  virtual void OnHairyCrabSwitchChanged() {}                  // CHairyCrabObj::OnActivitySwitchChanged
  virtual void UpdateDoubleButton() {}                        // CVideoSceneMsgShowObj::UpdateDoubleButton
  virtual void ShowFansTaskButton(bool /*show*/) {}           // CVideoPublicChatObj::ShowFansTaskButton
  virtual void UpdateBonusButton() {}                         // CVideoSceneMsgShowObj::UpdateBonusButton
  virtual void SetActivityTabItem(int /*item*/, bool /*visible*/, const CString& /*caption*/) {}
                                                              // CActivityTabObj::SetTabItem

  // Host-window placement: the gift panel's "Btn_DefaultScene" in the room window's client
  // coordinates; false without the button.
  virtual bool GetDefaultSceneButtonRect(RECT* /*rect*/) { return false; }

  // Lines of the public chat that handlers below the room write. AppendRedPacketNotice with amount
  // 0: the user sent a red packet, otherwise grabbed that amount; AppendRedPacketResultNotice with a
  // total: the packet's total and grabbers, otherwise one grabber's amount and items.
  virtual void AppendHairyCrabCouponNotice(const CString& /*name*/, const CString& /*coupon*/) {}
  virtual void AppendRedPacketNotice(const CString& /*name*/, uint64_t /*channelId*/, uint32_t /*coin*/,
                                     uint32_t /*userId*/) {}
  virtual void AppendRedPacketResultNotice(const CString& /*name*/, uint32_t /*total*/, uint32_t /*grabbers*/,
                                           uint32_t /*coin*/, uint32_t /*packageId*/, uint32_t /*packageNum*/,
                                           uint32_t /*package2Id*/, uint32_t /*package2Num*/) {}
};

IRoomServices& RoomServices();
// Installs the room's implementation (null: the calls go nowhere again).
void SetRoomServices(IRoomServices* services);

// The room window while it exists with its window, else null. The room sets it when its window is
// made and clears it when the window goes; callers below the room look it up again after anything
// that may run a modal loop.
CWnd* LiveRoomWindow();
void SetLiveRoomWindow(CWnd* room);
