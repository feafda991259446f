/*
 * Holds one GDI bitmap and deletes it exactly when it is replaced or dropped, with empty holders
 * standing for failed loads.
 */
#include "orvanta/gifts/effects/EffectBitmap.h"

#include "common/DrawHelpers.h"
#include "orvanta/app/res/RcDbManager.h"

EffectBitmap EffectBitmap::Load(const std::string& path) {
  CRcDbManager* store = GetRcDbManager();
  HBITMAP bitmap = nullptr;
  if (!store || path.empty() || !store->GetBitmap(&bitmap, 0, 0, path)) return EffectBitmap();
  return EffectBitmap(bitmap);
}

void EffectBitmap::Reset(HBITMAP bitmap) {
  // Resetting to the handle already held must not delete it, or the holder would keep a dead
  // handle.
  if (m_bitmap && m_bitmap != bitmap) DeleteObject(m_bitmap);
  m_bitmap = bitmap;
}

SIZE EffectBitmap::Size() const {
  BITMAP info{};
  if (!m_bitmap || !GetObjectW(m_bitmap, sizeof info, &info)) return SIZE{0, 0};
  // A negative height is turned positive, so callers get a plain size.
  return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

void EffectBitmap::DrawStripFrame(HDC dc, HBITMAP strip, int x, int y, int width, int height,
                                  uint32_t frame) {
  if (!strip || !dc || width <= 0 || height <= 0) return;
  // Frame 3 of cells 40 wide starts at source x 120.
  AlphaBlendBitmap(dc, strip, x, y, width, height, static_cast<int>(frame) * width, 0, width, height, 255,
                   FALSE);
}
