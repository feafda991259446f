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

// Whether a picture of w x h at (x, y) lies wholly inside the picture. Only such are drawn: the blend
// takes no source offset from the top, and drawing past the composing bitmap's edges is not left to
// the blend.
bool Inside(const RECT& picture, int x, int y, int w, int h) {
  return x >= picture.left && y >= picture.top && x + w <= picture.right && y + h <= picture.bottom;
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
    const int x = kIconLeft + paint.x, y = base + paint.y;
    if (!icon || !Inside(picture, x, y, size.cx, size.cy)) continue;
    AlphaBlendBitmap(hdc, icon, x, y, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(paint.alpha), FALSE);
  }
  HBITMAP strip = cell >= 0 ? cache->GetDbBitmap(GetResImagePath(kStripType)) : nullptr;
  if (strip && Inside(picture, kStripLeft, base, kCellWidth, kCellHeight) &&
      (cell + 1) * kCellWidth <= BitmapSize(strip).cx)
    AlphaBlendBitmap(hdc, strip, kStripLeft, base, kCellWidth, kCellHeight, cell * kCellWidth, 0, kCellWidth,
                     kCellHeight, 255, FALSE);
  return 1;
}
