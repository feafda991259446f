// The emoticon pop-up: a grid of emoticons that go into the rich edit it was opened for.
#pragma once

#include "common/PembaBaseWnd.h"
#include "orvanta/room/chat/VideoFaceShow.h"

class CVideoFaceShowWnd : public CPembaBaseWnd {
 public:
  // The owner given here is not used; CreateAndShowUI names it.
  explicit CVideoFaceShowWnd(CWnd* unused = nullptr);

  // Makes the pop-up over `owner` on first use and shows it at `anchor`, the input it fills.
  void CreateAndShowUI(CWnd* owner, CSkinObjResBaseCom* anchor);
  void HideThirdTab();

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  CVideoFaceShow& GetGrid() { return m_grid; }
  CSKLTabCtrlCom* GetTab() const { return m_pTab; }               // "TabCtrl_VideoShowFace"
  CSkinObjResBaseCom* GetDrawControl() const { return m_pDraw; }  // "SKLFreeDrawCtrl_VideoShowFace"
  CSkinObjResBaseCom* GetOpenVip() const { return m_pOpenVip; }   // "Static_OpenVIP"
  CSkinObjResBaseCom* GetVipIntroduce() const { return m_pVipIntroduce; }
  CSkinObjResBaseCom* GetVipOpen() const { return m_pVipOpen; }
  // The tab change: the free set, or the members' set for members.
  void OnTabChanged(int index);
  // The member buttons; true when the control was one of them.
  bool OnClick(CSkinObjResBaseCom* control);

 private:
  CWnd* m_pFaceOwner = nullptr;
  CSkinObjResBaseCom* m_pAnchor = nullptr;
  CSKLTabCtrlCom* m_pTab = nullptr;
  CSkinObjResBaseCom* m_pDraw = nullptr;
  CSkinObjResBaseCom* m_pOpenVip = nullptr;
  CSkinObjResBaseCom* m_pVipIntroduce = nullptr;
  CSkinObjResBaseCom* m_pVipOpen = nullptr;
  CVideoFaceShow m_grid;
};
