/*
 * Runs the overlay that covers the room while a channel is being joined. InitUI looks up the
 * controls and then calls Show, which starts the moving picture on a timer and writes the channel
 * number. OnFreeDraw paints the current frame whenever the skin asks for it, until Hide stops the
 * picture.
 */
#include "orvanta/room/info/ChannelWaitObj.h"

#include <cstdio>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/core/VideoChannelInfo.h"

bool CChannelWaitObj::InitUI(CSkinObjResBaseCom* overlay, CWnd* owner) {
  if (!overlay || !owner) return false;
  m_pOverlay = overlay;
  m_pOwner = owner;
  if (CSkinObjResBaseCom* form = overlay->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_ChannelWait", 0)) {
    m_pAnimation =
        static_cast<CSKLFreeDrawCom*>(form->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_ChannelWait", 0));
    m_pText = static_cast<CSKLStaticCom*>(form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_ChannelWait", 0));
    m_pClose = static_cast<CSKLButtonCom*>(form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_Close", 0));
  }
  // Comes after the lookups because Show skips a control whose pointer is still null.
  Show();
  return true;
}

void CChannelWaitObj::Show() {
  if (m_pOverlay) m_pOverlay->SetVisible2(TRUE, FALSE, 0);
  if (m_pAnimation) {
    m_gif.Init(m_pAnimation, kEnterWaitingImageType, 65535);
    if (m_gif.loaded()) {
      m_gif.Stop();
      if (CTimerManager* timers = CTimerManager::GetInstance())
        timers->SetTimer(&m_gif, kAnimationTimer, kAnimationIntervalMs, 1);
      m_pAnimation->SetVisible2(TRUE, FALSE, 0);
    }
  }
  if (m_pText) {
    const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
    char text[64];
    // Only the low 32 bits are shown, as a signed number: id 4294967297 reads as 1.
    std::snprintf(text, sizeof text, "正在连接频道%d，请稍候...",
                  static_cast<int32_t>(static_cast<uint32_t>(channel ? channel->m_nChannelId : 0)));
    m_pText->SetText2(AnsiToWide(text));
  }
}

void CChannelWaitObj::Hide() {
  if (m_pOverlay) m_pOverlay->SetVisible2(FALSE, TRUE, 0);
  m_gif.Stop();
}

bool CChannelWaitObj::IsShown() const { return m_pOverlay && m_pOverlay->IsVisible(); }

bool CChannelWaitObj::OnFreeDraw(const SKLFreeDrawInfo* paint) {
  // False leaves the paint request to others; once control and image match, the result is true
  // even if nothing was drawn.
  if (!paint || !m_pAnimation || paint->control != m_pAnimation || !m_gif.image()) return false;
  if (m_pAnimation->IsVisible() && paint->hdc && paint->target)
    m_gif.image()->DrawFrame(m_gif.frame(), paint->hdc, paint->target);
  return true;
}
