// Device contexts and the objects selected into them; bitmaps and DIB sections.
#include "platform/gfx/device_context.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/canvas.h"
#include "platform/gfx/diagnostics.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/win/window.h"

using platform::gfx::BitmapObject;
using platform::gfx::BrushObject;
using platform::gfx::DeviceContexts;
using platform::gfx::FontObject;
using platform::gfx::GdiObjects;
using platform::gfx::PenObject;
using platform::gfx::Pixmap;
using platform::gfx::RegionObject;

namespace {

// The stock bitmap that each new memory context holds; SelectObject compares against it because
// many contexts may hold it at once.
HBITMAP DefaultBitmap() {
  return static_cast<HBITMAP>(GdiObjects::Instance().Stock(platform::gfx::kDefaultBitmap));
}

// Puts `next` into a context's slot for objects of type T, moving the selection count over.
template <class T, class H>
void Select(H& slot, HGDIOBJ next) {
  // The old object gives up its count before the new one takes its own, so selecting the object
  // already held leaves the count unchanged: 1 goes to 0 and back to 1.
  if (auto* old = GdiObjects::Instance().Get<T>(slot)) --old->selections;
  if (auto* now = GdiObjects::Instance().Get<T>(next)) ++now->selections;
  // Written even when `next` is null, which is how ReleaseSelections empties a slot.
  slot = static_cast<H>(next);
}

// On failure the null result is already reported, and the three bitmap creators just pass on a
// null handle.
std::shared_ptr<Pixmap> NewBitmapPixels(int width, int height, bool bottomUp) {
  auto pixels = Pixmap::Create(width, height, bottomUp);
  if (!pixels) platform::gfx::Diagnose("cannot make a %d x %d bitmap", width, height);
  return pixels;
}

}  // namespace

// The selected bitmap is looked up at each call, so a Canvas made after SelectObject draws on the
// new one. The shared pointer keeps the pixels alive for whoever holds it.
std::shared_ptr<Pixmap> HDC__::Target() const {
  if (kind == Kind::kWindow) return windowSurface;
  if (kind == Kind::kScreen) return nullptr;
  auto* b = GdiObjects::Instance().Get<BitmapObject>(bitmap);
  return b ? b->pixmap : nullptr;
}

namespace platform::gfx {

DeviceContexts& DeviceContexts::Instance() {
  static DeviceContexts table;
  return table;
}

HDC DeviceContexts::Add(std::unique_ptr<HDC__> dc) {
  // The handle is the address of the HDC__ itself, so it must be read before `dc` is moved into
  // the table.
  HDC handle = dc.get();
  std::lock_guard<std::mutex> lock(mu_);
  contexts_.emplace(handle, std::move(dc));
  return handle;
}

// Going through the table means a handle that was never added, or is already removed, gives null
// instead of being dereferenced. The lock covers the lookup only: the returned pointer lasts until
// the context is removed and destroyed, so no other thread may delete a context in use.
HDC__* DeviceContexts::Find(HDC hdc) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = contexts_.find(hdc);
  return it == contexts_.end() ? nullptr : it->second.get();
}

// Ownership goes to the caller, which can then release the selections without holding the table's
// lock.
std::unique_ptr<HDC__> DeviceContexts::Remove(HDC hdc) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = contexts_.find(hdc);
  if (it == contexts_.end()) return nullptr;
  auto dc = std::move(it->second);
  contexts_.erase(it);
  return dc;
}

// The context is not in the table yet; its handle works only after DeviceContexts::Add. Selecting
// through Select counts the stock objects too, which ReleaseSelections later balances.
std::unique_ptr<HDC__> NewContext(HDC__::Kind kind) {
  auto dc = std::make_unique<HDC__>();
  dc->kind = kind;
  Select<BrushObject>(dc->brush, GetStockObject(WHITE_BRUSH));
  Select<PenObject>(dc->pen, GetStockObject(BLACK_PEN));
  Select<FontObject>(dc->font, GetStockObject(SYSTEM_FONT));
  if (kind == HDC__::Kind::kMemory) Select<BitmapObject>(dc->bitmap, DefaultBitmap());
  return dc;
}

// HDC__ has no destructor that does this. Without the call the counts would stay up, and
// SelectObject would go on refusing the bitmap to other contexts.
void ReleaseSelections(HDC__& dc) {
  Select<BitmapObject>(dc.bitmap, nullptr);
  Select<BrushObject>(dc.brush, nullptr);
  Select<PenObject>(dc.pen, nullptr);
  Select<FontObject>(dc.font, nullptr);
}

Canvas::Canvas(HDC hdc) : dc_(DeviceContexts::Instance().Find(hdc)) {
  if (!dc_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return;
  }
  // Held for the canvas's lifetime, so the pixels outlast a change of selection during the call.
  target_ = dc_->Target();
  if (!target_) return;
  cr_ = cairo_create(target_->surface());
  // The order matters: `visible` is in surface coordinates and must be applied before the
  // translation, `clip` is in client coordinates and must come after it.
  if (dc_->visible) dc_->visible->Clip(cr_);
  cairo_translate(cr_, dc_->origin.x, dc_->origin.y);
  if (dc_->clip) dc_->clip->Clip(cr_);
}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
}

void Canvas::Touch(const RECT& r) {
  // Client to surface: with origin (10, 20), the rectangle (0, 0, 5, 5) becomes (10, 20, 15, 25).
  // This needs a valid() canvas, as `dc_` is used unchecked.
  RECT d{r.left + dc_->origin.x, r.top + dc_->origin.y, r.right + dc_->origin.x, r.bottom + dc_->origin.y};
  // An empty rectangle must not stretch the dirty area.
  if (d.right <= d.left || d.bottom <= d.top) return;
  // The first rectangle replaces the initial zeros; a union with them would pull in the surface's
  // corner.
  if (!dc_->drawn) {
    dc_->dirty = d;
    dc_->drawn = true;
    return;
  }
  // Later ones grow a single bounding box: (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60,
  // 60), including pixels nobody drew.
  dc_->dirty.left = std::min(dc_->dirty.left, d.left);
  dc_->dirty.top = std::min(dc_->dirty.top, d.top);
  dc_->dirty.right = std::max(dc_->dirty.right, d.right);
  dc_->dirty.bottom = std::max(dc_->dirty.bottom, d.bottom);
}

void SetSourceColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// Cairo takes straight components and multiplies by alpha itself. 0x80FF0000 gives red 1.0 and
// alpha 128/255, about 0.5.
void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

}  // namespace platform::gfx

HDC CreateCompatibleDC(HDC) {
  return DeviceContexts::Instance().Add(platform::gfx::NewContext(HDC__::Kind::kMemory));
}

BOOL DeleteDC(HDC hdc) {
  // Taken out of the table first, so the handle can no longer be found while its selections are
  // released.
  auto dc = DeviceContexts::Instance().Remove(hdc);
  if (!dc) return FALSE;
  platform::gfx::ReleaseSelections(*dc);
  return TRUE;
}

// Returns the object replaced, for the caller to select back later. An unknown object leaves
// `found` null, so every cast fails and the last branch reports it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc || !object) return nullptr;
  HGDIOBJ__* found = GdiObjects::Instance().Find(object);
  // A region takes no slot and no selection count; the result is SelectClipRgn's region code cast
  // to a handle, not an object to restore.
  if (auto* region = dynamic_cast<RegionObject*>(found))
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SelectClipRgn(hdc, region)));
  HGDIOBJ previous = nullptr;
  if (auto* b = dynamic_cast<BitmapObject*>(found)) {
    // Bitmaps go into memory contexts only, and into one context at a time (but for the default
    // bitmap every fresh context holds).
    const bool inOtherContext = b->selections > 0 && dc->bitmap != object && object != DefaultBitmap();
    // A bitmap held by context A is refused to context B, but selecting it into A again succeeds
    // and returns the bitmap itself.
    if (dc->kind != HDC__::Kind::kMemory || inOtherContext) return nullptr;
    previous = dc->bitmap;
    Select<BitmapObject>(dc->bitmap, object);
  } else if (dynamic_cast<BrushObject*>(found)) {
    previous = dc->brush;
    Select<BrushObject>(dc->brush, object);
  } else if (dynamic_cast<PenObject*>(found)) {
    previous = dc->pen;
    Select<PenObject>(dc->pen, object);
  } else if (dynamic_cast<FontObject*>(found)) {
    previous = dc->font;
    Select<FontObject>(dc->font, object);
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return previous;
}

HGDIOBJ GetStockObject(int index) {
  return GdiObjects::Instance().Stock(index);
}

// A null `out` asks for the size needed, and a buffer smaller than the structure gets 0 with
// nothing written. Objects other than bitmaps and fonts are reported as invalid handles.
int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  auto& objects = GdiObjects::Instance();
  if (auto* b = objects.Get<BitmapObject>(object)) {
    if (!out) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    // The pixel pointer is given out for DIB sections only; other bitmaps report null.
    BITMAP bm{0,
              b->pixmap->width(),
              b->pixmap->height(),
              b->pixmap->stride(),
              1,
              32,
              b->dibSection ? b->pixmap->bits() : nullptr};
    memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (auto* f = objects.Get<FontObject>(object)) {
    if (!out) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    memcpy(out, &f->logfont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  return GdiObjects::Instance().Delete(object) ? TRUE : FALSE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  auto pixels = NewBitmapPixels(width, height, false);
  if (!pixels) return nullptr;
  return GdiObjects::Instance().Add(std::make_unique<BitmapObject>(std::move(pixels), false));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  // Cleared first, so the caller sees null on each failure path below.
  if (bits) *bits = nullptr;
  if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB ||
      info->bmiHeader.biHeight == 0) {
    platform::gfx::Diagnose("CreateDIBSection: only 32-bit BI_RGB sections are made");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The sign picks the row order: 100 makes 100 bottom-up rows, -100 makes 100 top-down rows.
  const LONG height = info->bmiHeader.biHeight;
  auto pixels = NewBitmapPixels(info->bmiHeader.biWidth, height > 0 ? height : -height, height > 0);
  if (!pixels) return nullptr;
  // Read before `pixels` is moved away. The memory belongs to the bitmap, so the caller must not
  // free it.
  if (bits) *bits = pixels->bits();
  return GdiObjects::Instance().Add(std::make_unique<BitmapObject>(std::move(pixels), true));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (planes != 1 || bitCount != 32) {
    platform::gfx::Diagnose("CreateBitmap: only 32-bit bitmaps are made");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pixels = NewBitmapPixels(width, height, false);
  if (!pixels) return nullptr;
  // Source rows follow each other without padding: at width 10, row 2 starts at byte 80.
  if (bits) {
    // Rows of a device-dependent bitmap are WORD-aligned, so 32-bit rows are packed.
    for (int y = 0; y < height; ++y)
      memcpy(pixels->Row(y), static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * width * 4,
             static_cast<size_t>(width) * 4);
    // The rows were written directly rather than through Cairo, so the pixmap has to be told.
    pixels->MarkDirty();
  }
  return GdiObjects::Instance().Add(std::make_unique<BitmapObject>(std::move(pixels), false));
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
  auto* b = GdiObjects::Instance().Get<BitmapObject>(bitmap);
  if (!b || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Pixmap& p = *b->pixmap;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // The positive height describes bottom-up rows, so a caller passing this header back gets them
  // in that order. A 10 x 4 bitmap reports 160 bytes.
  if (!bits) {
    // Asked for the format only.
    h.biWidth = p.width();
    h.biHeight = p.height();
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(p.width() * 4 * p.height());
    return p.height();
  }
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != p.width()) {
    platform::gfx::Diagnose("GetDIBits: only 32-bit rows of the bitmap's own width are read");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Must come before the subtraction below, which is unsigned and would wrap. With 100 rows, start
  // 90 and 20 lines asked for, 10 are copied.
  if (startScan >= static_cast<UINT>(p.height())) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(p.height()) - startScan);
  const bool bottomUp = h.biHeight > 0;
  // Pending Cairo drawing has to reach the memory before rows are read from it.
  p.Flush();
  // Scan lines count from the bottom of the picture in a bottom-up DIB, from the top otherwise.
  for (UINT i = 0; i < lines; ++i) {
    const int scan = static_cast<int>(startScan + i);
    // In a bottom-up read of 100 rows, scan 0 is row 99.
    const int y = bottomUp ? p.height() - 1 - scan : scan;
    // The target offset counts from `i`, not `scan`, so the first line asked for lands at the
    // start of `bits`.
    memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * p.width() * 4, p.Row(y),
           static_cast<size_t>(p.width()) * 4);
  }
  return static_cast<int>(lines);
}
