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
int BaseLine(const RECT& picture) {
  return std::min(kBaseLine, static_cast<int>(picture.bottom) - kCellHeight);
}

// Blends the part of a w x h picture at (x, y), its source `srcX` along the bitmap, that lies inside
// the picture box: an icon rising past the top slides out as it fades instead of vanishing, and
// nothing is drawn past the composing bitmap's edges.
void BlendInside(HDC hdc, HBITMAP bitmap, const RECT& picture, int x, int y, int w, int h, int srcX,
                 BYTE alpha) {
  const int left = std::max<int>(x, picture.left), top = std::max<int>(y, picture.top);
  const int right = std::min<int>(x + w, picture.right), bottom = std::min<int>(y + h, picture.bottom);
  if (left >= right || top >= bottom) return;
  AlphaBlendBitmap(hdc, bitmap, left, top, right - left, bottom - top, srcX + (left - x), top - y,
                   right - left, bottom - top, alpha);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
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
  RECT picture{};
  if (GetClipBox(hdc, &picture) == ERROR || picture.bottom <= picture.top) return 1;
  const int base = BaseLine(picture);
  for (const FloatPaint& paint : paints) {
    HBITMAP icon = cache->GetDbBitmap(GetResImagePath(kIconType, static_cast<uint16_t>(paint.freeitemid)));
    const SIZE size = BitmapSize(icon);  // a missing icon still ages and moves, only unseen
    if (icon)
      BlendInside(hdc, icon, picture, kIconLeft + paint.x, base + paint.y, size.cx, size.cy, 0,
                  static_cast<BYTE>(paint.alpha));
  }
  HBITMAP strip = cell >= 0 ? cache->GetDbBitmap(GetResImagePath(kStripType)) : nullptr;
  if (strip && (cell + 1) * kCellWidth <= BitmapSize(strip).cx)
    BlendInside(hdc, strip, picture, kStripLeft, base, kCellWidth, kCellHeight, cell * kCellWidth, 255);
  return 1;
}
