/*
 * Manages the single lucky-star pop-up and the task form it is placed under. The anchor has to be
 * set before the pop-up is created, since OnCreate already positions the window by it.
 * ShowLuckyStarWnd makes or raises the window, and SetProgress fills it. The object frees itself
 * in PostNcDestroy and clears g_pLuckyStarWnd, so the global tells whether it still exists.
 */
#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"

#include <cstdio>

#include "orvanta/app/core/RoomServices.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"

CVideoSingerLuckyStarWnd* g_pLuckyStarWnd = nullptr;

namespace {

CSkinObjResBaseCom* g_pTaskForm = nullptr;

constexpr UINT kMoveFlags = 0x615;  // no size, no z-order, no activation, no owner z-order, no changing

}  // namespace

int TaskProgressPos(uint32_t done, uint32_t total) {
  if (total == 0) return 0;
  // Worked out in double because done * 100 would overflow 32 bits from 42949673 on. The fraction
  // is dropped: 1 of 3 gives 33. A done above total ends at 100.
  const auto percent = static_cast<uint64_t>(static_cast<double>(done) * 100.0 / total);
  if (percent >= 100) return 100;
  return percent >= 96 ? 95 : static_cast<int>(percent);
}

void SetLuckyStarAnchor(CSkinObjResBaseCom* taskForm) {
  g_pTaskForm = taskForm;
}

CVideoSingerLuckyStarWnd::CVideoSingerLuckyStarWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_Lucky", owner, kBaseWndClose | kBaseWndMin) {}

int CVideoSingerLuckyStarWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pStarIcon = m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_TaskIcon", 0);
    m_pStarTips = m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Tips", 0);
    m_pStarBar = m_pFgForm->GetObjectByCaption(SKL_TYPE_PROGRESS, u"ProgressBar_Task", 0);
  }
  if (m_pStarTips) m_pStarTips->SetVisible2(FALSE, TRUE, 0);
  // Comes last, as it destroys the window when the room is gone.
  UpdatePosition();
  return 0;
}

LRESULT CVideoSingerLuckyStarWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_MOUSEENTER || msg == WM_SKL_MOUSELEAVE) {
    auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
    // Only the star icon switches the tips, but enter and leave messages of all controls end here
    // and do not reach the base class.
    if (control && control == m_pStarIcon && m_pStarTips)
      m_pStarTips->SetVisible2(msg == WM_SKL_MOUSEENTER ? TRUE : FALSE, TRUE, 0);
    return 0;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CVideoSingerLuckyStarWnd::PostNcDestroy() {
  if (g_pLuckyStarWnd == this) g_pLuckyStarWnd = nullptr;
  delete this;
}

void CVideoSingerLuckyStarWnd::UpdatePosition() {
  CWnd* room = LiveRoomWindow();
  if (!room) {
    // This can delete the object through PostNcDestroy, so no member may be touched afterwards.
    if (GetSafeHwnd()) DestroyWindow();
    return;
  }
  if (!g_pTaskForm || !GetSafeHwnd() || !room->GetSafeHwnd()) return;
  const RECT r = g_pTaskForm->GetRect();
  // A form with left 100 and bottom 300 gives (101, 290) in the room's client area, so the pop-up
  // overlaps the form by ten pixels.
  POINT corner{r.left + 1, r.bottom - 10};
  ::ClientToScreen(room->GetSafeHwnd(), &corner);
  ::SetWindowPos(GetSafeHwnd(), nullptr, corner.x, corner.y, 0, 0, kMoveFlags);
}

void CVideoSingerLuckyStarWnd::SetProgress(uint32_t luck, uint32_t luckymax) {
  auto* bar = dynamic_cast<CSKLProgressCom*>(m_pStarBar);
  // The label is a child of the bar, so without a bar there is no text to set either.
  if (!bar) return;
  bar->SetPos(TaskProgressPos(luck, luckymax));
  char text[32];
  snprintf(text, sizeof text, "%u/%u", luck, luckymax);
  if (auto* label = dynamic_cast<CSKLStaticCom*>(bar->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Task", 0)))
    label->SetText2(platform::AnsiToWide(text).c_str());
}

void ShowLuckyStarWnd(CWnd* owner) {
  if (!g_pLuckyStarWnd) {
    if (!owner || !owner->GetSafeHwnd()) return;
    auto* popup = new CVideoSingerLuckyStarWnd(owner);  // deletes itself when its window goes
    // Set before Create, so that a PostNcDestroy during creation finds and clears it.
    g_pLuckyStarWnd = popup;
    if (!popup->Create(u"", owner->GetSafeHwnd())) {
      // If PostNcDestroy has already run, the global no longer matches and popup is freed memory;
      // the comparison must stay first.
      if (g_pLuckyStarWnd == popup && !popup->GetSafeHwnd()) {
        g_pLuckyStarWnd = nullptr;
        delete popup;
      }
      return;
    }
  }
  // Read again from the global, because OnCreate may have ended the window when the room was gone.
  CVideoSingerLuckyStarWnd* popup = g_pLuckyStarWnd;
  if (!popup || !popup->GetSafeHwnd()) return;
  // The pointer passing by opens it: in front, but the keys stay with the box the user types into.
  ::SetWindowPos(popup->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}
