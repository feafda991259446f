#include "orvanta/gifts/effects/FreePresentEffectObj.h"

#include <algorithm>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/res/ImageCache.h"
#include "orvanta/app/res/ResImagePath.h"
#include "platform/gfx/gdi.h"

namespace {

constexpr int kHairyCrabSwitch = 10;
constexpr int kIconType = 112, kStripType = 113;
constexpr int kIconLeft = 280, kBaseLine = 600;
constexpr int kStripLeft = 258, kCellWidth = 117, kCellHeight = 81;

// The base line sits 600 px down a picture tall enough for the burst strip under it; a shorter
// picture moves it up so the strip ends at the picture's bottom.
int BaseLine(HDC hdc) {
  RECT box{};
  if (GetClipBox(hdc, &box) == ERROR || box.bottom <= box.top) return kBaseLine;
  return std::min(kBaseLine, static_cast<int>(box.bottom) - kCellHeight);
}

}  // namespace

void CFreePresentEffectObj::OnNotifyFreePresentItem(
    const KChannelMsg::NotifyFreePresentItemKChannel& message) {
  m_floats.Add(message.freeitemid());
}

void CFreePresentEffectObj::StartBurst() {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  if (switches && switches->IsOpen(kHairyCrabSwitch)) m_floats.StartBurst(GetServerTimeMs());
}

int CFreePresentEffectObj::Draw(HDC hdc) {
  std::vector<FloatPaint> paints;
  int cell = -1;
  m_floats.Step(GetServerTimeMs(), &paints, &cell);
  if (!hdc) return 1;
  CImageCache* cache = GetImageCache();
  if (!cache) return 1;
  const int base = BaseLine(hdc);
  for (const FloatPaint& paint : paints) {
    HBITMAP icon = cache->GetDbBitmap(GetResImagePath(kIconType, static_cast<uint16_t>(paint.freeitemid)));
    if (!icon) continue;  // still ages and moves, only unseen
    AlphaBlendBitmap(hdc, icon, kIconLeft + paint.x, base + paint.y, 0, 0, 0, 0, 0, 0,
                     static_cast<BYTE>(paint.alpha), FALSE);
  }
  if (cell >= 0) {
    if (HBITMAP strip = cache->GetDbBitmap(GetResImagePath(kStripType)))
      AlphaBlendBitmap(hdc, strip, kStripLeft, base, kCellWidth, kCellHeight, cell * kCellWidth, 0,
                       kCellWidth, kCellHeight, 255, FALSE);
  }
  return 1;
}
