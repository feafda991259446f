// Device contexts. HDC__, opaque to the rest of the program, is defined here: what a context draws
// on, where its window lies on that surface, what it has selected and its drawing state.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/gfx/gdi.h"
#include "platform/gfx/pixmap.h"
#include "platform/gfx/region.h"

struct HDC__ {
  enum class Kind { kMemory, kWindow, kScreen };

  Kind kind = Kind::kMemory;
  HWND hwnd = nullptr;      // window contexts
  HWND topLevel = nullptr;  // whose surface a window context draws on
  std::shared_ptr<platform::gfx::Pixmap> windowSurface;
  POINT origin{0, 0};  // client (0, 0) of the window on that surface
  // Where a window context may draw on its surface: the window's client area, less its children
  // with WS_CLIPCHILDREN, and within BeginPaint only the update region. Surface coordinates.
  std::optional<platform::gfx::Region> visible;
  std::optional<platform::gfx::Region> clip;  // SelectClipRgn & co., client coordinates

  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  POINT penPosition{0, 0};

  bool drawn = false;
  RECT dirty{0, 0, 0, 0};  // surface coordinates touched since the context was got

  // The pixels this context draws on: the selected bitmap's, or the window's; null for screen
  // contexts and memory contexts with no bitmap selected.
  std::shared_ptr<platform::gfx::Pixmap> Target() const;
};

namespace platform::gfx {

class DeviceContexts {
 public:
  static DeviceContexts& Instance();
  HDC Add(std::unique_ptr<HDC__> dc);
  HDC__* Find(HDC hdc) const;
  std::unique_ptr<HDC__> Remove(HDC hdc);

 private:
  DeviceContexts() = default;
  mutable std::mutex mu_;
  std::unordered_map<HDC, std::unique_ptr<HDC__>> contexts_;
};

// A fresh context with the stock objects selected.
std::unique_ptr<HDC__> NewContext(HDC__::Kind kind);
// Deselects everything a context holds (before it goes away).
void ReleaseSelections(HDC__& dc);

}  // namespace platform::gfx
