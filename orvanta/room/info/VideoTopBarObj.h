// The room's top bar: channel number, online count and the small system buttons (contact page,
// invitation menu, top-most, mobile download, return to the host).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CChannelModel;

class CVideoTopBarObj {
 public:
  // The mobile-download pop-up's toggle under a button, which the game-list side owns.
  using MobileToggle = std::function<void(CWnd* room, CSkinObjResBaseCom* button)>;

  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  void Reset();
  bool OnClick(CSkinObjResBaseCom* control);
  int OnTopMostCheck(int state);
  bool OnInviteMenuCommand(UINT item);
  void CopyInviteText();
  void SetOnlineCount(uint32_t total);

  void SetMobileToggle(MobileToggle toggle) { m_mobileToggle = std::move(toggle); }
  void SetModel(const CChannelModel* model) { m_pModel = model; }

  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLSimpleEditCom* m_pChannelId = nullptr;
  CSKLButtonCom* m_pOnlineNumber = nullptr;
  CSKLButtonCom* m_pContact = nullptr;
  CSKLButtonCom* m_pCollect = nullptr;
  CSKLButtonCom* m_pInvite = nullptr;
  CSKLCheckBoxCom* m_pTopMost = nullptr;
  CSKLButtonCom* m_pMobile = nullptr;
  CSKLPopupMenuCom* m_pInviteMenu = nullptr;
  CSKLButtonCom* m_pReturn = nullptr;

 private:
  MobileToggle m_mobileToggle;
  const CChannelModel* m_pModel = nullptr;
};

// The invitation text for a performer nick (8-bit) and a channel, as it goes to the clipboard.
CString FormatInviteText(const std::string& performerNick, uint64_t channelId);
