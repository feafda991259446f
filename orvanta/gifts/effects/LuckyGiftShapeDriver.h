// Drives the number shape of gifts 21, 36 and 49: loads the gift's two-frame image, builds the
// shape of the count's tier and, for 1314 and more, replaces it halfway with the second shape built
// point by point. Ticks advance it; paints draw it.
#pragma once

#include <cstdint>
#include <memory>

#include "orvanta/gifts/effects/PlayLuckGiftEffect.h"

class LuckyGiftShapeDriver {
 public:
  explicit LuckyGiftShapeDriver(RECT area) : m_area(area) {}
  LuckyGiftShapeDriver(const LuckyGiftShapeDriver&) = delete;
  LuckyGiftShapeDriver& operator=(const LuckyGiftShapeDriver&) = delete;

  // Starts the shape; false when the gift has no image.
  bool Init(uint32_t itemid, uint32_t count, uint32_t playcount);
  // Tick `tick` of the effect (the first at 0): the half-image toggle, the second stage, one step.
  void Advance(uint32_t tick);
  // Draws the shape as it stands into `layer`, the gift control's rectangle, which is cleared first.
  void Draw(HDC dc, const RECT& layer);
  // Drops the player and the image.
  void Clear();

  // Frames of the scatter-gather stage for a frame argument: at least 1, at most 66.
  static uint16_t GatherFrames(uint16_t frameArgument);

  IPlayLuckyGiftEffect* Player() const { return m_player.get(); }
  bool SecondStage() const { return m_secondStage; }
  const RECT& Area() const { return m_area; }

 private:
  void BuildStage(uint16_t frameArgument, bool secondStage);

  RECT m_area;
  std::unique_ptr<Gdiplus::Bitmap> m_image;
  uint32_t m_itemid = 0, m_count = 0, m_playcount = 0;
  std::unique_ptr<IPlayLuckyGiftEffect> m_player;
  bool m_secondStage = false;
};
