// The pixels a list item draws on its own, for comparing a refilled row with one built afresh.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/DrawHelpers.h"
#include "platform/skin/skl_object.h"

inline std::vector<uint32_t> DrawnItem(CSkinObjResBaseCom* item) {
  const RECT r = item->GetRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, w, h, &bits);
  if (!dib || !bits) {
    DeleteDC(dc);
    return {};
  }
  HGDIOBJ old = SelectObject(dc, dib);
  std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
  const RECT target{0, 0, w, h};
  item->DrawCurrentLayerEx(dc, &target, nullptr);
  const auto* p = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(p, p + static_cast<size_t>(w) * h);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return pixels;
}
