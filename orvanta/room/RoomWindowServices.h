// What the shell and the layers below ask of the room window, answered by its panels. Installed by
// the room window while it has its window.
#pragma once

#include <memory>

#include "orvanta/app/core/RoomServices.h"

class CVideoFaceShowWnd;
class CVideoRoomMainWnd;

// Owned by the room window through a unique_ptr and made in the room's constructor, before a
// window exists. It becomes reachable through RoomServices() when the room publishes itself, and
// the room takes it out again in OnDestroy or, at the latest, in its destructor.
class CRoomWindowServices : public IRoomServices {
 public:
  // The body has to stay out of this header as well: a constructor may have to destroy the members
  // already made, and that needs the complete picker type.
  explicit CRoomWindowServices(CVideoRoomMainWnd& room);
  // Declared here without a body because CVideoFaceShowWnd is merely forward-declared above. The
  // unique_ptr deletes the picker in this destructor and needs the full type for that, so an
  // inline or defaulted destructor would break includers that lack it.
  ~CRoomWindowServices() override;

  void ShowFansTaskAnimation(bool show) override;
  void UpdatePresentBalance() override;
  void SendPresent(uint32_t giftId, uint32_t count) override;
  void UpdateThrowBonusBalance() override;
  void SetChatInputText(const CString& text) override;
  void ShowEmoticonPicker(CWnd* form, CSkinObjResBaseCom* input, POINT topLeft) override;
  void SetOwnNickName(const CString& name) override;
  void SetOwnHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path) override;
  void SetSingerHeadImage(uint32_t customHead, uint32_t defaultHead, const std::string& path) override;
  void OnUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path) override;
  void ShowCommonActivity(HWND hostWindow) override;
  void UpdateUserMenu(uint32_t userId, uint32_t flag) override;
  void ApplyPackageCounts(const uint8_t* record, uint32_t size) override;
  void ShowMobileDownload() override;
  bool IsFollowingPerformer() override;
  void ToggleFollowPerformer() override;
  void AppendGuestLoginTip(const CString& lead) override;
  void UpdateSceneItemsFromHost(const uint8_t* packet, uint32_t length) override;
  void SetSceneItemTimeWindows(const uint8_t* packet, uint32_t length) override;
  void OnHairyCrabRankList(const uint8_t* packet, uint32_t length) override;
  void OnHairyCrabCouponList(const uint8_t* packet, uint32_t length) override;
  void RefreshWealthGatedPanels() override;
  void RelayoutGameButtons() override;
  void UpdateGuardListVisibility() override;
  void OnHairyCrabSwitchChanged() override;
  void UpdateDoubleButton() override;
  void ShowFansTaskButton(bool show) override;
  void UpdateBonusButton() override;
  void SetActivityTabItem(int item, bool visible, const CString& caption) override;
  bool GetDefaultSceneButtonRect(RECT* rect) override;
  void AppendHairyCrabCouponNotice(const CString& name, const CString& coupon) override;
  void AppendRedPacketNotice(const CString& name, uint64_t channelId, uint32_t coin, uint32_t userId) override;
  void AppendRedPacketResultNotice(const CString& name, uint32_t total, uint32_t grabbers, uint32_t coin,
                                   uint32_t packageId, uint32_t packageNum, uint32_t package2Id,
                                   uint32_t package2Num) override;

 private:
  // A reference, not ownership. The room owns this object and declares it after its panels, so the
  // panels are made before it and destroyed after it.
  CVideoRoomMainWnd& m_room;
  // The picker of the red-packet send form's password; its window ends with that form.
  std::unique_ptr<CVideoFaceShowWnd> m_pFormFace;
  // A plain pointer beside the owning one: destroying this object deletes the picker but not this
  // window.
  CWnd* m_pFormFaceOwner = nullptr;
};
