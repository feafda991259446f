// Round head pictures for the anchor and own-info panels. The masks that cut a head round come in a
// few radii only (15, 18, 22, 25 and 30 px); a logo of another size gets its picture at the next
// larger masked size, and the logo draws it scaled to its own.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/BitmapHelpers.h"

// The head picture cut round, or null when no picture loads (the caller keeps the previous one).
inline HBITMAP LoadRoundHead(BOOL customHead, int number, const CString& path, int width, int height) {
  static constexpr int kMaskDiameters[] = {30, 36, 44, 50, 60};
  const int side = std::min(width, height);
  int size = kMaskDiameters[std::size(kMaskDiameters) - 1];
  for (const int diameter : kMaskDiameters)
    if (diameter >= side) {
      size = diameter;
      break;
    }
  HBITMAP head = LoadUserHeadBitmap(customHead, number, path, size, size);
  if (!head) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(head));
  DeleteObject(head);
  return picture ? CropBitmapToCircle(picture.get()) : nullptr;
}
