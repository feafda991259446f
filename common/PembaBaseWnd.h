// The base of every skinned window: a pop-up whose client area is one skin form, with the same
// system buttons, Esc and Enter rules, maximise images, hide animation and modal run everywhere,
// and a registry of the modal pop-ups opened over each owner so that destroying an owner ends them
// first, depth first.
#pragma once

#include <string>

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

inline constexpr UINT WM_BASEWND_ESCAPE = WM_USER + 6500;  // 7524
inline constexpr UINT WM_BASEWND_ENTER = WM_USER + 6501;   // 7525
inline constexpr UINT WM_WNDBASE_ENTER = WM_USER + 6502;   // 7526, Game's Enter

// Style flags: system buttons of the form.
inline constexpr int kBaseWndClose = 2;
inline constexpr int kBaseWndMax = 4;
inline constexpr int kBaseWndMin = 8;

class CPembaBaseWnd : public CWnd {
 public:
  CPembaBaseWnd(std::u16string formName, CWnd* owner, int flags);
  ~CPembaBaseWnd() override;

  // Creates the window on its form; nonzero on success. Game passes a no-activate option and a
  // value that is always 1.
  BOOL Create(LPCWSTR title, HWND parent, BOOL noActivate = FALSE, int reserved = 1);
  // Runs the window modally over its owner: 1 first button or Enter, 2 cancelled (or its owner was
  // destroyed), 8 close button, -1 when the window cannot be made.
  int DoModal(LPCWSTR title, CWnd* registryOwner, BOOL topMost);
  void EndModal(int code);
  // Destroys (true) or hides (false) the window, after the hide animation when there is one.
  BOOL CloseOrHide(bool destroy);
  BOOL DestroyWindow() override;
  void EndOwnedPopups();

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnHideAnimationEnd(WPARAM wParam, LPARAM lParam);

  CSkyloomCom* m_pSkin = nullptr;
  std::u16string m_strFormName;
  CSkinObjResBaseCom* m_pBgForm = nullptr;
  CSkinObjResBaseCom* m_pFgForm = nullptr;
  CSkinObjResBaseCom* m_pBtnClose = nullptr;
  CSkinObjResBaseCom* m_pBtnMin = nullptr;
  CSKLButtonCom* m_pBtnMax = nullptr;
  CSKLStaticCom* m_pTitle = nullptr;
  CWnd* m_pOwner = nullptr;
  BOOL m_bOwnerDisabled = FALSE;
  uint8_t m_bEscEnabled = 0;
  int m_nStyleFlags = 0;
  uint8_t m_bMaximized = 0;
  int m_nPendingAction = 0;  // after the hide animation: 1 destroy, 2 hide

 protected:
  bool CreateModal(LPCWSTR title, BOOL topMost);
  // The top-level window the constructor's owner lives in; null without an owner.
  HWND SafeOwner() const;
  bool ButtonUsable(CSkinObjResBaseCom* button) const;
  void SetMaxButtonImages(const WCHAR* prefix, const WCHAR* tooltip);

  bool m_bGameRules;  // Game's window base: Esc on, its Enter message, no hide animation
  // Extended styles the window has from its creation on, e.g. WS_EX_LAYERED: the display then
  // makes its surface for them at once instead of again when it first shows.
  DWORD m_dwCreateExStyle = 0;
};

// Game's window base: the same window with Game's rules, with or without an owner.
class CPembaWndBase : public CPembaBaseWnd {
 public:
  CPembaWndBase(std::u16string formName, CWnd* owner, int flags);
  CPembaWndBase(std::u16string formName, int flags);
};

void RegisterOwnedPopup(CPembaBaseWnd* window, CWnd* owner);
void UnregisterOwnedPopup(CPembaBaseWnd* window, CWnd* owner, bool eraseIfEmpty);
// The pop-ups registered under `owner`, oldest first (tests look at it).
std::vector<CPembaBaseWnd*> OwnedPopupsOf(CWnd* owner);
