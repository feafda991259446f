/*
 * Shows the performer's task progress and drives the lucky star from the mouse. Init hides the
 * form, and the first valid task notice fills and shows it. OnMouseEnter then starts a hover timer
 * whose ticks ask CursorInside, and two equal answers in a row change m_bStarOpen and call
 * UpdateLuckyStar. The star window is reached through g_pLuckyStarWnd and hangs under the form
 * that Init registers as its anchor. The last luck values are kept here, so that a star made later
 * can be filled at once.
 */
#include "orvanta/gifts/events/VideoLiveSingerTaskObj.h"

#include <cstdio>

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"

namespace {

constexpr uint32_t kTipsMs = 3000, kHoverMs = 300;
constexpr LONG kBelowRanksRich = 252, kBelowRanksOthers = 175;

void SetText(CSkinObjResBaseCom* control, uint32_t done, uint32_t total) {
  char text[32];
  snprintf(text, sizeof text, "%u/%u", done, total);
  if (auto* label = dynamic_cast<CSKLTextControlCom*>(control))
    label->SetText2(platform::AnsiToWide(text).c_str());
}

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The object can exist without a window, before Create or after the window is destroyed, so both
// are tested.
bool HasWindow(const CWnd* wnd) {
  return wnd && wnd->GetSafeHwnd();
}

void CloseLuckyStar() {
  // DestroyWindow leads to the pop-up's PostNcDestroy, which clears g_pLuckyStarWnd and frees the
  // object; read the global again afterwards.
  if (HasWindow(g_pLuckyStarWnd)) g_pLuckyStarWnd->DestroyWindow();
}

}  // namespace

CVideoLiveSingerTaskObj::~CVideoLiveSingerTaskObj() {
  // The anchor is a plain pointer kept outside this object. Clearing it stops UpdatePosition from
  // using the form once the widget is gone.
  SetLuckyStarAnchor(nullptr);
}

int CVideoLiveSingerTaskObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return 0;
  m_pOwner = owner;
  m_pTaskForm = form;
  m_pRuleButton = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_TaskRule", 0);
  m_pTipsForm = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Tips", 0);
  if (m_pTipsForm) m_pTipsForm->SetVisible2(FALSE, TRUE, 0);
  m_pTaskBar = form->GetObjectByCaption(SKL_TYPE_PROGRESS, u"ProgressBar_Task", 0);
  if (m_pTaskBar) {
    // The text is a child of the bar, so it stays null when the skin has no bar, and SetText then
    // does nothing.
    m_pTaskText = m_pTaskBar->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Task", 0);
    if (auto* bar = dynamic_cast<CSKLProgressCom*>(m_pTaskBar)) bar->SetPos(0);
  }
  SetText(m_pTaskText, 0, 0);
  m_pTaskIcon = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_TaskIcon", 0);
  // Stays hidden until OnNotifySingerTaskInfo accepts a notice.
  form->SetVisible2(FALSE, TRUE, 0);
  SetLuckyStarAnchor(form);
  return 1;
}

void CVideoLiveSingerTaskObj::OnNotifySingerTaskInfo(
    const KChannelMsg::NotifySingerTaskInfoKChannel& message) {
  // Notices about another performer, such as one just left, must not overwrite the current
  // progress.
  if (message.performerid() != CurrentPerformerId()) return;
  if (message.collectitemid() == 0) {
    WriteLog("歌手任务ID错误\n");
    return;
  }
  // Refused before anything is drawn, so a notice without a goal neither resets the bar nor shows
  // the form.
  if (message.collectitemmax() == 0) {
    WriteLog("歌手任务值错误\n");
    return;
  }
  // Bar and text can differ on purpose: 49 of 50 is 98 percent, which the bar shows as 95, while
  // the text reads 49/50.
  if (auto* bar = dynamic_cast<CSKLProgressCom*>(m_pTaskBar))
    bar->SetPos(TaskProgressPos(message.singercollectitemnum(), message.collectitemmax()));
  SetText(m_pTaskText, message.singercollectitemnum(), message.collectitemmax());
  if (m_pTaskForm) {
    // The first accepted notice opens the tips for three seconds. Hide leaves the flag set, so
    // later notices do not open them again.
    if (!m_bTipsShown) {
      m_bTipsShown = 1;
      if (m_pTipsForm) m_pTipsForm->SetVisible2(TRUE, TRUE, 0);
      if (CTimerManager* timers = CTimerManager::GetInstance())
        timers->SetTimer(this, kTipsTimer, kTipsMs, 1);
    }
    m_pTaskForm->SetVisible2(TRUE, TRUE, 0);
  }
  m_dwLuck = message.luck();
  m_dwLuckyMax = message.luckymax();
  if (HasWindow(g_pLuckyStarWnd)) g_pLuckyStarWnd->SetProgress(m_dwLuck, m_dwLuckyMax);
}

int CVideoLiveSingerTaskObj::OnMouseEnter(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (m_pTaskIcon && control == m_pTaskIcon) {
    if (m_pTipsForm) m_pTipsForm->SetVisible2(TRUE, TRUE, 0);
    // Stops the pending three-second hide, which would otherwise close the tips under the resting
    // cursor.
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kTipsTimer);
  }
  // While tracking is on, another enter event must not set the timer again, or it could put off
  // the tick that decides.
  if (m_bHoverTracking || !m_pTaskForm || !m_pTaskForm->IsVisible() || !HasWindow(m_pOwner)) return 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The form's rectangle is in the room's client coordinates, so here the cursor is converted to
  // them.
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  if (!Contains(m_pTaskForm->GetRect(), cursor)) return 0;
  m_bHoverTracking = 1;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, kHoverTimer, kHoverMs, 1);
  return 1;
}

bool CVideoLiveSingerTaskObj::CursorInside() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (m_pTaskForm && HasWindow(m_pOwner)) {
    // Here the form goes to screen coordinates instead, because the star's window rectangle below
    // is in those too.
    const RECT r = m_pTaskForm->GetRect();
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ClientToScreen(m_pOwner->GetSafeHwnd(), &topLeft);
    ClientToScreen(m_pOwner->GetSafeHwnd(), &bottomRight);
    if (Contains(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, cursor)) return true;
  }
  // The star counts as inside, so moving from the widget onto it does not close it.
  if (HasWindow(g_pLuckyStarWnd)) {
    RECT star{};
    ::GetWindowRect(g_pLuckyStarWnd->GetSafeHwnd(), &star);
    if (Contains(star, cursor)) return true;
  }
  return false;
}

int CVideoLiveSingerTaskObj::OnTimer(UINT id) {
  CTimerManager* timers = CTimerManager::GetInstance();
  // The room's window (and the skin the widget lives in) may be gone while this object still is.
  if (!LiveRoomWindow()) {
    if (timers) timers->KillTimer(this, -1);
    return 0;
  }
  if (id == kTipsTimer) {
    if (m_pTipsForm) m_pTipsForm->SetVisible2(FALSE, TRUE, 0);
    if (timers) timers->KillTimer(this, kTipsTimer);
    return 0;
  }
  if (id != kHoverTimer) return 0;
  // Two ticks in a row on one side open or close the star: a mouse passing by changes nothing.
  if (CursorInside()) {
    // Each side clears the other's count, so only ticks in a row add up. With ticks at 300 and 600
    // ms inside, the first only sets the count and the second opens the star.
    m_dwTicksOutside = 0;
    if (m_dwTicksInside == 0) {
      m_dwTicksInside = 1;
    } else if (!m_bStarOpen) {
      m_bStarOpen = 1;
      UpdateLuckyStar();
    }
  } else {
    m_dwTicksInside = 0;
    if (m_dwTicksOutside == 0) {
      m_dwTicksOutside = 1;
    } else {
      // Tracking ends here even if the star never opened; the next OnMouseEnter over the form
      // starts it again.
      m_bHoverTracking = 0;
      if (timers) timers->KillTimer(this, kHoverTimer);
      m_bStarOpen = 0;
      UpdateLuckyStar();
    }
  }
  return 1;
}

void CVideoLiveSingerTaskObj::UpdateLuckyStar() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  // Without the switch object both thresholds are 0, and every user who is not a guest qualifies.
  const uint32_t level = switches ? switches->m_dwWealthLevelThreshold : 0;
  const uint32_t star = switches ? switches->m_dwWealthStarThreshold : 0;
  // Level and star are compared separately: with thresholds 5 and 3, a user at level 6 with star 2
  // does not qualify.
  const bool qualified = me && me->m_dwWealthLevel >= level && me->m_dwWealthStar >= star && !me->m_bGuest;
  // The rank list's form is the room's "UIForm_Contribution", next to the widget's own form.
  auto* room = dynamic_cast<CPembaBaseWnd*>(m_pOwner);
  CSkinObjResBaseCom* ranks =
      room && room->m_pFgForm ? room->m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Contribution", 0)
                              : nullptr;
  if (m_pTaskForm && ranks) {
    RECT r = m_pTaskForm->GetRect();
    // Taken before the top moves, so the form keeps its size: ranks at 100 give a qualified user a
    // top of 352, and a height of 40 a bottom of 392.
    const LONG height = r.bottom - r.top;
    r.top = ranks->GetRect().top + (qualified ? kBelowRanksRich : kBelowRanksOthers);
    r.bottom = r.top + height;
    m_pTaskForm->SetRect(r);
  }
  if (!m_bStarOpen && qualified) {
    CloseLuckyStar();
    return;
  }
  ShowLuckyStarWnd(m_pOwner);
  // A window made just now has no values yet, so it gets the last ones received.
  if (HasWindow(g_pLuckyStarWnd)) g_pLuckyStarWnd->SetProgress(m_dwLuck, m_dwLuckyMax);
}

void CVideoLiveSingerTaskObj::Hide() {
  if (m_pTaskForm) m_pTaskForm->SetVisible2(FALSE, TRUE, 0);
  if (!m_pTipsForm) return;
  m_pTipsForm->SetVisible2(TRUE, TRUE, 0);
  if (CTimerManager* timers = CTimerManager::GetInstance()) {
    timers->KillTimer(this, kTipsTimer);
    timers->KillTimer(this, kHoverTimer);
  }
  // With the hover timer stopped, tracking starts afresh on the next hover.
  m_bHoverTracking = m_bStarOpen = 0;
  m_dwTicksInside = m_dwTicksOutside = 0;
  CloseLuckyStar();
}
