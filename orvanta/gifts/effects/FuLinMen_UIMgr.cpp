/*
 * Ties the egg animation to door statuses, timers and the overlay window. A status for the current
 * channel either starts the animation at the lucky bag or sets a timer that ends it a second
 * later. While it runs, the step timer advances the eggs and redraws the control, whose paint
 * comes back through OnFreeDraw. Work on the window is guarded by OwnerAlive, so Init has to
 * supply the owner before a start can take effect.
 */
#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "platform/win/win32.h"

CFuLinMen_UIMgr::~CFuLinMen_UIMgr() {
  Unbind();
}

// The timers go first, then the animation, then the pointers. With m_pOwner null, OwnerAlive fails
// and later redraws, clicks and stops return early.
void CFuLinMen_UIMgr::Unbind() {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
  m_animation.reset();
  m_bRunning = false;
  m_pDrawControl = nullptr;
  m_pOwner = nullptr;
}

void CFuLinMen_UIMgr::Init(CWnd* owner, CSkinObjResBaseCom* drawControl) {
  m_pOwner = owner;
  m_pDrawControl = drawControl;
}

void CFuLinMen_UIMgr::OnStatus(const FuLinMenStatusInfo& status) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel || static_cast<uint64_t>(status.channelId) != channel->m_nChannelId) {
    WriteLog("福临门下发频道错误  : %d", static_cast<int>(status.channelId));
    return;
  }
  CTimerManager* timers = CTimerManager::GetInstance();
  if (status.status == 0) {
    // Every end status moves the end to a second after it.
    m_bRunning = false;
    if (timers) timers->SetTimer(this, kEndTimer, kEndDelayMs, 0);
    return;
  }
  CSkinObjResBaseCom* bag = GetLuckyBag();
  // A repeated start status while the eggs run is ignored, so they are not restarted from the bag.
  if (!LiveRoomWindow() || m_bRunning || !bag) return;
  const RECT r = bag->GetRect();
  StartAnimation(status.channelId, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, kBand);
}

void CFuLinMen_UIMgr::StartAnimation(uint32_t channelId, POINT origin, const RECT& band) {
  m_origin = origin;
  if (channelId != CurrentPerformerId()) StopAnimation();
  if (!OwnerAlive()) return;
  m_bRunning = true;
  if (m_animation) return;
  m_animation = std::make_unique<CFuLinMenAnimation>();
  m_animation->Init(origin, band);
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, kStepTimer, kStepMs, 0);
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->UpdateVisibility(true);
}

void CFuLinMen_UIMgr::StopAnimation() {
  if (!OwnerAlive()) return;
  // The animation is dropped before the redraw, so that paint finds no eggs and wipes the last
  // ones off. The overlay is updated last, when this animation no longer needs it.
  m_animation.reset();
  RedrawControl();
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kStepTimer);
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->UpdateVisibility(false);
}

void CFuLinMen_UIMgr::EndAnimation() {
  StopAnimation();
  // The end timer is set like the repeating step timer, so it is killed here to keep it from
  // ticking again.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kEndTimer);
}

void CFuLinMen_UIMgr::RedrawControl() {
  // The control is the overlay window's: gone with it.
  if (!OwnerAlive()) return;
  if (auto* control = dynamic_cast<CSKLControlBaseCom*>(m_pDrawControl)) control->DirectRedraw2(nullptr);
}

int CFuLinMen_UIMgr::OnTimer(UINT id) {
  if (id == kStepTimer) {
    if (m_animation) m_animation->Step();
    RedrawControl();
    return 1;
  }
  if (id == kEndTimer) {
    EndAnimation();
    return 1;
  }
  return 0;
}

int CFuLinMen_UIMgr::OnFreeDraw(const SKLFreeDrawInfo* info) {
  if (!info || !m_pDrawControl || info->control != m_pDrawControl || !m_pDrawControl->IsVisible() ||
      !m_bRunning || !m_animation || !info->hdc || !info->target)
    return 0;
  const RECT control = m_pDrawControl->GetRect();
  // Maps overlay coordinates onto the target: a control at (10, 20) painted at target (0, 0) gives
  // a shift of (-10, -20), and an egg at (110, 520) is drawn at (100, 500).
  const POINT shift{info->target->left - control.left, info->target->top - control.top};
  // Rising eggs are painted first and so lie under the others where they overlap.
  m_animation->DrawStage1(info->hdc, shift);
  m_animation->DrawStage2(info->hdc, shift);
  m_animation->DrawStage3(info->hdc, shift);
  return 0;
}

int CFuLinMen_UIMgr::OnClick() {
  if (!m_animation || !OwnerAlive()) return 0;
  POINT cursor{};
  if (!GetCursorPos(&cursor) || !ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor)) return 0;
  return m_animation->HitTestAndRob(cursor.x, cursor.y);
}

void CFuLinMen_UIMgr::DeleteAnimation() {
  // The step timer is left alone; a tick that finds no animation just redraws the control.
  m_animation.reset();
}
