// The grab result: what this user won of a red packet, or that the grab failed, with a button that
// sends a packet of one's own or flies to the packet's channel.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/cstring.h"

class CQiangBonusResultWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  static constexpr UINT kVisitTimer = 10;
  static constexpr uint32_t kVisitSeconds = 5;

  explicit CQiangBonusResultWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  void OnRtnGetChannelRedPacket(const KChannelMsg::RtnGetChannelRedPacket20160527& message);
  // The sender's head picture (host record kind 5).
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;

  CSKLButtonCom* GetActionButton() const { return m_pAction; }
  CSKLLogoObjCom* GetHead() const { return m_pHead; }
  uint64_t ChannelToVisit() const { return m_nVisitChannel; }
  uint32_t Seconds() const { return m_dwSeconds; }

 private:
  LRESULT OnSklClick(CSkinObjResBaseCom* control);
  void ShowAction(bool actionButton);
  CSKLStaticCom* Static(const WCHAR* caption) const;

  CSKLLogoObjCom* m_pHead = nullptr;           // "LogoObj10"
  CSKLButtonCom* m_pAction = nullptr;          // "Button61"
  CSKLStaticCom* m_pSender = nullptr;          // "Static78"
  CSKLStaticCom* m_pCoins = nullptr;           // "Static_Coins" in "Static_Get"
  CSKLStaticCom* m_pGifts = nullptr;           // "Static_3" in "Static_Get"
  CSKLStaticCom* m_pHistory = nullptr;         // "Static_History", not used
  CSKLStaticCom* m_pDetail = nullptr;          // "Static_Detail"
  CSKLStaticCom* m_pDelay = nullptr;           // "Static_Delay"
  CSKLStaticCom* m_pGet = nullptr;             // "Static_Get"
  CSKLStaticCom* m_pNotGet = nullptr;          // "Static_NotGet"
  CSkinObjResBaseCom* m_pFansNoGet = nullptr;  // "Button_FansNoGet"
  uint64_t m_nVisitChannel = 0;                // 0: none
  uint32_t m_dwSeconds = 0;
  uint32_t m_dwFlag = 0;  // 2: a fans packet
  uint32_t m_dwPacketId = 0;
  uint32_t m_dwSender = 0;
  uint8_t m_byResult = 0;
};

extern CQiangBonusResultWnd* g_pQiangBonusResultWnd;

// Makes the result window over `owner` on first use, shows it in front; null without a window.
CQiangBonusResultWnd* ShowQiangBonusResultWnd(CWnd* owner);
