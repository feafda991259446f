// The pop-up that tells what the user robbed from a lucky-door egg (or that nothing came of it).
#pragma once

#include <string>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"

// What the answer shows: the background picture and the three texts.
struct FuLinMenPrize {
  std::u16string background = u"BlessDoorNotify_BG7";
  CString promt1, promt2, promt3;
  bool noPrize = false;

  static FuLinMenPrize Of(const KChannelMsg::RtnRobFuLinMen& answer);
};

class CFuLinMenRobResultWnd : public CPembaBaseWnd {
 public:
  explicit CFuLinMenRobResultWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  void OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& answer);

  CSkinObjResBaseCom* m_pBtnDeter = nullptr;
  CSkinObjResBaseCom* m_pPromt2 = nullptr;
  CSkinObjResBaseCom* m_pPromt3 = nullptr;
  CSkinObjResBaseCom* m_pPromt1 = nullptr;
  CSkinObjResBaseCom* m_pBtnFollow = nullptr;

 private:
  void OnSklClick(CSkinObjResBaseCom* control);
  void MoveDeter(int x);
};

extern CFuLinMenRobResultWnd* g_pFuLinMenRobResultWnd;

// Makes the pop-up on first use (owned by `owner`), shows it and brings it to the front; null when
// it has no window.
CFuLinMenRobResultWnd* ShowFuLinMenRobResultWnd(CWnd* owner);
