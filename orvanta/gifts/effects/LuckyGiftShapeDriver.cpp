/*
 * Plays a lucky gift's number shape by feeding one image to a player object that moves the points.
 * Init loads the image and builds the first stage, Advance steps it tick by tick, and Draw paints
 * whatever stage is current. From a count of 1314 on, Advance swaps in a second player midway
 * while the image stays.
 */
#include "orvanta/gifts/effects/LuckyGiftShapeDriver.h"

#include <algorithm>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/XmlConfig.h"
#include "orvanta/gifts/effects/EffectBitmap.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"

namespace {
constexpr int kStripType = 104;
constexpr int kMaxFrames = 66;
}  // namespace

uint16_t LuckyGiftShapeDriver::GatherFrames(uint16_t frameArgument) {
  // An argument of 50 gives 32 frames, 10 gives 1 and 100 gives 66.
  const int frames = static_cast<int>(frameArgument) - 18;
  // A short effect still gathers in one step rather than wrapping to a huge count.
  return static_cast<uint16_t>(std::clamp(frames, 1, kMaxFrames));
}

bool LuckyGiftShapeDriver::Init(uint32_t itemid, uint32_t count, uint32_t playcount) {
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->SetFocus();
  m_itemid = itemid;
  m_count = count;
  m_playcount = playcount;
  // Dropped before loading, so after a failed Init both Advance and Draw do nothing instead of
  // playing the previous gift.
  m_image.reset();
  m_player.reset();
  m_secondStage = false;
  const EffectBitmap strip = EffectBitmap::Load(GetResImagePath(kStripType, static_cast<uint16_t>(itemid)));
  if (strip) m_image.reset(CreateBitmapFromHBITMAP(strip.get()));
  if (!m_image) return false;
  const uint16_t frameArgument =
      count < 1314 ? static_cast<uint16_t>(playcount) : static_cast<uint16_t>(playcount / 2 - 10);
  BuildStage(frameArgument, false);
  return true;
}

void LuckyGiftShapeDriver::BuildStage(uint16_t frameArgument, bool secondStage) {
  m_player.reset();
  m_secondStage = secondStage;
  const CXmlConfig* config = CXmlConfig::GetInstance();
  const std::vector<POINT> points =
      config ? config->GetPoints(m_count, secondStage ? 1 : 0) : std::vector<POINT>();
  uint16_t frames = 0;
  if (m_count >= 1314 && secondStage) {
    m_player = std::make_unique<CPlayLuckGiftEffect<1>>();
    frames = kMaxFrames;
  } else {
    m_player = std::make_unique<CPlayLuckGiftEffect<0>>();
    frames = GatherFrames(frameArgument);
  }
  m_player->Init(frames, m_area.left, m_area.top, m_area.right, m_area.bottom, points);
}

void LuckyGiftShapeDriver::Advance(uint32_t tick) {
  if (!m_player) return;
  // True once in each 500 ms at 30 ms a tick: ticks 0, 17, 34, 50 and so on.
  if ((tick * 30) % 500 < 30) m_player->ToggleFrame();
  // With a playcount of 200 the swap falls on tick 91. It comes before Step, so the new player
  // takes its first step on the same tick.
  if (m_count >= 1314 && tick == m_playcount / 2 - 9)
    BuildStage(static_cast<uint16_t>(m_playcount - m_playcount / 2 + 10), true);
  m_player->Step();
}

void LuckyGiftShapeDriver::Draw(HDC dc, const RECT& layer) {
  if (m_player && m_image) m_player->Draw(dc, m_image.get(), layer);
}

void LuckyGiftShapeDriver::Clear() {
  m_player.reset();
  m_image.reset();
}
