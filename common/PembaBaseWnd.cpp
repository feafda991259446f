/*
 * Creates a pop-up window on a skin form, runs it modally over an owner and takes it down again.
 * Create leads into OnCreate, which loads the form and caches pointers to its controls; WM_DESTROY
 * clears them, so they hold only while the window exists. DoModal disables the owner's top-level
 * window and loops until EndModal supplies the code it returns. A registry keyed by owner lets
 * DestroyWindow end the pop-ups above a window before the window itself goes. m_bGameRules,
 * settled at construction, picks between the two programs' behaviour throughout.
 */
#include "common/PembaBaseWnd.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/SkinContext.h"
#include "platform/win/win32.h"

namespace {

// Owner -> the pop-ups run modally over it, in registration order. Lives to the end of the process.
std::map<CWnd*, std::vector<CPembaBaseWnd*>>& Registry() {
  static std::map<CWnd*, std::vector<CPembaBaseWnd*>> registry;
  return registry;
}

// A disabled window gets no button messages, but WM_SETCURSOR still arrives and names the mouse
// message in the high word of its lParam; OnSetCursor looks for these two there.
constexpr UINT kSetCursorDisabledClick[] = {WM_LBUTTONDOWN, WM_LBUTTONUP};

}  // namespace

// Duplicates are not filtered: a window registered twice is listed twice, and each unregistering
// takes out one entry.
void RegisterOwnedPopup(CPembaBaseWnd* window, CWnd* owner) {
  if (!owner) return;
  Registry()[owner].push_back(window);
}

// An unknown owner or window is no error, since EndOwnedPopups may already have taken the list
// away. With eraseIfEmpty false, an emptied list stays in the map.
void UnregisterOwnedPopup(CPembaBaseWnd* window, CWnd* owner, bool eraseIfEmpty) {
  if (!owner) return;
  auto it = Registry().find(owner);
  if (it == Registry().end()) return;
  auto& list = it->second;
  if (auto at = std::find(list.begin(), list.end(), window); at != list.end()) list.erase(at);
  if (list.empty() && eraseIfEmpty) Registry().erase(it);
}

// Hands out a copy, so the caller's list does not change when pop-ups come or go.
std::vector<CPembaBaseWnd*> OwnedPopupsOf(CWnd* owner) {
  auto it = Registry().find(owner);
  return it == Registry().end() ? std::vector<CPembaBaseWnd*>{} : it->second;
}

// The program is read from the skin context here and not again, so the context must be filled
// before the first window is constructed.
CPembaBaseWnd::CPembaBaseWnd(std::u16string formName, CWnd* owner, int flags)
    : m_strFormName(std::move(formName)), m_pOwner(owner), m_nStyleFlags(flags), m_bGameRules(IsGameProgram()) {
  if (m_bGameRules) m_bEscEnabled = 1;
}

CPembaBaseWnd::~CPembaBaseWnd() = default;

// Game's rules hold for this class whichever program runs. Esc has to be set here as well, because
// the base constructor turns it on only by program.
CPembaWndBase::CPembaWndBase(std::u16string formName, CWnd* owner, int flags)
    : CPembaBaseWnd(std::move(formName), owner, flags) {
  m_bGameRules = true;
  m_bEscEnabled = 1;
}

CPembaWndBase::CPembaWndBase(std::u16string formName, int flags) : CPembaWndBase(std::move(formName), nullptr, flags) {}

BOOL CPembaBaseWnd::Create(LPCWSTR title, HWND parent, BOOL noActivate, int) {
  DWORD style = WS_POPUP | WS_SYSMENU;
  if (m_nStyleFlags & kBaseWndMin) style |= WS_MINIMIZEBOX;
  if (m_nStyleFlags & kBaseWndMax) style |= WS_MAXIMIZEBOX | WS_THICKFRAME;
  const DWORD exStyle = ((m_bGameRules && noActivate) ? WS_EX_NOACTIVATE : 0) | m_dwCreateExStyle;
  const BOOL created = CreateEx(exStyle, GetSkinContext().windowClass, title ? title : u"", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, 0, 0, parent, nullptr);
  // OnCreate has already run inside CreateEx, so m_pTitle is known by now. An empty title leaves
  // the form's own text in place.
  if (created && m_pTitle && title && *title) m_pTitle->SetText2(title);
  return created;
}

// Returning -1 makes the creation fail, so without an opened skin or the named form there is no
// window. Missing child controls are tolerated: their pointers stay null and the code using them
// checks for that.
int CPembaBaseWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CSKLRes* skin = GetSkinContext().skin;
  if (!skin) return -1;
  m_pSkin = skin->CreateSkyloom(m_strFormName.c_str(), m_hWnd);
  if (!m_pSkin) return -1;
  m_pBgForm = m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_BG", 0);
  m_pFgForm = m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_FG", 0);
  if (m_nStyleFlags & kBaseWndClose) m_pBtnClose = m_pSkin->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_SysClose", 1);
  if (m_nStyleFlags & kBaseWndMin) m_pBtnMin = m_pSkin->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_SysMin", 1);
  if (m_nStyleFlags & kBaseWndMax) {
    m_pBtnMax = static_cast<CSKLButtonCom*>(
        m_pSkin->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_SysMax", m_bGameRules ? 1 : 0));
    if (m_pBtnMax) m_pBtnMax->SetTooltip(u"最大化");
  }
  if (m_pFgForm)
    m_pTitle = static_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Title", 0));
  // For WM_SETICON, 1 means the big icon and 0 the small one.
  SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(GetSkinContext().bigIcon));
  SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(GetSkinContext().smallIcon));
  CenterWindow();
  return 1;
}

bool CPembaBaseWnd::ButtonUsable(CSkinObjResBaseCom* button) const {
  return button && button->IsVisible() && button->IsEnabled();
}

// Closing is turned into a click on the close button, so one click handler decides what happens.
// The base handler is not called: with the button missing, hidden or disabled, WM_CLOSE does
// nothing.
void CPembaBaseWnd::OnClose() {
  if (ButtonUsable(m_pBtnClose)) PostMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(m_pBtnClose), 0);
}

// Picture names are the prefix plus a state, e.g. "SysMaxBtn.Hot". The pictures change only when
// all three are found, so the button never shows a mixed set; the tooltip changes either way.
void CPembaBaseWnd::SetMaxButtonImages(const WCHAR* prefix, const WCHAR* tooltip) {
  if (!m_pBtnMax) return;
  CSKLRes* skin = GetSkinContext().skin;
  auto image = [&](const WCHAR* state) -> CSKLImageCom* {
    if (!skin) return nullptr;
    std::u16string name = std::u16string(prefix) + u"." + state;
    return dynamic_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name.c_str()));
  };
  CSKLImageCom* normal = image(u"Normal");
  CSKLImageCom* hot = image(u"Hot");
  CSKLImageCom* press = image(u"Press");
  if (normal && hot && press) {
    for (int state : {0, 2, 4}) m_pBtnMax->SetGraphicsImage(state, normal);
    m_pBtnMax->SetGraphicsImage(3, hot);
    m_pBtnMax->SetGraphicsImage(1, press);
    m_pBtnMax->DirectDraw();
  }
  m_pBtnMax->SetTooltip(tooltip);
}

// Dragging the frame sends SIZE_RESTORED again and again, so the images are touched only when
// m_bMaximized flips. Minimising leaves the flag alone, and coming back to the maximised state
// then needs no swap.
void CPembaBaseWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type == SIZE_MAXIMIZED) {
    if (m_bMaximized) return;
    m_bMaximized = 1;
    SetMaxButtonImages(u"SysRestoreBtn", u"向下还原");
  } else if (type == SIZE_RESTORED) {
    if (!m_bMaximized) return;
    m_bMaximized = 0;
    SetMaxButtonImages(u"SysMaxBtn", u"最大化");
  }
}

BOOL CPembaBaseWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_bGameRules && !IsWindowEnabled() &&
      std::find(std::begin(kSetCursorDisabledClick), std::end(kSetCursorDisabledClick), message) !=
          std::end(kSetCursorDisabledClick)) {
    SetForegroundWindow();
    SetFocus();
  }
  return static_cast<BOOL>(DefWindowProc(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd ? wnd->m_hWnd : nullptr),
                                         MAKELPARAM(static_cast<WORD>(hitTest), static_cast<WORD>(message))));
}

// Only keys aimed at this window itself count; a child window with its own handle keeps its Esc
// and Enter. Esc is consumed here, while Enter is posted as a message and still goes on to the
// base class.
BOOL CPembaBaseWnd::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->hwnd == m_hWnd) {
    if (msg->wParam == VK_ESCAPE && m_bEscEnabled) {
      if (ButtonUsable(m_pBtnClose)) PostMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(m_pBtnClose), 0);
      else PostMessage(WM_BASEWND_ESCAPE, 0, 0);
      return TRUE;
    }
    if (msg->wParam == VK_RETURN) PostMessage(m_bGameRules ? WM_WNDBASE_ENTER : WM_BASEWND_ENTER, 0, 0);
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CPembaBaseWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SKL_HIDE_ANIM_END:
      return OnHideAnimationEnd(wParam, lParam);
    case WM_DESTROY:
      // The form goes with the window; a window can be made again on the same object.
      m_pSkin = nullptr;
      m_pBgForm = m_pFgForm = m_pBtnClose = m_pBtnMin = nullptr;
      m_pBtnMax = nullptr;
      m_pTitle = nullptr;
      m_bMaximized = 0;
      // A modal run whose window goes away some other way ends as cancelled.
      if ((m_nFlags & WF_MODALLOOP) && (m_nFlags & WF_CONTINUEMODAL)) EndModalLoop(2);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CPembaBaseWnd::OnHideAnimationEnd(WPARAM wParam, LPARAM) {
  if (wParam != 0 || m_bGameRules) return 0;
  const int action = m_nPendingAction;
  // Cleared before acting, so a second end notice finds nothing left to do.
  m_nPendingAction = 0;
  if (action == 1) DestroyWindow();
  else if (action == 2) ShowWindow(SW_HIDE);
  return 0;
}

// With an animation the call returns at once and OnHideAnimationEnd finishes the work from
// m_nPendingAction. If any condition fails, including the start of the animation, the window is
// destroyed or hidden immediately.
BOOL CPembaBaseWnd::CloseOrHide(bool destroy) {
  if (!m_bGameRules && GetSkinContext().hideAnimation && m_pSkin && m_pSkin->GetShowHideAnimationFlag() &&
      m_pSkin->BeginHideAnimation()) {
    m_nPendingAction = destroy ? 1 : 2;
    return 1;
  }
  if (destroy) DestroyWindow();
  else ShowWindow(SW_HIDE);
  return 1;
}

BOOL CPembaBaseWnd::DestroyWindow() {
  EndOwnedPopups();
  return CWnd::DestroyWindow();
}

// If A owns P1 and then P2, and P2 owns Q, the order is Q, P2, P1. Taking the whole list out of
// the map first means that handlers run by EndModal cannot change it during the walk.
void CPembaBaseWnd::EndOwnedPopups() {
  // Ending a pop-up only hides it and ends its loop; it unregisters itself later, from a list that
  // is gone by then. Newest first, each after its own pop-ups.
  auto owned = Registry().extract(this);
  if (owned.empty()) return;
  for (auto it = owned.mapped().rbegin(); it != owned.mapped().rend(); ++it) {
    CPembaBaseWnd* popup = *it;
    if (!popup || !popup->m_hWnd || !IsWindow(popup->m_hWnd)) continue;
    if (popup != this) popup->EndOwnedPopups();
    popup->EndModal(2);
  }
  Registry().erase(this);  // pop-ups opened meanwhile end with their owner too
}

// Disabling just a child control would leave the rest of its window open to clicks, hence the
// climb to the first window that is not a child.
HWND CPembaBaseWnd::SafeOwner() const {
  if (!m_pOwner || !m_pOwner->m_hWnd) return nullptr;
  HWND h = m_pOwner->m_hWnd;
  while ((GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h)) h = ::GetParent(h);
  return h;
}

bool CPembaBaseWnd::CreateModal(LPCWSTR title, BOOL topMost) {
  // Set before Create so that a handler running during creation can already end the modal run. The
  // -1 is what DoModal returns if no window comes about.
  m_nFlags |= WF_CONTINUEMODAL;
  m_nModalResult = -1;
  if (!Create(title, m_pOwner ? m_pOwner->m_hWnd : nullptr)) return false;
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  // Ended during creation: the window goes, and the code given to EndModal stays as the result.
  if (!ContinueModal()) {
    DestroyWindow();
    return false;
  }
  SetForegroundWindow();
  if (topMost) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

// The order matters: registering comes first, so an owner destroyed during the loop finds this
// window. The parent handle is fetched before the loop and tested with IsWindow afterwards,
// because the owner may be gone by then.
int CPembaBaseWnd::DoModal(LPCWSTR title, CWnd* registryOwner, BOOL topMost) {
  RegisterOwnedPopup(this, registryOwner);
  const HWND parent = SafeOwner();
  m_bOwnerDisabled = FALSE;
  bool parentWasForeground = false;
  // A parent that is already disabled is left alone. A second box over the same owner therefore
  // does not re-enable it while the first is still open.
  if (m_pOwner && parent && parent != GetDesktopWindow() && ::IsWindowEnabled(parent)) {
    parentWasForeground = GetForegroundWindow() == parent;
    ::EnableWindow(parent, FALSE);
    m_bOwnerDisabled = TRUE;
  }
  if (CreateModal(title, topMost) && ContinueModal()) {
    // The window was created hidden; this flag shows it once the message queue runs empty.
    RunModalLoop(MLF_SHOWONIDLE);
    if (m_hWnd)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // Enabled before this window is destroyed: the system does not activate a disabled window and
  // could bring another program forward instead.
  if (m_bOwnerDisabled && parent && IsWindow(parent)) {
    ::EnableWindow(parent, TRUE);
    if (parentWasForeground) ::SetForegroundWindow(parent);
  }
  if (parent && IsWindow(parent) && m_hWnd && GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  if (m_hWnd) DestroyWindow();
  Detach();
  const int code = m_nModalResult;
  // The owner serves only as a map key here and is not dereferenced.
  UnregisterOwnedPopup(this, registryOwner, true);
  return code;
}

// Hides the window and stops the loop but does not destroy it; DoModal does that once the loop
// returns. The owner is enabled here already so that it can take the activation. Outside a modal
// run only the hiding and the owner part take effect.
void CPembaBaseWnd::EndModal(int code) {
  if (m_hWnd) ShowWindow(SW_HIDE);
  const HWND parent = SafeOwner();
  if (parent && IsWindow(parent)) {
    if (m_bOwnerDisabled) ::EnableWindow(parent, TRUE);
    if (m_hWnd && GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  }
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(code);
}
