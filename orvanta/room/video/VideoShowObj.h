// The video view: the performer's picture with its control bar, the anchor panel, the free-present
// floaters and the lucky-door widget drawn over it.
#pragma once

#include <cstdint>
#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/FreePresentEffectObj.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "orvanta/room/info/VideoSingerInfoObj.h"
#include "orvanta/room/video/Cffplay.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSKLStaticCom;
class CSKLPopupMenuCom;

class CVideoShowObj : public ITimerCallBack {
 public:
  CVideoShowObj() = default;
  ~CVideoShowObj() override;
  CVideoShowObj(const CVideoShowObj&) = delete;
  CVideoShowObj& operator=(const CVideoShowObj&) = delete;

  // The room's "UIForm_Video" and the room; 0 when either is missing, else 1. Publishes the room as
  // g_pVideoShowOwnerWnd, binds the picture and its control bar, then the anchor panel and the
  // lucky-door widget on the picture.
  int InitUI(CSkinObjResBaseCom* root, CWnd* room);
  void StartVideo(int performerId);
  void StopVideo();
  int OnTimer(UINT id) override;
  // 1 when taken, else 0.
  int OnClick(CSkinObjResBaseCom* control);
  int OnMouseLeave(CSkinObjResBaseCom* control);
  // 1 when the record is for the video picture, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // The volume slider moved; 1.
  int OnVolumeSlider();
  // The speaker check box changed to `state`; 1.
  int OnSpeakerCheck(int state);

  // The room sets it when the mouse enters the picture.
  void SetHover(bool hover) { m_bHover = hover ? 1 : 0; }
  bool IsHover() const { return m_bHover != 0; }

  // Timer 1025: composes the newest picture and its overlays and copies them onto the room.
  void RenderFrame();
  bool IsLive() const { return m_bLive; }
  // Pictures taken from the ring and shown since the view was made.
  uint64_t PicturesShown() const { return m_picturesShown; }
  // The composed picture (32-bit, rows top-down) and its size; null before the first render.
  const uint32_t* GetComposedPixels(int* width, int* height) const;

  CSkinObjResBaseCom* GetVideoCtrl() const { return m_pVideoCtrl; }   // "SKLFreeDrawCtrl_VideoLive"
  CSkinObjResBaseCom* GetVolumeSlider() const { return m_pVolume; }   // "SliderBar_Voice"
  CSkinObjResBaseCom* GetSpeakerCheck() const { return m_pSpeaker; }  // "CheckBox_Speaker"
  Cffplay& GetPlayer() { return m_player; }
  CVideoSingerInfoObj& GetSingerInfo() { return m_singerInfo; }
  CFreePresentEffectObj& GetFreePresentEffect() { return m_freePresent; }
  CFuLinMenMgrObj& GetLuckyDoor() { return m_luckyDoor; }

 private:
  void StoreFrame(RingSlot& slot);
  // The last picture onto the composed one, scaled when the stream is smaller than the view.
  void DrawLastPicture();
  void ReleaseDrawing();
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pRoom = nullptr;
  CSkinObjResBaseCom* m_pVideoCtrl = nullptr;
  CSkinObjResBaseCom* m_pVolume = nullptr;
  CSkinObjResBaseCom* m_pSpeaker = nullptr;
  CSkinObjResBaseCom* m_pReady = nullptr;       // "Static_VideoReady"
  CSKLStaticCom* m_pReadyText = nullptr;        // "Static_Ready"
  CSkinObjResBaseCom* m_pLive = nullptr;        // "UIForm_VideoLive"
  CSkinObjResBaseCom* m_pControlBar = nullptr;  // "UIForm_Control"
  CSkinObjResBaseCom* m_pReport = nullptr;      // "Button_Report"
  CSKLPopupMenuCom* m_pReportMenu = nullptr;    // "PopupMenu_ChannelReport"
  Cffplay m_player;
  HDC m_hComposeDC = nullptr;
  HDC m_hSourceDC = nullptr;
  HBITMAP m_hCompose = nullptr;  // made once, at the control's size at the first render
  uint32_t* m_pComposeBits = nullptr;
  int m_composeW = 0;
  int m_composeH = 0;
  std::vector<uint8_t> m_lastBgr;  // the last picture (packed BGR), kept while no new one comes
  int m_lastW = 0;
  int m_lastH = 0;
  HBITMAP m_hLastPicture = nullptr;  // its 32-bit pixels, only when it is not at the view's size
  uint32_t* m_pLastBits = nullptr;
  int m_lastPictureW = 0;
  int m_lastPictureH = 0;
  bool m_lastExpanded = false;  // m_hLastPicture holds m_lastBgr
  int m_barCountdown = 0;
  uint64_t m_picturesShown = 0;
  bool m_bLive = false;
  uint8_t m_bHover = 0;
  CVideoSingerInfoObj m_singerInfo;
  CFreePresentEffectObj m_freePresent;
  CFuLinMenMgrObj m_luckyDoor;
};

// The player's video callback (play thread): the picture into the video ring.
void PushVideoFrame(const uint8_t* data, int length, int width, int height);
// The player's exit callback (play thread): WM_PLAYER_EXIT to the room window.
void PostPlayerExit(int code);

// The room window the video view paints into, set by CVideoShowObj::InitUI; null before and after.
extern CWnd* g_pVideoShowOwnerWnd;
