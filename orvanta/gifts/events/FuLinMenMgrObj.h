// The lucky-door widget on the video picture: the door's lucky bag filling up, blinking once it is
// nearly full, and the rob answers that open the result pop-up.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CFuLinMenMgrObj : public ITimerCallBack {
 public:
  static constexpr UINT kBlinkTimer = 1025;
  static constexpr uint32_t kBlinkMs = 500;

  CFuLinMenMgrObj() = default;
  ~CFuLinMenMgrObj() override;
  CFuLinMenMgrObj(const CFuLinMenMgrObj&) = delete;
  CFuLinMenMgrObj& operator=(const CFuLinMenMgrObj&) = delete;

  // The video form's "Static_BlessDoor" and the room the video view paints into; false when either
  // is missing.
  bool Init(CSkinObjResBaseCom* bag, CWnd* owner);
  // Draws the bag into the video view's composing DC, whose (0, 0) is the video picture's top-left
  // and `target` the picture's rectangle there; 1.
  int Draw(HDC hdc, const RECT* target, const RECT* update);
  // The mouse entered the bag; 1.
  int OnMouseEnter();
  // The mouse left a control: 1 when it was the bag.
  int OnMouseLeave(CSkinObjResBaseCom* control);
  void OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& message);
  void OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& message);
  void SetProgress(uint32_t door, uint32_t percent);
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetBag() const { return m_pBag; }
  bool IsBlinking() const { return m_bBlinking; }
  bool IsHovered() const { return m_bHovered; }
  // The resource number of the bag's normal picture now (door x 10 + k), 0 before any.
  int ShownImage() const { return m_nShownImage; }

 private:
  void StopBlinking();
  void BlinkStep();
  // Shows picture `number` as the bag's normal look; false when it does not load.
  bool ShowImage(int number);
  void ShowBitmap(HBITMAP bitmap, int number);

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pBag = nullptr;
  CSkinObjResBaseCom* m_pPercentText = nullptr;
  CSkinObjResBaseCom* m_pProgressBar = nullptr;
  bool m_bHovered = false;
  uint32_t m_dwDoor = 0;
  int m_nHoverImage = 0;  // the tier's picture under the mouse
  int m_nSavedImage = 0;  // the normal picture while the mouse is on the bag
  int m_nShownImage = 0;
  bool m_bBlinking = false;
  int m_nBlinkPhase = 0;  // 0 or 2
};

// The bag of the live lucky-door widget, or null; the eggs start from it.
CSkinObjResBaseCom* GetLuckyBag();

// The door event's status for the whole channel; it needs no widget.
void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& message);
