// The programs' message box: an icon, a text of a few lines and one or two buttons on the skin
// form "Skyloom_SystemNotify", run modally over an owner window.
#pragma once

#include <vector>

#include "common/PembaBaseWnd.h"

class CSysMsgWnd : public CPembaBaseWnd {
 public:
  CSysMsgWnd(CWnd* owner, int buttonSet, int iconKind, const CString& firstButtonText,
             const CString& secondButtonText);

  // Cuts the text into lines and places the rectangle they are drawn in.
  void SetText(const CString& text);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSklClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnFreeDraw(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnterKey(WPARAM wParam, LPARAM lParam);

  CSKLButtonCom* m_pBtnFirst = nullptr;
  CSKLButtonCom* m_pBtnSecond = nullptr;
  CSKLButtonCom* m_pIcon = nullptr;
  CSkinObjResBaseCom* m_pTextCtrl = nullptr;
  std::vector<CString> m_vecLines;
  RECT m_rcText{};
  int m_nButtonSet;
  int m_nIconKind;
  CString m_strFirstText;
  CString m_strSecondText;
  CString m_strCaption{u"系统提示"};  // Game keeps the caption and shows it as the window text

 private:
  void LayoutButtons();
};

// Shows `text` modally over `owner`; returns 1 for the first button or Enter, 2 for the second
// button or when the owner is destroyed, 8 for the close button. Orvanta shows nothing and returns
// 2 without an owner window; Game shows the box anyway. Where the skinned box cannot be made, the
// system's plain box shows the text.
int ShowSysMsgBox(const CString& text, CWnd* owner, int buttonSet, int iconKind, const CString& caption,
                  bool topMost = false, const CString& firstButtonText = CString(),
                  const CString& secondButtonText = CString());
