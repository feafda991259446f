/*
 * Ties CWnd objects to window handles and turns window messages into virtual calls. CreateEx
 * leaves the object in t_creating, and the creation hook attaches it to the new handle and puts
 * AfxWndProc in place of the class's procedure. From then on AfxWndProc looks the object up,
 * records the message in t_current and calls WindowProc, which picks a handler; the base handlers
 * pass the recorded message on to the former procedure. WM_NCDESTROY undoes the tie and calls
 * PostNcDestroy last, since that may delete the object. The modal loop and the frame window build
 * on the same calls.
 */
#include "platform/mfc/cwnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/mfc/cwinapp.h"
#include "platform/win/resources.h"

namespace {

// Guards the permanent map, which all threads share; the temporary map is per thread and needs no
// lock.
std::mutex g_mapMu;
// Built on first use, so objects constructed during static initialization find it ready.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}
// Owns wrappers for handles that have no object of their own; their pointers last until
// DeleteTempMap runs on this thread.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_tempMap;
// The object whose CreateWindowExW call is under way on this thread, until the hook claims it.
thread_local CWnd* t_creating = nullptr;
// The message being handled on this thread, which Default() passes on.
thread_local MSG t_current{};

constexpr WCHAR kFrameClass[] = u"AfxFrameOrView";

}  // namespace

// Attaches the object being created to its handle before the window's first message and routes the
// window's messages through AfxWndProc, keeping the class's procedure for DefWindowProc.
class WindowCreationHook {
 public:
  static void OnCreate(HWND hwnd) {
    CWnd* wnd = t_creating;
    if (!wnd) return;
    // Cleared before anything else can create a window, so a child made while WM_CREATE is handled
    // is not attached to this object too.
    t_creating = nullptr;
    wnd->Attach(hwnd);
    auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Storing AfxWndProc as its own predecessor would make DefWindowProc call itself without end.
    if (old != &AfxWndProc) wnd->m_pfnSuper = old;
  }
};

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Handlers can send further messages that come through here again; saving and restoring lets
  // Default() in the outer handler still see its own message.
  const MSG saved = t_current;
  t_current = MSG{hwnd, msg, wParam, lParam, 0, {0, 0}};
  LRESULT result = wnd->WindowProc(msg, wParam, lParam);
  // `wnd` must not be used from here on: after WM_NCDESTROY a CFrameWnd has already deleted
  // itself.
  t_current = saved;
  return result;
}

CWnd::CWnd() = default;

// Does not destroy the window; it gives the class's procedure back and removes the map entry.
CWnd::~CWnd() {
  if (m_hWnd) {
    HWND hwnd = m_hWnd;
    // A window outliving its object must not call into freed memory.
    if (IsWindow(hwnd) && m_pfnSuper) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mapMu);
  auto it = PermanentMap().find(hwnd);
  return it == PermanentMap().end() ? nullptr : it->second;
}

// Returns the real object where there is one, else this thread's wrapper for the handle, made on
// first request. A wrapper is not in the permanent map, so it receives no messages.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
  auto& slot = t_tempMap[hwnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

void CWnd::DeleteTempMap() {
  // With the handle cleared, the destructor leaves the window alone.
  for (auto& [hwnd, wnd] : t_tempMap) wnd->m_hWnd = nullptr;
  t_tempMap.clear();
}

// Refuses a null handle and an object that already has one. It only records the pair; routing
// messages to the object is the creation hook's work.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  std::lock_guard<std::mutex> lock(g_mapMu);
  m_hWnd = hwnd;
  PermanentMap()[hwnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    std::lock_guard<std::mutex> lock(g_mapMu);
    auto it = PermanentMap().find(hwnd);
    // The entry is erased only if it still names this object, as another may have been attached to
    // the handle since.
    if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

// The object must not be touched after a failure, because PostNcDestroy has run by then and
// deletes a CFrameWnd.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  // The structure lists height before width and y before x. PreCreateWindow may change any field,
  // so the creation call below reads from it and not from the parameters.
  CREATESTRUCTW cs{param, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  platform::SetThreadCreateWindowHook(&WindowCreationHook::OnCreate);
  t_creating = this;
  HWND hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                              cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Still being set means the hook never ran. Once the hook has taken the object, clean-up belongs
  // to WM_NCDESTROY, and calling PostNcDestroy here as well could delete it twice. The test
  // compares pointers only, so it holds even if the object is gone.
  if (t_creating == this) {
    // No window was ever attached: clean up as a destroyed window would.
    t_creating = nullptr;
    PostNcDestroy();
    return FALSE;
  }
  return hwnd ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  // The child id travels in the menu parameter, and the corners become a size: left 10 and right
  // 110 give width 100.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_pfnSuper ? CallWindowProcW(m_pfnSuper, m_hWnd, msg, wParam, lParam)
                    : DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

// Sends the original message, so values an override changed in its parameters do not reach the
// default processing.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The handler's result goes back to the system, where -1 from WM_CREATE stops the creation.
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))); return 0;
    // Positions are read as signed values, since a window can lie left of or above the origin; the
    // sizes above are unsigned.
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_COPYDATA:
      // The sender may be a temporary wrapper, or null when no handle was given.
      return OnCopyData(FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam));
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_SETCURSOR:
      return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<uintptr_t>(lParam)),
                         HIWORD(static_cast<uintptr_t>(lParam)));
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    default: return DefWindowProc(msg, wParam, lParam);
  }
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }

void CWnd::OnNcDestroy() {
  // The main window going away ends the application, as in MFC.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    // Cleared so that the message loop and AfxWinMain do not use a window that is going away.
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  // The order matters: Default() needs the handle and the former procedure, Detach() drops the
  // handle, and PostNcDestroy() may free the object, so nothing can follow it.
  Default();
  if (m_pfnSuper) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  Detach();
  PostNcDestroy();
}

// Does nothing here, so whoever made a plain CWnd still owns it after its window is gone.
void CWnd::PostNcDestroy() {}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  // A null handle is HWND_TOP, so leaving out `after` raises the window unless SWP_NOZORDER is
  // given.
  HWND insertAfter = after ? after->m_hWnd : nullptr;
  return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

void CWnd::ClientToScreen(RECT* rect) const {
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  text.Empty();
  if (n <= 0) return;
  // One unit more than the text for the closing NUL; ReleaseBuffer then cuts there, also when the
  // text copied is shorter than announced.
  WCHAR* buf = text.GetBufferSetLength(n + 1);
  ::GetWindowTextW(m_hWnd, buf, n + 1);
  text.ReleaseBuffer();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetStyle();
  // Bits are removed before others are added, so a bit named in both ends up set.
  DWORD updated = (style & ~remove) | add;
  if (style == updated) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(updated));
  // The added flags make the call ignore the zero position and size, leaving just what the
  // caller's flags ask for, such as a frame redraw.
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetExStyle();
  DWORD updated = (style & ~remove) | add;
  if (style == updated) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(updated));
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT self{}, area{};
  GetWindowRect(&self);
  HWND center = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  // An owner that is missing, hidden or minimized gives no useful place, so the desktop is used.
  if (!center || !::IsWindowVisible(center) || ::IsIconic(center)) center = GetDesktopWindow();
  ::GetWindowRect(center, &area);
  const int w = self.right - self.left, h = self.bottom - self.top;
  // With an area from 0 to 1000 and a width of 300, x is 500 - 150 = 350.
  int x = (area.left + area.right) / 2 - w / 2;
  int y = (area.top + area.bottom) / 2 - h / 2;
  // Keep the window on the screen.
  RECT screen{};
  ::GetWindowRect(GetDesktopWindow(), &screen);
  // The right edge is corrected before the left, so a window wider than the screen keeps its left
  // side in view: 1000 wide on 0 to 800 first gets -200, then 0. The same holds for bottom and
  // top.
  if (x + w > screen.right) x = screen.right - w;
  if (x < screen.left) x = screen.left;
  if (y + h > screen.bottom) y = screen.bottom - h;
  if (y < screen.top) y = screen.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

// Runs messages until EndModalLoop or WM_QUIT, returning the result given to the former and -1 for
// the latter. The window is not destroyed here.
int CWnd::RunModalLoop(DWORD flags) {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  // Showing is put off to the first idle moment, and only for a window not yet visible.
  BOOL showIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND parent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG msg{};
  for (;;) {
    while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showIdle = FALSE;
      }
      // The parent hears of idling once per idle period, as idleCount goes back to 0 only after a
      // message worth idle work.
      if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0) ::SendMessageW(parent, WM_ENTERIDLE, 0, 0);
      // A zero answer to WM_KICKIDLE ends the idle work until such a message arrives.
      if ((flags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, 0, idleCount++)) idle = FALSE;
    }
    do {
      if (!AfxPumpMessage()) {
        PostQuitMessage(0);  // the outer loop must see the quit message too
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      if (showIdle && (msg.message == 0x118 || msg.message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showIdle = FALSE;
      }
      // Tested after each message, so a handler that calls EndModalLoop ends the loop before
      // another message is taken.
      if (!ContinueModal()) {
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return m_nModalResult;
      }
      // AfxPumpMessage left the message in the application's m_msgCur; without an application
      // object, idle work is not started again.
      if (CWinApp* app = AfxGetApp(); app && app->IsIdleMessage(&app->m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

void CWnd::EndModalLoop(int result) {
  // Stored before the flag is cleared, as the loop returns it once it sees the flag gone.
  m_nModalResult = result;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    // Wakes a loop that is blocked waiting for a message, so that it tests the flag.
    PostMessage(WM_NULL);
  }
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) ? TRUE : FALSE; }

LPCWSTR AfxFrameClassName() { return kFrameClass; }

BOOL AfxRegisterClass(WNDCLASSW* wc) {
  if (!wc) return FALSE;
  WNDCLASSEXW existing;
  // A class that is already registered counts as success, so every frame can ask for it.
  if (GetClassInfoExW(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
  return RegisterClassW(wc) != 0 ? TRUE : FALSE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  // LoadFrame passes no class name and relies on this to supply the shared frame class.
  if (!cs.lpszClass) {
    WNDCLASSW wc{CS_DBLCLKS, DefWindowProcW, 0, 0, AfxGetInstanceHandle(), nullptr, nullptr, nullptr, nullptr,
                 kFrameClass};
    AfxRegisterClass(&wc);
    cs.lpszClass = kFrameClass;
  }
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  // This bit is a frame option of MFC's own, not a window style, so it is kept from the creation
  // call.
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD defaultStyle, CWnd* parent) {
  WCHAR title[256] = {0};
  if (!LoadStringW(AfxGetInstanceHandle(), resourceId, title, 256) && AfxGetApp())
    std::char_traits<char16_t>::copy(title, AfxGetApp()->m_strAppName.GetString(),
                                     std::min<size_t>(255, AfxGetApp()->m_strAppName.GetLength()));
  return CreateEx(0, nullptr, title, defaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

// Frames must therefore be made with new, and their pointers are dead once the window is destroyed
// or its creation has failed.
void CFrameWnd::PostNcDestroy() { delete this; }
