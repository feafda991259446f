/*
 * Turns the channel's door messages into a bag picture, a percent text and a progress bar, and
 * hands event status on to the egg effects. A progress message picks a picture tier: below 70
 * percent a still picture with a hover twin, from 70 on two pictures alternated by a timer. Mouse
 * enter and leave swap pictures within that state, and the video view calls Draw to paint the
 * result. Init registers the widget in a global pointer that GetLuckyBag reads, while status for
 * the eggs goes through without any widget.
 */
#include "orvanta/gifts/events/FuLinMenMgrObj.h"

#include <cstring>
#include <string>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"
#include "orvanta/gifts/events/FuLinMenRobResultWnd.h"
#include "platform/skin/skl_controls.h"

namespace {

constexpr int kBagImageType = 350;  // "fulinmen\fudai\fulinmen_%d.png"
CFuLinMenMgrObj* g_pLuckyDoor = nullptr;

// The caller owns the returned bitmap and must delete it; null means the store is absent or gave
// no picture.
HBITMAP LoadBagImage(int number) {
  HBITMAP bitmap = nullptr;
  if (CRcDbManager* store = GetRcDbManager())
    store->GetBitmap(&bitmap, 0, 0, GetResImagePath(kBagImageType, static_cast<uint16_t>(number)));
  return bitmap;
}

// The performer's door: its low word the performer, its high word 0. Without a channel model any
// door counts as the performer's.
bool IsPerformersDoor(uint64_t channelId) {
  if (!CVideoChannelInfo::GetInstance()) return true;
  return (channelId >> 32) == 0 && static_cast<uint32_t>(channelId) == CurrentPerformerId();
}

void PassToEggs(const FuLinMenStatusInfo& status) {
  // The effect window is made on demand, and its handle is checked because the status is dropped
  // when there is still no window.
  EnsureEffectPlayWnd();
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd())
    g_pEffectPlayWnd->GetLuckyDoorEggs().OnStatus(status);
}

}  // namespace

CSkinObjResBaseCom* GetLuckyBag() {
  return g_pLuckyDoor ? g_pLuckyDoor->GetBag() : nullptr;
}

CFuLinMenMgrObj::~CFuLinMenMgrObj() {
  // A widget that is not the registered one must leave the pointer alone, or GetLuckyBag would
  // lose the live bag.
  if (g_pLuckyDoor == this) g_pLuckyDoor = nullptr;
}

bool CFuLinMenMgrObj::Init(CSkinObjResBaseCom* bag, CWnd* owner) {
  if (!bag || !owner) return false;
  m_pBag = bag;
  m_pOwner = owner;
  m_pPercentText = bag->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Percent", 0);
  m_pProgressBar = bag->GetObjectByCaption(SKL_TYPE_PROGRESS, u"ProgressBar_BlessDoor", 0);
  // The bag stays hidden until a progress message for the performer's door shows it.
  bag->SetVisible2(FALSE, TRUE, 0);
  // The video view paints the bag with its children into its picture.
  if (m_pPercentText) m_pPercentText->EnableRedraw2(FALSE);
  if (m_pProgressBar) m_pProgressBar->EnableRedraw2(FALSE);
  g_pLuckyDoor = this;
  return true;
}

int CFuLinMenMgrObj::Draw(HDC hdc, const RECT* target, const RECT* update) {
  if (!m_pBag || !m_pBag->IsVisible() || !hdc || !target) return 1;
  // The bag keeps its place on the picture: its rectangle relative to its parent, moved onto the
  // target's.
  RECT bag = m_pBag->GetRect();
  // With the parent's left at 100, the bag's at 130 and the target's at 20, the bag is drawn from
  // x 50.
  if (CSkinObjResBaseCom* parent = m_pBag->GetParent()) {
    const RECT p = parent->GetRect();
    bag = RECT{bag.left - p.left, bag.top - p.top, bag.right - p.left, bag.bottom - p.top};
  }
  bag = RECT{bag.left + target->left, bag.top + target->top, bag.right + target->left,
             bag.bottom + target->top};
  m_pBag->DrawCurrentLayerEx(hdc, &bag, update ? update : target);
  return 1;
}

bool CFuLinMenMgrObj::ShowImage(int number) {
  HBITMAP bitmap = LoadBagImage(number);
  if (!bitmap) return false;
  ShowBitmap(bitmap, number);
  DeleteObject(bitmap);
  return true;
}

void CFuLinMenMgrObj::ShowBitmap(HBITMAP bitmap, int number) {
  if (!m_pBag) return;
  m_pBag->SetBackgroundBitmap(bitmap);  // the bag keeps its own copy
  m_pBag->Invalidate();
  m_nShownImage = number;
}

void CFuLinMenMgrObj::StopBlinking() {
  // The flag tells whether SetProgress started the timer, so a still bag has none to kill.
  if (m_bBlinking)
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kBlinkTimer);
  m_bHovered = false;
  m_nBlinkPhase = 0;
  m_bBlinking = false;
}

void CFuLinMenMgrObj::SetProgress(uint32_t door, uint32_t percent) {
  // This must precede BlinkStep below, which does nothing while the hover flag is set. It also
  // ends the blinking when a new value falls under 70.
  StopBlinking();
  m_dwDoor = door;
  // Door 2003 gives base 30: at 40 percent k is 3, so picture 33 is shown and 34 is its hover
  // twin; at 70 percent or more, 37 and 39 alternate and 38 is the hover picture.
  const int base = static_cast<int>(door % 1000) * 10;
  if (percent < 70) {
    const int k = percent < 25 ? 1 : percent < 50 ? 3 : 5;
    HBITMAP normal = LoadBagImage(base + k), hover = LoadBagImage(base + k + 1);
    // Both pictures must load before either is used, so the shown picture and the hover number
    // stay from the same tier. On failure the old picture remains, though the text and the bar
    // still move on.
    if (normal && hover) {
      ShowBitmap(normal, base + k);
      m_nHoverImage = base + k + 1;
    } else {
      WriteLog("获取福临门资源失败\n");
    }
    if (normal) DeleteObject(normal);
    if (hover) DeleteObject(hover);
  } else {
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(this, kBlinkTimer, kBlinkMs, 0);
    // Shows the first blink picture at once instead of waiting 500 ms for the timer.
    BlinkStep();
    m_nBlinkPhase = 0;
    m_bBlinking = true;
  }
  CString text;
  text.Format(u"%d%%", static_cast<int>(percent));
  if (auto* label = dynamic_cast<CSKLStaticCom*>(m_pPercentText)) label->SetText2(text);
  if (auto* bar = dynamic_cast<CSKLProgressCom*>(m_pProgressBar)) bar->SetPos(static_cast<int>(percent));
}

void CFuLinMenMgrObj::BlinkStep() {
  // The timer keeps running under the mouse; skipping the step holds the hover picture in place.
  if (m_bHovered) return;
  ShowImage(static_cast<int>(m_dwDoor % 1000) * 10 + 7 + m_nBlinkPhase);
  m_nBlinkPhase = m_nBlinkPhase == 0 ? 2 : 0;
}

int CFuLinMenMgrObj::OnTimer(UINT id) {
  if (id != kBlinkTimer) return 0;
  BlinkStep();
  return 1;
}

int CFuLinMenMgrObj::OnMouseEnter() {
  if (!m_pBag) return 1;
  if (m_bBlinking) {
    // The hover picture of a blinking bag is computed from the door, since m_nHoverImage is set
    // only in the still tiers.
    ShowImage(static_cast<int>(m_dwDoor % 1000) * 10 + 8);
    m_bHovered = true;
    return 1;
  }
  // Zero in either number means no still picture pair has been loaded, so there is nothing to swap
  // or restore.
  if (m_nShownImage == 0 || m_nHoverImage == 0) return 1;
  m_nSavedImage = m_nShownImage;
  ShowImage(m_nHoverImage);
  return 1;
}

int CFuLinMenMgrObj::OnMouseLeave(CSkinObjResBaseCom* control) {
  if (!m_pBag || control != m_pBag) return 0;
  if (m_bBlinking) {
    // No picture is restored here: the next timer tick, at most about half a second later, resumes
    // the blinking.
    m_bHovered = false;
  } else if (m_nSavedImage != 0) {
    ShowImage(m_nSavedImage);
    m_pBag->DirectDraw(TRUE);
  }
  return 1;
}

void CFuLinMenMgrObj::OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& message) {
  if (!m_pBag) return;
  if (!IsPerformersDoor(message.channelid())) {
    m_pBag->SetVisible2(FALSE, TRUE, 0);
    return;
  }
  m_pBag->SetVisible2(TRUE, TRUE, 0);
  m_dwDoor = static_cast<uint32_t>(message.door());
  SetProgress(m_dwDoor, message.precent());
}

void CFuLinMenMgrObj::OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& message) {
  CFuLinMenRobResultWnd* popup = ShowFuLinMenRobResultWnd(m_pOwner);
  if (popup && popup->GetSafeHwnd()) popup->OnRtnRobFuLinMen(message);
  // The status below goes out even when no pop-up could be made. It carries only the channel id,
  // with the other fields left at their defaults.
  if (message.lefttimes() != 0) return;
  // No tries left: the eggs end for this user.
  FuLinMenStatusInfo status;
  status.channelId = static_cast<uint32_t>(CurrentChannelId());
  PassToEggs(status);
}

void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& message) {
  FuLinMenStatusInfo status;
  status.channelId = static_cast<uint32_t>(message.channelid());
  status.status = message.status();
  status.door = static_cast<uint32_t>(message.door());
  // A whole CP936 character at most 32 bytes in, so the name always ends.
  const std::string nick = CutAnsiText(message.nickname(), sizeof status.nickname - 1);
  std::memcpy(status.nickname, nick.data(), nick.size());
  status.performerId = message.performerid();
  PassToEggs(status);
}
