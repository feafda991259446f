/*
 * Creates, shares, deletes and counts the GDI objects behind handles, and turns brush handles and
 * system colour indexes into colours. Stock objects are built on first request and then live in
 * the same map as the program's own, flagged so that deletion and the leak count pass over them.
 * The methods that touch the maps hold one mutex while they do. BrushColor reads brush objects
 * through the table and small handle values through GetSysColor.
 */
#include "platform/gfx/gdi_objects.h"

#include <cstring>

namespace platform::gfx {

GdiObjects& GdiObjects::Instance() {
  static GdiObjects table;
  return table;
}

bool GdiObjects::Delete(HGDIOBJ handle) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = objects_.find(handle);
  if (it == objects_.end() || it->second.stock) return false;
  // Regions are not Selectable, so the cast gives null for them and they are deleted without a
  // selection check.
  if (auto* s = dynamic_cast<Selectable*>(it->second.object.get()); s && s->selections > 0) return false;
  objects_.erase(it);
  return true;
}

HGDIOBJ GdiObjects::Stock(int index) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto it = stock_.find(index); it != stock_.end()) return it->second;
  std::unique_ptr<HGDIOBJ__> object;
  switch (index) {
    case WHITE_BRUSH: object = std::make_unique<BrushObject>(RGB(255, 255, 255), false); break;
    case BLACK_BRUSH: object = std::make_unique<BrushObject>(RGB(0, 0, 0), false); break;
    case kDefaultBitmap: object = std::make_unique<BitmapObject>(Pixmap::Create(1, 1), false); break;
    case NULL_BRUSH: object = std::make_unique<BrushObject>(0, true); break;
    case WHITE_PEN: object = std::make_unique<PenObject>(PS_SOLID, 1, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = std::make_unique<PenObject>(PS_SOLID, 1, RGB(0, 0, 0)); break;
    case NULL_PEN: object = std::make_unique<PenObject>(PS_NULL, 1, 0); break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
      LOGFONTW lf{};
      lf.lfHeight = index == SYSTEM_FONT ? 16 : -12;
      lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      // The size of the literal includes its terminator: three UTF-16 units, 6 bytes.
      memcpy(lf.lfFaceName, u"宋体", sizeof(u"宋体"));
      object = std::make_unique<FontObject>(lf);
      break;
    }
    default: return nullptr;
  }
  // Taken before the move below, which leaves object null.
  HGDIOBJ handle = object.get();
  objects_.emplace(handle, Entry{std::move(object), true});
  stock_.emplace(index, handle);
  return handle;
}

size_t GdiObjects::LiveCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = 0;
  for (auto& [handle, entry] : objects_)
    if (!entry.stock) ++n;
  return n;
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
  const auto value = reinterpret_cast<uintptr_t>(brush);
  // Values 1 to 31 are not addresses but system colours plus one: COLOR_WINDOW + 1 gives index
  // COLOR_WINDOW, white. Zero falls through to the table lookup.
  if (value > 0 && value <= 31) {
    *color = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto* b = GdiObjects::Instance().Get<BrushObject>(brush);
  if (!b || b->hollow) return false;
  *color = b->color;
  return true;
}

}  // namespace platform::gfx

DWORD GetSysColor(int index) {
  // A light desktop theme; windows draw their own skins, these only back default erasing.
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNFACE:
    default: return RGB(240, 240, 240);
  }
}
