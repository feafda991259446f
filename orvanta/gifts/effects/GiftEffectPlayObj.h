// The effect overlay's gift player: animates the queued gifts one at a time, expensive ones first:
// tier background, the gift's frames, the lucky star, the count, the text line and the combo offer;
// gifts 21, 36 and 49 as number shapes. Sounds of three gifts play while the room is in front.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/GiftComboOffer.h"
#include "orvanta/gifts/effects/GiftCountImage.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"
#include "orvanta/gifts/effects/GiftEffectQueue.h"
#include "orvanta/gifts/effects/GiftFrameImage.h"
#include "orvanta/gifts/effects/GiftLuckStar.h"
#include "orvanta/gifts/effects/GiftTextBanner.h"
#include "orvanta/gifts/effects/GiftTierBackground.h"
#include "orvanta/gifts/effects/LuckyGiftShapeDriver.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

inline constexpr int kGiftFrameTimer = 1025;  // 200 ms, ordinary gifts
inline constexpr int kGiftShapeTimer = 1026;  // 30 ms, number shapes

class CGiftEffectPlayObj : public ITimerCallBack {
 public:
  CGiftEffectPlayObj();
  ~CGiftEffectPlayObj() override;
  CGiftEffectPlayObj(const CGiftEffectPlayObj&) = delete;
  CGiftEffectPlayObj& operator=(const CGiftEffectPlayObj&) = delete;

  // The overlay, its form and "SKLFreeDrawCtrl_GiftEffect"; 1.
  int Init(CWnd* owner, CSkinObjResBaseCom* form, CSkinObjResBaseCom* giftControl);
  // The overlay's window is going: stops playback and its timers, drops the queue and every
  // pointer into the window.
  void Unbind();
  // Queues a copy of the record.
  void AddEffect(const GiftEffectInfo& info);
  int OnTimer(UINT id) override;
  // Paints; always 0, so the other players are offered the paint too.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // The combo button "Button_Send"; 1.
  int OnComboSend();
  // Ends playback: drops every image and the queue's timers, and lets the overlay hide.
  void StopAll();

  // Whether a gift's item is drawn as a number shape.
  static bool IsShapeItem(uint32_t item) { return item == 21 || item == 36 || item == 49; }
  // The sound of `item` at `frame`, or null.
  static const char16_t* SoundFor(uint32_t item, uint32_t frame);

  // 1 while playback runs.
  uint32_t IsActive() const { return m_dwActive; }
  uint32_t Tick() const { return m_dwTick; }
  const GiftEffectQueue& Queue() const { return m_queue; }
  CSkinObjResBaseCom* GetComboSendButton() const { return m_combo.SendButton(); }
  const GiftComboOffer& Combo() const { return m_combo; }
  const GiftTierBackground& TierBackground() const { return m_tierBackground; }
  const GiftFrameImage& GiftImage() const { return m_giftImage; }
  const GiftCountImage& CountImage() const { return m_countImage; }
  const GiftTextBanner& TextBanner() const { return m_textBanner; }
  const LuckyGiftShapeDriver& ShapeDriver() const { return m_shapeDriver; }

 private:
  static uint32_t PriceOf(uint32_t item);
  void PlayNext();
  void ClearLayers();  // every drawn layer of the effect let go
  bool StartEffect(const GiftEffectInfo& info);
  void PaintOrdinary(HDC dc);
  void SoundCheck();

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pGiftControl = nullptr;
  uint32_t m_dwTick = 0;
  GiftEffectQueue m_queue;
  GiftTierBackground m_tierBackground;
  GiftFrameImage m_giftImage;
  GiftLuckStar m_luckStar;
  GiftCountImage m_countImage;
  GiftTextBanner m_textBanner;
  LuckyGiftShapeDriver m_shapeDriver;
  GiftComboOffer m_combo;
  GiftEffectInfo m_current;
  uint32_t m_dwActive = 0;
  // The tick whose sound has played, so repaints of one frame step play it once.
  int64_t m_soundedTick = -1;
};
