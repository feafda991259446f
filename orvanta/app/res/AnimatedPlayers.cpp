/*
 * Runs two kinds of animation off one timer id. A player first gets its pictures, through Init or
 * through m_pControl and SetWealth; Play then shows the control and starts the timer, OnTimer
 * advances m_dwFrame and asks for a repaint, and Stop kills the timer and hides the control. The
 * GIF player only counts, leaving its owner to draw from image() and frame(), while the wealth
 * player draws itself in OnPaint. In both, m_bLoaded gates Play, Stop and OnTimer, so calls made
 * before loading do nothing.
 */
#include "orvanta/app/res/AnimatedPlayers.h"

#include "common/DrawHelpers.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/ImageCache.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"

CGifPlayerObj::~CGifPlayerObj() {
  if (m_pImage) m_pImage->Release();
}

void CGifPlayerObj::Init(CSKLControlBaseCom* control, int imageType, uint16_t index) {
  if (!control) return;
  m_pControl = control;
  m_pControl->SetVisible2(0, 0, 0);
  // The player holds the one reference it must give back, so a pointer taken earlier from image()
  // must not be used after another Init or after the player is destroyed.
  if (m_pImage) m_pImage->Release();
  m_pImage = nullptr;
  CSKLRes* skin = m_pSkin;
  if (!skin && CProgramContext::GetInstance()) skin = CProgramContext::GetInstance()->m_pSkin;
  IVQImageEffect* effect = skin ? skin->GetVqImageDll() : nullptr;
  m_pImage = effect ? effect->CreateAnimatedImage() : nullptr;
  if (!m_pImage) return;
  if (LoadFromRcDb(m_pImage, CString(GetResImagePath(imageType, index).c_str()))) m_bLoaded = true;
}

bool CGifPlayerObj::LoadFromRcDb(IVQAnimatedImage* image, const CString& name) {
  CRcDbManager* store = m_pStore ? m_pStore : GetRcDbManager();
  return store && store->LoadImageObj(image, 1, -1, -1, -1, 1, WideToAnsi(name));
}

void CGifPlayerObj::Play() {
  if (!m_bLoaded) return;
  Stop();
  // The timer is set for this object together with the id, which is how several players can share
  // id 1025.
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(this, kAnimationTimer, kAnimationIntervalMs, 1);
  m_pControl->SetVisible2(1, 0, 0);
}

void CGifPlayerObj::Stop() {
  if (!m_bLoaded) return;
  m_dwFrame = 0;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kAnimationTimer);
  m_pControl->SetVisible2(0, 1, 0);
}

int CGifPlayerObj::OnTimer(UINT id) {
  if (id != kAnimationTimer || !m_bLoaded) return 0;
  // The wrap comes before the increment, so ticks give 1 to the frame count: with 3 frames, 1, 2,
  // 3, 1 and so on. The value 0 is seen only between Stop and the first tick.
  if (m_dwFrame >= m_pImage->GetFrameCount()) m_dwFrame = 0;
  ++m_dwFrame;
  if (m_pControl && m_pControl->IsVisible()) m_pControl->DirectRedraw2(nullptr);
  return 1;
}

bool CWealthPlayerObj::SetWealth(int level, int star) {
  const CDllRcImageManager* packs = CDllRcImageManager::GetInstance();
  if (!packs || !m_pControl) return false;
  // Only the handles are dropped here. The bitmaps belong to the image cache and must not be
  // deleted.
  m_vecLevelFrames.clear();
  m_vecStarFrames.clear();
  CImageCache* cache = GetImageCache();
  ResImageInfo levelInfo;
  packs->GetWealthLevelImage(level, levelInfo);
  for (int f = 0; f < levelInfo.frameCount; ++f)
    m_vecLevelFrames.push_back(
        cache->GetResBitmap(levelInfo.module, static_cast<uint32_t>(levelInfo.firstId + f)));
  ResImageInfo starInfo;
  packs->GetWealthStarImage(level, star, starInfo);
  for (int f = 0; f < starInfo.frameCount; ++f)
    m_vecStarFrames.push_back(
        cache->GetResBitmap(starInfo.module, static_cast<uint32_t>(starInfo.firstId + f)));
  m_bLoaded = true;
  return true;
}

void CWealthPlayerObj::Play() {
  if (!m_bLoaded) return;
  // Unlike the GIF player's, this Stop keeps m_dwFrame, so a badge played again goes on from the
  // frame it had reached.
  Stop();
  if (!m_vecLevelFrames.empty() || !m_vecStarFrames.empty())
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(this, kAnimationTimer, kAnimationIntervalMs, 1);
  m_pControl->SetVisible2(1, 0, 0);
  m_pControl->DirectRedraw2(nullptr);
}

void CWealthPlayerObj::Stop() {
  if (!m_bLoaded) return;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kAnimationTimer);
  m_pControl->SetVisible2(0, 0, 0);
}

int CWealthPlayerObj::OnTimer(UINT id) {
  if (id != kAnimationTimer || !m_bLoaded) return 0;
  const uint32_t before = m_dwFrame++;
  // A still badge without a star looks the same every tick: only a tick that changed a frame
  // drawn repaints.
  const auto moved = [&](const std::vector<HBITMAP>& frames) {
    // With 5 star frames, a step from 4 to 5 goes from index 4 to 0 and repaints; a strip of one
    // frame never counts as moved.
    return frames.size() > 1 && before % frames.size() != m_dwFrame % frames.size();
  };
  if ((moved(m_vecLevelFrames) || moved(m_vecStarFrames)) && m_pControl && m_pControl->IsVisible())
    m_pControl->DirectRedraw2(nullptr);
  return 1;
}

bool CWealthPlayerObj::OnPaint(const SKLFreeDrawInfo* info) {
  // False passes the record on as another control's. From here on the answer is true even when
  // nothing can be drawn, because the record is this badge's.
  if (!info || !info->control || info->control != m_pControl) return false;
  if (!m_pControl->IsVisible() || !info->hdc || !info->target) return true;
  const RECT& r = *info->target;
  const auto draw = [&](const std::vector<HBITMAP>& frames) {
    if (frames.empty()) return;
    // The shared counter is reduced by the length of the strip being drawn: at m_dwFrame 7, a
    // single level picture uses index 0 and a strip of 5 stars index 2.
    AlphaBlendBitmap(info->hdc, frames[m_dwFrame % frames.size()], r.left, r.top, r.right - r.left,
                     r.bottom - r.top, 0, 0, 0, 0, 255, TRUE);
  };
  // The level picture goes first because the stars are blended over it in the same rectangle.
  draw(m_vecLevelFrames);
  draw(m_vecStarFrames);
  return true;
}
