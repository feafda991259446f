// Backing stores of top-level windows, update regions and WM_PAINT, window device contexts and
// layered-window content.
#include "platform/gfx/window_surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/device_context.h"
#include "platform/gfx/diagnostics.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/region.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"

namespace platform::gfx {

namespace {

// A WM_PAINT that nobody answered with BeginPaint or ValidateRect is posted again after this long,
// so a window procedure that ignores painting does not stop all later repaints.
constexpr uint64_t kRepostAfterMs = 250;

bool IsChild(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
}
// Such windows get their pixels from UpdateLayeredWindow instead of WM_PAINT, which is why
// invalidation skips them.
bool IsLayeredTop(HWND hwnd) {
  return !IsChild(hwnd) && (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

RECT ClientBox(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetClientRect(hwnd, &r);
  return r;
}

// The window's client area in its top-level's coordinates.
RECT BoxInTop(HWND hwnd, HWND top) {
  // Both rectangles are in screen coordinates, so subtracting the top-level's corner gives the
  // offset inside it: a window at (130,220) in a top-level at (100,200) starts at (30,20).
  RECT w{}, t{};
  if (!GetWindowRect(hwnd, &w) || !GetWindowRect(top, &t)) return RECT{0, 0, 0, 0};
  return RECT{w.left - t.left, w.top - t.top, w.right - t.left, w.bottom - t.top};
}

// Returns direct children only. The result is a separate list, so callers can send messages while
// going through it even if the window tree changes.
std::vector<HWND> VisibleChildren(HWND hwnd) {
  struct Walk {
    HWND parent;
    std::vector<HWND> children;
  } walk{hwnd, {}};
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM data) {
        auto* w = reinterpret_cast<Walk*>(data);
        // EnumChildWindows also visits grandchildren and deeper windows; comparing the parent
        // filters them out.
        if (GetParent(child) == w->parent && IsWindowVisible(child)) w->children.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.children;
}

// What a window still has to repaint. Invalid areas pile up in update, and posted with postedAt
// keeps repeated invalidations from filling the queue with WM_PAINT messages.
struct PaintState {
  Region update;  // client coordinates
  bool erase = false;
  bool posted = false;
  uint64_t postedAt = 0;
};

// The pixels of one top-level window. store is what window DCs draw on; layered is the content set
// by UpdateLayeredWindow and wins in WindowPixels when present. Both may point to the same pixmap.
struct TopState {
  std::shared_ptr<Pixmap> store;
  std::function<void()> waitIdle;  // the store's, when its memory is lent
  std::shared_ptr<Pixmap> layered;
};

class Surfaces {
 public:
  static Surfaces& Instance() {
    static Surfaces s;
    return s;
  }

  // Guards the maps and both pointers below. It is not recursive, so it must be released before
  // sending a message or calling Present or Store, which would lock it again.
  std::mutex mu;
  std::unordered_map<HWND, PaintState> paint;
  std::unordered_map<HWND, TopState> tops;
  // Raw pointers that are not owned here: whoever sets them must keep the objects alive while they
  // are in use.
  Presenter* presenter = nullptr;
  StoreLender* lender = nullptr;

  void Present(HWND top, const RECT& rect) {
    Presenter* p;
    {
      std::lock_guard<std::mutex> lock(mu);
      // The pointer is copied under the lock and called after it is released, so the presenter may
      // take its own locks or ask for the window's pixels.
      p = presenter;
    }
    if (p && IsWindowVisible(top) && rect.right > rect.left && rect.bottom > rect.top) p->Present(top, rect);
  }

  // A backing store for `top`: lent by the display where it can, else in ordinary memory. Called
  // without `mu` held, as the display takes its own locks.
  LentStore MakeStore(HWND top, int width, int height) {
    // An empty window has no pixels, so callers of MakeStore and Store must be ready for a null
    // pixmap.
    if (width <= 0 || height <= 0) return {};
    StoreLender* l;
    {
      std::lock_guard<std::mutex> lock(mu);
      l = lender;
    }
    if (l) {
      LentStore lent = l->Lend(top, width, height);
      // A lender can decline by returning no pixels; ordinary memory is used then.
      if (lent.pixels) return lent;
    }
    return LentStore{Pixmap::Create(width, height), nullptr};
  }

  // The top-level's current store, made on first use.
  LentStore Store(HWND top) {
    {
      std::lock_guard<std::mutex> lock(mu);
      auto it = tops.find(top);
      // The caller shares ownership, so its pixels stay alive even if the window is resized or
      // destroyed meanwhile.
      if (it != tops.end() && it->second.store) return LentStore{it->second.store, it->second.waitIdle};
    }
    const RECT client = ClientBox(top);
    // Made without the lock, so two threads may get here together; the check below keeps the first
    // store. The losing one is released after the lock, because `made` is declared before it.
    LentStore made = MakeStore(top, client.right, client.bottom);
    std::lock_guard<std::mutex> lock(mu);
    TopState& st = tops[top];
    if (!st.store) {  // else another thread made one meanwhile
      st.store = std::move(made.pixels);
      st.waitIdle = std::move(made.waitIdle);
    }
    return LentStore{st.store, st.waitIdle};
  }
};

Surfaces& S() {
  return Surfaces::Instance();
}

// DefWindowProc's WM_PAINT and UpdateWindow reach the surfaces through these.
const bool kPaintHandlers = [] {
  SetPaintHandlers([](HWND hwnd) { ::ValidateRect(hwnd, nullptr); }, [](HWND hwnd) { PaintNow(hwnd); });
  return true;
}();

// The part of its top-level's surface a window may paint: its box, less children that it clips.
Region VisibleRegion(HWND hwnd, HWND top) {
  const RECT box = BoxInTop(hwnd, top);
  Region visible(box);
  // Without this style the parent may paint over its children, and InvalidateTree then has them
  // repaint themselves.
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN)
    for (HWND child : VisibleChildren(hwnd)) visible.Subtract(Region(BoxInTop(child, top)));
  return visible;
}

// Creates a DC that draws straight on the top-level's store, with its origin and visible region
// set for this window. A null update region, as from GetDC, allows the whole visible part;
// BeginPaint passes the invalid area to narrow it.
HDC MakeWindowContext(HWND hwnd, const Region* updateInClient) {
  const HWND top = TopLevelOf(hwnd);
  auto dc = NewContext(HDC__::Kind::kWindow);
  dc->hwnd = hwnd;
  dc->topLevel = top;
  LentStore store = S().Store(top);
  // The display may still be putting the last picture on screen from this memory.
  if (store.waitIdle) store.waitIdle();
  dc->windowSurface = std::move(store.pixels);
  const RECT box = BoxInTop(hwnd, top);
  dc->origin = POINT{box.left, box.top};
  Region visible = VisibleRegion(hwnd, top);
  if (updateInClient) {
    // The update region is in client coordinates and the visible one in those of the top-level.
    // For a child at (30,20), an update of (0,0)-(10,10) becomes (30,20)-(40,30).
    Region update = *updateInClient;
    update.Translate(box.left, box.top);
    visible.Intersect(update);
  }
  dc->visible = std::move(visible);
  return DeviceContexts::Instance().Add(std::move(dc));
}

// Adds an area to a window's update region, posts WM_PAINT if none is pending, and passes the area
// on to the children it covers. A null clientRect means the whole client area.
void InvalidateTree(HWND hwnd, const RECT* clientRect, bool withChildren) {
  // Hidden windows collect nothing, as NoteWindowShown invalidates them completely when they
  // appear. Returning here leaves out their children too.
  if (!IsWindowVisible(hwnd) || IsLayeredTop(hwnd)) return;
  const RECT client = ClientBox(hwnd);
  Region dirty(client);
  if (clientRect) dirty.Intersect(*clientRect);
  bool post = false;
  if (!dirty.Empty()) {
    std::lock_guard<std::mutex> lock(S().mu);
    PaintState& st = S().paint[hwnd];
    st.update.Unite(dirty);
    st.erase = true;
    const uint64_t now = MonotonicMs();
    // One message serves many invalidations. After a post at 1000 ms, another at 1200 only grows
    // the region, while one at 1251 posts again.
    if (!st.posted || now - st.postedAt > kRepostAfterMs) {
      st.posted = true;
      st.postedAt = now;
      post = true;
    }
  }
  if (post) PostMessageW(hwnd, WM_PAINT, 0, 0);
  // Children share their top-level's pixels: painting the parent under them paints over them,
  // unless the parent clips them out.
  if (!withChildren || (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN)) return;
  const HWND top = TopLevelOf(hwnd);
  const RECT box = BoxInTop(hwnd, top);
  for (HWND child : VisibleChildren(hwnd)) {
    RECT c = BoxInTop(child, top);
    // Children get the bounding box of the dirty area, moved into their own coordinates. With the
    // parent at (10,10), the child at (30,20) and an area of (0,0)-(50,50), the child gets
    // (-20,-10)-(30,40), which the recursive call clips to its client area.
    RECT area = dirty.Bounds();
    RECT inChild{area.left + box.left - c.left, area.top + box.top - c.top, area.right + box.left - c.left,
                 area.bottom + box.top - c.top};
    InvalidateTree(child, &inChild, true);
  }
}

// Default erasing for BeginPaint. A class without a background brush, or one that can't be looked
// up, leaves the old pixels in place.
void FillWithClassBrush(HWND hwnd, HDC hdc, const RECT& rect) {
  WCHAR name[256];
  WNDCLASSEXW wc{};
  if (!GetClassNameW(hwnd, name, 256) || !GetClassInfoExW(nullptr, name, &wc) || !wc.hbrBackground) return;
  FillRect(hdc, &rect, wc.hbrBackground);
}

}  // namespace

void SetPresenter(Presenter* presenter) {
  // Null switches presenting off, as Present tests the pointer.
  std::lock_guard<std::mutex> lock(S().mu);
  S().presenter = presenter;
}

void SetStoreLender(StoreLender* lender) {
  // Affects stores made from now on; existing ones keep their memory.
  std::lock_guard<std::mutex> lock(S().mu);
  S().lender = lender;
}

// Climbs from child to parent until it reaches a window without the child style or without a
// parent. The limit of 64 steps ends the walk even if the parent links form a loop.
HWND TopLevelOf(HWND hwnd) {
  HWND h = hwnd;
  for (int depth = 0; depth < 64 && h && IsChild(h); ++depth) {
    HWND parent = GetParent(h);
    if (!parent) break;
    h = parent;
  }
  return h;
}

// Looks up what should be on screen, without creating anything: null means that the window has no
// pixels yet.
std::shared_ptr<Pixmap> WindowPixels(HWND topLevel) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto it = S().tops.find(topLevel);
  if (it == S().tops.end()) return nullptr;
  return it->second.layered ? it->second.layered : it->second.store;
}

std::shared_ptr<Pixmap> WindowSurface(HWND topLevel) {
  // Unlike WindowPixels, this makes the store when there is none and ignores layered content.
  return S().Store(topLevel).pixels;
}

bool HasLayeredContent(HWND topLevel) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto it = S().tops.find(topLevel);
  return it != S().tops.end() && it->second.layered;
}

void NoteWindowInvalidated(HWND hwnd, const RECT* clientRect) {
  InvalidateTree(hwnd, clientRect, true);
}

void NoteWindowShown(HWND hwnd, bool visible) {
  if (visible) {
    InvalidateTree(hwnd, nullptr, true);
    return;
  }
  TopState dropped;  // let go of outside the lock: a lent store detaches from the display
  {
    std::lock_guard<std::mutex> lock(S().mu);
    // The pending update is dropped, because showing the window again invalidates all of it.
    S().paint.erase(hwnd);
    // A hidden layered window keeps no pixels: the next UpdateLayeredWindow draws them all again.
    if (IsLayeredTop(hwnd)) {
      auto it = S().tops.find(hwnd);
      if (it != S().tops.end()) {
        dropped = std::move(it->second);
        S().tops.erase(it);
      }
    }
  }
  // A hidden child leaves a hole in its parent's picture.
  if (IsChild(hwnd)) {
    HWND parent = GetParent(hwnd);
    const HWND top = TopLevelOf(parent);
    // Both boxes are taken relative to the top-level, so their difference is the child's place in
    // its parent.
    const RECT c = BoxInTop(hwnd, top), p = BoxInTop(parent, top);
    RECT inParent{c.left - p.left, c.top - p.top, c.right - p.left, c.bottom - p.top};
    InvalidateTree(parent, &inParent, true);
  }
}

void NoteWindowMoved(HWND hwnd) {
  if (IsChild(hwnd)) {
    // The child's former place is not passed in, so the whole parent is repainted to cover both
    // the old and the new position.
    if (HWND parent = GetParent(hwnd)) InvalidateTree(parent, nullptr, true);
    return;
  }
  const RECT client = ClientBox(hwnd);
  std::shared_ptr<Pixmap> old;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().tops.find(hwnd);
    // Nothing to do for a plain move, or for a window without a store, which gets one of the right
    // size on first use.
    if (it == S().tops.end() || !it->second.store ||
        (it->second.store->width() == client.right && it->second.store->height() == client.bottom))
      return;
    old = it->second.store;
  }
  // Keep what was drawn where it still fits; the window repaints the rest. Reading the old store
  // needs no wait: the display only reads it too.
  LentStore fresh = S().MakeStore(hwnd, client.right, client.bottom);
  if (fresh.pixels) {
    old->Flush();
    CairoPtr cr(cairo_create(fresh.pixels->surface()));
    cairo_set_source_surface(cr.get(), old->surface(), 0, 0);
    // SOURCE copies the pixels with their alpha instead of blending them. Where the new store is
    // larger than the old one, the added area becomes transparent.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    // The drawing context is closed before the flush, so the copy is complete by then.
    cr.reset();
    fresh.pixels->Flush();
  }
  {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().tops.find(hwnd);
    // Holding `old` keeps its address from being reused, so a different pointer really means a
    // different store.
    if (it == S().tops.end() || it->second.store != old) return;  // destroyed or resized meanwhile
    it->second.store = std::move(fresh.pixels);
    it->second.waitIdle = std::move(fresh.waitIdle);
  }
  InvalidateTree(hwnd, nullptr, true);
}

void NoteWindowDestroyed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(S().mu);
  // A DC that is still open shares ownership of its store and can go on drawing after this.
  S().paint.erase(hwnd);
  S().tops.erase(hwnd);
}

// Paints pending updates at once, without waiting for the posted WM_PAINT. Parents go before
// children, since they share pixels and a parent painted later could cover its children.
void PaintNow(HWND hwnd) {
  bool pending;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().paint.find(hwnd);
    // Just the answer is taken under the lock: the WM_PAINT sent below normally leads to
    // BeginPaint, which locks the same mutex and would deadlock.
    pending = it != S().paint.end() && !it->second.update.Empty();
  }
  if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
  for (HWND child : VisibleChildren(hwnd)) PaintNow(child);
}

bool WriteWindowPng(HWND hwnd, const std::string& nativePath) {
  if (!IsWindow(hwnd)) {
    Diagnose("no window %#x to write to %s", HandleToU32(hwnd), nativePath.c_str());
    return false;
  }
  const HWND top = TopLevelOf(hwnd);
  // Brings the whole top-level up to date first, as a child's picture is cut out of the shared
  // pixels.
  PaintNow(top);
  auto pixels = WindowPixels(top);
  if (!pixels) pixels = WindowSurface(top);
  if (!pixels) {
    Diagnose("window %#x has no pixels (empty size)", HandleToU32(hwnd));
    return false;
  }
  if (hwnd == top) return WritePng(*pixels, nativePath);
  const RECT box = BoxInTop(hwnd, top);
  auto part = Pixmap::Create(box.right - box.left, box.bottom - box.top);
  if (!part) return false;
  CairoPtr cr(cairo_create(part->surface()));
  // The negative offset moves the window's corner to (0,0): for a child at (30,20), that pixel of
  // the top-level becomes the first one of the part.
  cairo_set_source_surface(cr.get(), pixels->surface(), -box.left, -box.top);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  return WritePng(*part, nativePath);
}

size_t LiveGdiObjectCount() {
  return GdiObjects::Instance().LiveCount();
}

}  // namespace platform::gfx

using platform::gfx::DeviceContexts;
using platform::gfx::Region;
using platform::gfx::S;

// Null and the desktop window give a screen context. A window's context covers its whole visible
// part, regardless of what is invalid.
HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow())
    return DeviceContexts::Instance().Add(platform::gfx::NewContext(HDC__::Kind::kScreen));
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return platform::gfx::MakeWindowContext(hwnd, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
  // Takes the context out of the table, so a second release of the same handle finds nothing and
  // returns 0.
  auto dc = DeviceContexts::Instance().Remove(hdc);
  if (!dc) return 0;
  platform::gfx::ReleaseSelections(*dc);
  // Drawing reaches the screen here, when the context is released, and just its dirty area is
  // presented. Contexts that drew nothing present nothing.
  if (dc->kind == HDC__::Kind::kWindow && dc->drawn) S().Present(dc->topLevel, dc->dirty);
  return 1;
}

// Takes over the window's pending update, returns a DC limited to it and erases the background if
// asked for. EndPaint must follow, as it releases the DC and presents the result.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint || !IsWindow(hwnd)) return nullptr;
  Region update;
  bool erase = false;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    auto& st = S().paint[hwnd];
    update = std::move(st.update);
    // A moved-from region has no state to rely on, so it is set to empty explicitly.
    st.update = Region();
    erase = st.erase;
    st.erase = false;
    // Cleared before painting starts, so that an invalidation made while painting posts a new
    // WM_PAINT.
    st.posted = false;
  }
  HDC hdc = platform::gfx::MakeWindowContext(hwnd, &update);
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  // Just the bounding box in client coordinates; the DC itself is limited to the exact region.
  paint->rcPaint = update.Bounds();
  if (erase) {
    // Sent after the lock is released, since the handler may call back into these functions. A
    // non-zero answer means that it erased the background itself.
    const bool erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
    if (!erased) platform::gfx::FillWithClassBrush(hwnd, hdc, paint->rcPaint);
  }
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!IsWindow(hwnd)) return FALSE;
  std::lock_guard<std::mutex> lock(S().mu);
  auto it = S().paint.find(hwnd);
  if (it == S().paint.end()) return TRUE;
  if (rect)
    it->second.update.Subtract(Region(*rect));
  else
    it->second.update = Region();
  // With nothing left to paint, the next invalidation may post at once instead of waiting out the
  // repost delay.
  if (it->second.update.Empty()) it->second.posted = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto it = S().paint.find(hwnd);
  // Reads the update region without clearing it. A window with no entry has an empty rectangle and
  // yields FALSE.
  const RECT bounds = it == S().paint.end() ? RECT{0, 0, 0, 0} : it->second.update.Bounds();
  if (rect) *rect = bounds;
  return bounds.right > bounds.left && bounds.bottom > bounds.top ? TRUE : FALSE;
}

// Moves or resizes a layered window and, if src is given, replaces its content and presents it. A
// null position or size keeps the current one, and a null src changes the geometry alone.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dstPoint, const SIZE* size, HDC src,
                         const POINT* srcPoint, COLORREF, const BLENDFUNCTION* blend, DWORD flags) {
  if (!IsWindow(hwnd) || !platform::gfx::IsLayeredTop(hwnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int x = dstPoint ? dstPoint->x : r.left, y = dstPoint ? dstPoint->y : r.top;
  const int cx = size ? size->cx : r.right - r.left, cy = size ? size->cy : r.bottom - r.top;
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Geometry is applied before the store is looked up below, so a resize that replaces the store
  // has happened by then. The flags leave out whichever of move and size did not change.
  if (x != r.left || y != r.top || cx != r.right - r.left || cy != r.bottom - r.top) {
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE;
    if (x == r.left && y == r.top) swp |= SWP_NOMOVE;
    if (cx == r.right - r.left && cy == r.bottom - r.top) swp |= SWP_NOSIZE;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, swp);
  }
  if (src) {
    HDC__* dc = DeviceContexts::Instance().Find(src);
    auto from = dc ? dc->Target() : nullptr;
    if (!from) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const int sx = srcPoint ? srcPoint->x : 0, sy = srcPoint ? srcPoint->y : 0;
    // The constant alpha counts only with ULW_ALPHA and a blend structure; otherwise 255 leaves
    // the source at full strength.
    const BYTE alpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
    std::shared_ptr<platform::gfx::Pixmap> store;
    {
      std::lock_guard<std::mutex> lock(S().mu);
      auto it = S().tops.find(hwnd);
      if (it != S().tops.end()) store = it->second.store;
    }
    std::shared_ptr<platform::gfx::Pixmap> content;
    // The store can be shown without a copy only if the copy would change nothing: same pixmap, no
    // offset, same size, full alpha and no forced opacity.
    if (from == store && sx == 0 && sy == 0 && from->width() == cx && from->height() == cy && alpha == 255 &&
        !(flags & ULW_OPAQUE)) {
      // Drawn on the window's own store (GetDC): shown as it is, no copy. The whole window is
      // presented below, so releasing the context presents nothing more.
      content = std::move(store);
      dc->drawn = false;
    } else {
      // Copied into the window's store where it has the size (each frame lands in the same
      // memory, which the display puts from without a further copy), else into a frame buffer.
      platform::gfx::LentStore target = S().Store(hwnd);
      // The target must differ from the source, because it is cleared before the source is read.
      if (target.pixels && target.pixels != from && target.pixels->width() == cx &&
          target.pixels->height() == cy) {
        // The display may still be reading the previous frame from this memory, so it is
        // overwritten only after the wait.
        if (target.waitIdle) target.waitIdle();
        content = std::move(target.pixels);
      } else {
        content = platform::gfx::Pixmap::CreatePooled(cx, cy);
      }
      if (!content) return FALSE;
      platform::gfx::CairoPtr cr(cairo_create(content->surface()));
      // The memory may hold an earlier frame. OVER would blend the new one with it, so it is
      // cleared to transparent first.
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
      platform::gfx::CairoSurfacePtr opaque;
      cairo_surface_t* source = from->surface();
      if (flags & ULW_OPAQUE) {
        // The view makes the source's alpha count as fully opaque, without changing the source
        // itself.
        opaque.reset(from->CreateOpaqueView());
        source = opaque.get();
      }
      cairo_set_source_surface(cr.get(), source, -sx, -sy);
      // Cairo takes alpha from 0 to 1, so 255 gives 1.0 and 128 about 0.5.
      cairo_paint_with_alpha(cr.get(), alpha / 255.0);
    }
    {
      std::lock_guard<std::mutex> lock(S().mu);
      S().tops[hwnd].layered = std::move(content);
    }
    // Called after the lock above is released, as Present takes the same mutex.
    S().Present(hwnd, RECT{0, 0, cx, cy});
  }
  return TRUE;
}
