// The own-info panel: the user's head picture, nick name and wealth badge.
#pragma once

#include <cstdint>

#include "orvanta/app/res/AnimatedPlayers.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CVideoMyInfoObj {
 public:
  CVideoMyInfoObj() = default;
  CVideoMyInfoObj(const CVideoMyInfoObj&) = delete;
  CVideoMyInfoObj& operator=(const CVideoMyInfoObj&) = delete;

  // The room's "UIForm_MyInfo" and the room; false when either is missing. Binds the head logo, the
  // wealth control (the badge's) and the nick-name static.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  void Reset();
  void SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path);

  CSkinObjResBaseCom* GetHeadLogo() const { return m_pHead; }       // "LogoObj_MyHead"
  CSKLStaticCom* GetNickNameStatic() const { return m_pNickName; }  // "Static_NickName"
  CWealthPlayerObj& GetWealthPlayer() { return m_wealth; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pHead = nullptr;
  CSKLControlBaseCom* m_pWealthCtrl = nullptr;
  CSKLStaticCom* m_pNickName = nullptr;
  CWealthPlayerObj m_wealth;
};
