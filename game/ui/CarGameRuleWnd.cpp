/*
 * Shows a rules pop-up and hides it again by polling the mouse. Showing creates the window or
 * reuses the hidden one and restarts a 100 ms timer; each tick compares the cursor with the race
 * window's rule button and, once it is outside, hides the pop-up and stops the timer. The object
 * deletes itself with its window.
 */
#include "game/ui/CarGameRuleWnd.h"

#include "game/ui/GameWnd.h"
#include "platform/win/win32.h"

namespace {
CCarGameRuleWnd* g_pRuleWnd = nullptr;
constexpr int kNoSystemButtons = 16;
}  // namespace

CCarGameRuleWnd* GetCarGameRuleWnd() {
  return g_pRuleWnd;
}

CCarGameRuleWnd::CCarGameRuleWnd(CWnd* owner)
    : CPembaWndBase(u"Skyloom_CarGame_Rule", owner, kNoSystemButtons) {}

CCarGameRuleWnd::~CCarGameRuleWnd() {
  if (g_pRuleWnd == this) g_pRuleWnd = nullptr;
}

// A corner at x 300 gives 305, then 75; one at x 200 gives 205 and stays there, since 230 less
// would leave the screen's left edge.
POINT CCarGameRuleWnd::PlaceFor(POINT corner) {
  POINT at{corner.x + 5, corner.y + 5};
  if (at.x - 230 > 0) at.x -= 230;
  return at;
}

void CCarGameRuleWnd::ShowAt(int x, int y) {
  RECT r{};
  GetWindowRect(&r);
  MoveWindow(x, y, r.right - r.left, r.bottom - r.top, TRUE);
  ShowWindow(SW_SHOWNORMAL);
}

void CCarGameRuleWnd::RestartCloseTimer() {
  KillTimer(RULEWND_TIMER_CHECK);
  SetTimer(RULEWND_TIMER_CHECK, 100, nullptr);
}

int CCarGameRuleWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaWndBase::OnCreate(cs) == -1) return -1;
  ShowWindow(SW_SHOWNORMAL);
  RestartCloseTimer();
  return 0;
}

void CCarGameRuleWnd::OnTimer(UINT_PTR id) {
  if (id != RULEWND_TIMER_CHECK) return;
  CGameWnd* game = GetGameWnd();
  // The timer keeps running here, so the pop-up stays until the race window can be checked.
  if (!game || !game->m_hWnd) return;
  if (!game->m_pBtnRule) {
    KillTimer(RULEWND_TIMER_CHECK);
    return;
  }
  RECT r = game->m_pBtnRule->GetRect();
  // The button's rectangle is in client coordinates and the cursor in screen coordinates, so both
  // corners are converted.
  POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
  ::ClientToScreen(game->m_hWnd, &topLeft);
  ::ClientToScreen(game->m_hWnd, &bottomRight);
  POINT cursor{};
  GetCursorPos(&cursor);
  const bool inside =
      cursor.x >= topLeft.x && cursor.x < bottomRight.x && cursor.y >= topLeft.y && cursor.y < bottomRight.y;
  if (inside) return;
  ShowWindow(SW_HIDE);
  KillTimer(RULEWND_TIMER_CHECK);
}

void CCarGameRuleWnd::PostNcDestroy() {
  if (g_pRuleWnd == this) g_pRuleWnd = nullptr;
  delete this;
}

bool ShowCarGameRuleWnd(CWnd* owner) {
  if (!g_pRuleWnd) g_pRuleWnd = new CCarGameRuleWnd(owner);  // deletes itself with its window
  if (g_pRuleWnd->m_hWnd) {
    if (g_pRuleWnd->IsWindowVisible()) return true;
    g_pRuleWnd->ShowWindow(SW_SHOWNORMAL);
    g_pRuleWnd->RestartCloseTimer();
    return true;
  }
  // Read before Create, because OnCreate already shows the window.
  const HWND focus = GetFocus();
  // A pop-up that never activates, so the focus stays where the user had it.
  if (!g_pRuleWnd->Create(u"游戏规则", owner ? owner->m_hWnd : nullptr, TRUE)) {
    delete g_pRuleWnd;
    g_pRuleWnd = nullptr;
    return false;
  }
  g_pRuleWnd->ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  if (focus && IsWindow(focus)) SetFocus(focus);
  g_pRuleWnd->RestartCloseTimer();
  return true;
}
