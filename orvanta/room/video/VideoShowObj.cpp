/*
 * Shows a performer's stream in a skin control by composing pictures and overlays in memory and
 * copying the result to the room window. The play thread pushes pictures into the video ring and
 * posts its end as a message. A 40 ms timer runs RenderFrame, which keeps the newest picture,
 * redraws it with the overlays and blits it; OnFreeDraw repeats the blit from the same bitmap.
 * InitUI has to come before StartVideo, as it binds the controls, the callbacks and the picture
 * size. Stopping waits for the play thread before the ring is emptied.
 */
#include "orvanta/room/video/VideoShowObj.h"

#include <atomic>
#include <cstring>

#include "BaseMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "common/SkinContext.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RandomSource.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/video/AudioOutput.h"
#include "orvanta/room/video/BgrPixels.h"
#include "platform/gfx/gdi.h"
#include "platform/win/win32.h"

CWnd* g_pVideoShowOwnerWnd = nullptr;

namespace {

constexpr UINT kRenderTimer = 1025;
// 25 renders a second, so the kBarRenders countdown lasts about 90 * 40 ms = 3.6 seconds.
constexpr uint32_t kRenderIntervalMs = 40;
constexpr int kBarRenders = 90;  // the bar shows this many renders after a start, hover or not
constexpr UINT kReportPerformerItem = 722;
constexpr const char* kWaitingText = "主播正在路上，请稍候．．．";
constexpr const char* kIdleText = "暂无直播．．．";

// The window the play thread reports its end to; the thread reads it, so it is no plain pointer.
std::atomic<HWND> g_playerExitTarget{nullptr};

// Callers ask for 32 bits, where a row is exactly width * 4 bytes and the picture is one unbroken
// run of pixels. DIB rows are padded to 4 bytes, so at 24 bits a width of 5 would take 16 bytes
// instead of 15. The memory behind `pixels` belongs to the bitmap and goes with it.
HBITMAP MakeDib(HDC dc, int width, int height, int bits, void** pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

void SetReadyText(CSKLStaticCom* text, const char* ansi) {
  if (text) text->SetText2(AnsiToWide(ansi));
}

}  // namespace

// Push copies the bytes, so the caller's buffer is free again on return. When the ring is full the
// new picture is dropped and the play thread does not wait.
void PushVideoFrame(const uint8_t* data, int length, int width, int height) {
  if (!data || length <= 0) return;
  VideoFrameRing().Push(data, static_cast<uint32_t>(length), width, height);
}

// Posted, not sent: StopVideo and the destructor block while they wait for the play thread, and a
// send from that thread would wait for them in turn.
void PostPlayerExit(int code) {
  if (HWND target = g_playerExitTarget.load(std::memory_order_acquire))
    PostMessageW(target, WM_PLAYER_EXIT, static_cast<WPARAM>(code), 0);
}

CVideoShowObj::~CVideoShowObj() {
  // The play thread uses the rings and the exit target until it has ended.
  m_player.StopAndWait(Cffplay::kBlockLimitMs);
  // Compared first, so that a target set since by another room's view is left in place.
  if (m_pRoom && g_playerExitTarget.load() == m_pRoom->m_hWnd) g_playerExitTarget.store(nullptr);
  // Free needs both sides idle. If the wait timed out the thread may still be pushing, so the
  // buffers are kept.
  if (!m_player.IsRunning()) VideoFrameRing().Free();
  ReleaseDrawing();
  // The pointer names the room this view lives in; it must not outlive it.
  if (m_pRoom && g_pVideoShowOwnerWnd == m_pRoom) g_pVideoShowOwnerWnd = nullptr;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
}

// The DCs go first, since a bitmap still selected into one could not be deleted. The bit pointers
// are cleared too, as they point into memory owned by the bitmaps.
void CVideoShowObj::ReleaseDrawing() {
  if (m_hComposeDC) DeleteDC(m_hComposeDC);
  if (m_hSourceDC) DeleteDC(m_hSourceDC);
  if (m_hCompose) DeleteObject(m_hCompose);
  if (m_hLastPicture) DeleteObject(m_hLastPicture);
  m_hComposeDC = m_hSourceDC = nullptr;
  m_hCompose = m_hLastPicture = nullptr;
  m_pComposeBits = nullptr;
  m_pLastBits = nullptr;
}

int CVideoShowObj::InitUI(CSkinObjResBaseCom* root, CWnd* room) {
  if (!root || !room) return 0;
  m_pRoot = root;
  m_pRoom = room;
  g_pVideoShowOwnerWnd = room;
  // The handle is copied here, so the room's window must already exist; the release pairs with the
  // acquire in PostPlayerExit.
  g_playerExitTarget.store(room->m_hWnd, std::memory_order_release);
  m_pReady = root->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_VideoReady", 0);
  if (m_pReady)
    m_pReadyText =
        static_cast<CSKLStaticCom*>(m_pReady->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Ready", 0));
  SetReadyText(m_pReadyText, kIdleText);
  m_pLive = root->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_VideoLive", 0);
  if (m_pLive) m_pVideoCtrl = m_pLive->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_VideoLive", 0);
  if (m_pVideoCtrl) {
    const RECT picture = m_pVideoCtrl->GetRect();
    // With the control's size set before playing starts, pictures arrive ready for the unscaled
    // path in DrawLastPicture.
    m_player.SetPictureSize(picture.right - picture.left, picture.bottom - picture.top);
    if (CSkinObjResBaseCom* singer = m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SingerInfo", 0))
      m_singerInfo.InitUI(singer, room);
    m_pControlBar = m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Control", 0);
    if (m_pControlBar) {
      m_pVolume = m_pControlBar->GetObjectByCaption(SKL_TYPE_SLIDER, u"SliderBar_Voice", 0);
      m_pSpeaker = m_pControlBar->GetObjectByCaption(SKL_TYPE_CHECKBOX, u"CheckBox_Speaker", 0);
      m_pReport = m_pControlBar->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Report", 0);
    }
    m_luckyDoor.Init(m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_BlessDoor", 0), room);
  }
  if (CSKLRes* skin = GetSkinContext().skin)
    m_pReportMenu =
        static_cast<CSKLPopupMenuCom*>(skin->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_ChannelReport"));
  m_player.SetCallbacks(&PushVideoFrame, &PushAudioPcm, &PostPlayerExit);

  // The view paints the live area and its bar itself.
  if (m_pLive) {
    m_pLive->SetVisible2(FALSE, FALSE, 0);
    m_pLive->EnableRedraw2(FALSE);
  }
  if (m_pControlBar) m_pControlBar->EnableRedraw2(FALSE);
  CSetupConfig* config = GetSetupConfig();
  // Unsigned before the clamp below, so a stored negative value becomes a huge one and ends at
  // kMaxVolume.
  const auto volume = static_cast<uint32_t>(config ? config->GetVoiceSetupInt("VolumeNum", 128) : 128);
  if (auto* slider = dynamic_cast<CSKLSliderbarCom*>(m_pVolume)) {
    slider->SetRange(0, static_cast<int>(CAudioOutput::kMaxVolume));
    slider->SetPos(static_cast<int>(volume < CAudioOutput::kMaxVolume ? volume : CAudioOutput::kMaxVolume));
  }
  if (auto* speaker = dynamic_cast<CSKLCheckBoxCom*>(m_pSpeaker))
    speaker->SetValue(config && config->GetVoiceSetupInt("bForbitVolume", 0) != 0 ? 1 : 0);
  return 1;
}

// Performer 0 returns before anything changes, so a stream already playing goes on.
void CVideoShowObj::StartVideo(int performerId) {
  if (performerId == 0) return;
  m_player.StartPlay(performerId);
  CAudioOutput::GetInstance();  // opens with the first block
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(this, kRenderTimer, kRenderIntervalMs, 2);
  m_bLive = true;
  if (m_pLive) m_pLive->SetVisible2(TRUE, FALSE, 0);
  if (m_pRoot) m_pRoot->Invalidate();
  m_barCountdown = kBarRenders;
  // RenderFrame draws this text only while no picture has been stored; on a restart the previous
  // stream's last picture shows until a new one arrives.
  SetReadyText(m_pReadyText, kWaitingText);
}

void CVideoShowObj::StopVideo() {
  // The ring and the audio ring are emptied only once the play thread no longer writes them.
  const bool ended = m_player.Halt(Cffplay::kBlockLimitMs);
  if (ended)
    VideoFrameRing().Reset();
  else
    WriteLog("[CVideoShowObj::StopVideo] 播放线程仍未结束\n");
  if (CAudioOutput* audio = CAudioOutput::GetInstance()) audio->Close(ended);
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kRenderTimer);
  m_bLive = false;
  if (m_pLive) m_pLive->SetVisible2(FALSE, FALSE, 0);
  if (m_pRoot) m_pRoot->Invalidate();
  SetReadyText(m_pReadyText, kIdleText);  // the last picture stays
}

int CVideoShowObj::OnTimer(UINT id) {
  if (id != kRenderTimer) return 0;
  RenderFrame();
  return 1;
}

// Must run before the slot is popped: once its full flag is cleared, the play thread may write to
// the same buffer.
void CVideoShowObj::StoreFrame(RingSlot& slot) {
  const int w = slot.width;
  const int h = slot.height;
  if (w <= 0 || h <= 0) return;
  // Computed in size_t so large sizes do not overflow int: 1280 x 720 needs 2,764,800 bytes. A
  // slot holding less is ignored and the previous picture stays.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3u;
  if (slot.length < bytes || slot.data.size() < bytes) return;
  // The slot's buffer becomes the last picture and the view's old one goes back to the ring, which
  // reuses it for a picture of the same size: no copy.
  m_lastBgr.swap(slot.data);
  m_lastW = w;
  m_lastH = h;
  // The 32-bit copy in m_hLastPicture now belongs to the older picture.
  m_lastExpanded = false;
}

// Runs on every render, new picture or not, because the overlays were painted over the composed
// bitmap and have to be wiped by a fresh picture.
void CVideoShowObj::DrawLastPicture() {
  const size_t pixels = static_cast<size_t>(m_lastW) * static_cast<size_t>(m_lastH);
  if (m_lastW == m_composeW && m_lastH == m_composeH) {
    // At the view's size (the player scales to it): expanded straight into the composed picture.
    ExpandBgrPixels(m_lastBgr.data(), m_pComposeBits, pixels);
    return;
  }
  // The bitmap is rebuilt only when the stream's size changes; on failure the stored size becomes
  // 0 and the next render tries again.
  if (!m_hLastPicture || m_lastW != m_lastPictureW || m_lastH != m_lastPictureH) {
    if (m_hLastPicture) DeleteObject(m_hLastPicture);
    void* bits = nullptr;
    m_hLastPicture = MakeDib(m_hSourceDC, m_lastW, m_lastH, 32, &bits);
    m_pLastBits = static_cast<uint32_t*>(bits);
    m_lastPictureW = m_hLastPicture ? m_lastW : 0;
    m_lastPictureH = m_hLastPicture ? m_lastH : 0;
    m_lastExpanded = false;
    if (!m_hLastPicture) return;
  }
  // Expanded once per picture: while no new one arrives, later renders only stretch the bitmap
  // again.
  if (!m_lastExpanded) ExpandBgrPixels(m_lastBgr.data(), m_pLastBits, pixels);
  m_lastExpanded = true;
  HGDIOBJ oldSource = SelectObject(m_hSourceDC, m_hLastPicture);
  SetStretchBltMode(m_hComposeDC, HALFTONE);
  StretchBlt(m_hComposeDC, 0, 0, m_composeW, m_composeH, m_hSourceDC, 0, 0, m_lastW, m_lastH, SRCCOPY);
  SelectObject(m_hSourceDC, oldSource);
}

// Composes off screen and copies once at the end, so the window never shows a picture without its
// overlays. A hidden or empty control returns before the ring is touched, and the slots then stay
// full.
void CVideoShowObj::RenderFrame() {
  if (!m_pVideoCtrl || !m_pVideoCtrl->IsVisible() || !g_pVideoShowOwnerWnd || !g_pVideoShowOwnerWnd->m_hWnd)
    return;
  const RECT rc = m_pVideoCtrl->GetRect();
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  if (!m_hComposeDC) m_hComposeDC = CreateCompatibleDC(nullptr);
  if (!m_hSourceDC) m_hSourceDC = CreateCompatibleDC(nullptr);
  if (!m_hCompose && m_hComposeDC) {
    void* bits = nullptr;
    m_hCompose = MakeDib(m_hComposeDC, w, h, 32, &bits);
    m_pComposeBits = static_cast<uint32_t*>(bits);
    m_composeW = m_hCompose ? w : 0;
    m_composeH = m_hCompose ? h : 0;
  }
  if (!m_hComposeDC || !m_hCompose || !m_hSourceDC) return;
  // Selected only for the length of the render; OnFreeDraw does the same around its own copy.
  HGDIOBJ oldCompose = SelectObject(m_hComposeDC, m_hCompose);

  // The newest full picture; older ones are given back unseen, so the picture keeps up with the decoder.
  if (RingSlot* slot = VideoFrameRing().Newest()) {
    StoreFrame(*slot);
    // Popped even when StoreFrame refused the picture; otherwise a bad slot would stay at the
    // front and the writer would in time find the ring full.
    VideoFrameRing().Pop();
    ++m_picturesShown;
  }
  const RECT whole{0, 0, m_composeW, m_composeH};
  // The size is set by the first stored picture and not cleared by StopVideo, so the ready panel
  // is drawn only before that.
  if (m_lastW > 0 && m_lastH > 0) {
    DrawLastPicture();
  } else if (m_pReady) {
    m_pReady->DrawCurrentLayerEx(m_hComposeDC, &whole, &whole);
  }

  // Overlays, with the picture's top-left corner at (0, 0).
  const RECT origin = m_pVideoCtrl->GetRect();
  // Control rectangles are relative to the room, the bitmap to the picture. With the picture at
  // (200, 100), a bar at (200, 420)-(680, 460) becomes (0, 320)-(480, 360).
  auto local = [&](const RECT& r) {
    return RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
  };
  if (m_pControlBar && m_pControlBar->IsVisible() && (m_bHover || m_barCountdown > 0)) {
    const RECT bar = local(m_pControlBar->GetRect());
    m_pControlBar->DrawCurrentLayerEx(m_hComposeDC, &bar, &bar);
    // Counts renders that drew the bar, hovered or not; while the bar control is hidden the
    // countdown stands still.
    if (m_barCountdown > 0) --m_barCountdown;
  }
  if (CSkinObjResBaseCom* singer = m_singerInfo.GetForm()) {
    const RECT panel = local(singer->GetRect());
    m_singerInfo.Draw(m_hComposeDC, &panel, &panel);
  }
  m_freePresent.Draw(m_hComposeDC);
  m_luckyDoor.Draw(m_hComposeDC, &whole, &whole);
  DrawNewYearVideoBorder(m_hComposeDC, whole, whole);

  if (HDC dc = GetDC(g_pVideoShowOwnerWnd->m_hWnd)) {
    BitBlt(dc, rc.left, rc.top, m_composeW, m_composeH, m_hComposeDC, 0, 0, SRCCOPY);
    ReleaseDC(g_pVideoShowOwnerWnd->m_hWnd, dc);
  }
  SelectObject(m_hComposeDC, oldCompose);
}

// The pointer is the live bitmap memory, overwritten by the next render and gone after
// ReleaseDrawing, so callers must not keep it.
const uint32_t* CVideoShowObj::GetComposedPixels(int* width, int* height) const {
  if (width) *width = m_composeW;
  if (height) *height = m_composeH;
  return m_pComposeBits;
}

// Copies what the last render left and composes nothing, so a repaint between timer ticks takes no
// picture from the ring. The record counts as handled even when nothing has been rendered yet.
int CVideoShowObj::OnFreeDraw(const SKLFreeDrawInfo* info) {
  if (!info || !m_pVideoCtrl || info->control != m_pVideoCtrl) return 0;
  if (m_pVideoCtrl->IsVisible() && m_hComposeDC && m_hCompose && info->hdc) {
    const RECT rc = m_pVideoCtrl->GetRect();
    HGDIOBJ old = SelectObject(m_hComposeDC, m_hCompose);
    BitBlt(info->hdc, rc.left, rc.top, m_composeW, m_composeH, m_hComposeDC, 0, 0, SRCCOPY);
    SelectObject(m_hComposeDC, old);
  }
  return 1;
}

int CVideoShowObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  const uint32_t performer = channel ? channel->PerformerId() : 0;
  if (m_singerInfo.IsHeadOrName(control)) {
    if (performer) SendHostUserClicked(performer);
    return 1;
  }
  // When ToggleFollow returns false the click is not taken here and falls through to the checks
  // below.
  if (m_singerInfo.IsFansButton(control) && m_singerInfo.ToggleFollow(false)) return 1;
  if (m_pReport && control == m_pReport) {
    if (m_pReportMenu && m_pRoom && m_pRoom->m_hWnd) {
      // Set at each opening, because the performer can come or go between clicks; without one
      // there is nobody to report.
      m_pReportMenu->SetItemVisible(kReportPerformerItem, performer != 0);
      const RECT rc = m_pReport->GetRect();
      POINT pt{rc.left, rc.bottom};
      // The button's rectangle is in the room's client coordinates, while the menu is placed on
      // the screen.
      ClientToScreen(m_pRoom->m_hWnd, &pt);
      m_pReportMenu->TrackPopupMenu(SKL_TPM_LEFTTOP, m_pRoom->m_hWnd, pt, m_pReport);
    }
    return 0;
  }
  if (control == m_pVideoCtrl) {
    static const uint32_t kFreeItems[] = {0, 1, 3, 4};
    KChannelMsg::RequestFreePresentItemKChannel request;
    request.set_msg(eRequestFreePresentItemKChannel);
    if (const CMainCharacter* me = CMainCharacter::GetInstance()) request.set_userid(me->m_dwUserId);
    if (channel) request.set_channelid(channel->m_nChannelId);
    // The random number is an index into the table, not an item id: the ids skip 2, so index 2
    // requests item 3.
    request.set_freeitemid(kFreeItems[RandomBetween(0, 3)]);
    if (CClientNetService* service = CClientNetService::GetInstance()) service->SendProtoMessage(request);
    return 0;
  }
  return 0;
}

int CVideoShowObj::OnMouseLeave(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (control == m_pVideoCtrl || (m_pControlBar && control == m_pControlBar)) {
    // Leaving the picture for its control bar keeps the bar.
    POINT pt{};
    bool inside = false;
    if (m_pVideoCtrl && m_pRoom && m_pRoom->m_hWnd && GetCursorPos(&pt) &&
        ScreenToClient(m_pRoom->m_hWnd, &pt)) {
      const RECT rc = m_pVideoCtrl->GetRect();
      // Right and bottom edges are outside: a picture from 200 to 680 contains x = 679 but not
      // 680.
      inside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
    }
    m_bHover = inside ? 1 : 0;
    return 1;
  }
  return 0;
}

int CVideoShowObj::OnVolumeSlider() {
  auto* slider = dynamic_cast<CSKLSliderbarCom*>(m_pVolume);
  if (!slider) return 1;
  const int pos = slider->GetPos();
  // Saved even when there is no audio output; InitUI reads the same key to place the slider.
  if (CSetupConfig* config = GetSetupConfig()) config->SetVoiceSetupInt("VolumeNum", pos);
  if (CAudioOutput* audio = CAudioOutput::GetInstance()) audio->SetVolume(static_cast<uint32_t>(pos));
  WriteLog("OnSKLSliderTrack\n");
  return 1;
}

int CVideoShowObj::OnSpeakerCheck(int state) {
  if (state != 0 && state != 1) return 1;
  auto* speaker = dynamic_cast<CSKLCheckBoxCom*>(m_pSpeaker);
  // The box's own value wins over `state`, which is used only when the control is absent or of
  // another type.
  const int value = speaker ? speaker->GetValue() : state;
  if (CSetupConfig* config = GetSetupConfig()) config->SetVoiceSetupInt("bForbitVolume", value == 1 ? 1 : 0);
  if (CAudioOutput* audio = CAudioOutput::GetInstance()) audio->SetMute(value == 1);
  WriteLog("ChangeVolum\n");
  return 1;
}
