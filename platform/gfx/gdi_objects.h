// The GDI object table: bitmaps, brushes, pens, fonts and regions behind HGDIOBJ handles. A handle
// is the object's address; every call looks it up here first, so a stale or foreign handle fails
// instead of crashing.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/gdi.h"
#include "platform/gfx/pixmap.h"
#include "platform/gfx/region.h"

namespace platform::gfx {

// Objects that a device context can hold; a selected object is not deleted.
struct Selectable {
  int selections = 0;
};

class BitmapObject final : public HBITMAP__, public Selectable {
 public:
  BitmapObject(std::shared_ptr<Pixmap> p, bool dib) : pixmap(std::move(p)), dibSection(dib) {}
  std::shared_ptr<Pixmap> pixmap;
  bool dibSection;
};

class BrushObject final : public HBRUSH__, public Selectable {
 public:
  BrushObject(COLORREF c, bool isHollow) : color(c), hollow(isHollow) {}
  COLORREF color;
  bool hollow;
};

class PenObject final : public HPEN__, public Selectable {
 public:
  PenObject(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
  int style;
  int width;
  COLORREF color;
};

class FontObject final : public HFONT__, public Selectable {
 public:
  explicit FontObject(const LOGFONTW& lf) : logfont(lf) {}
  LOGFONTW logfont;
};

class RegionObject final : public HRGN__ {
 public:
  explicit RegionObject(Region r) : region(std::move(r)) {}
  Region region;
};

// The 1 x 1 bitmap a fresh memory context holds until the program selects its own; kept like a
// stock object.
inline constexpr int kDefaultBitmap = 1000;

class GdiObjects {
 public:
  static GdiObjects& Instance();

  template <class T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    std::lock_guard<std::mutex> lock(mu_);
    objects_.emplace(raw, Entry{std::move(object), false});
    return raw;
  }

  // The object behind a handle when it is alive, of whatever kind.
  HGDIOBJ__* Find(HGDIOBJ handle) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.object.get();
  }

  // The object behind a handle when it is alive and of type T.
  template <class T>
  T* Get(HGDIOBJ handle) const {
    return dynamic_cast<T*>(Find(handle));
  }

  // False for unknown handles, stock objects and objects selected into a context.
  bool Delete(HGDIOBJ handle);
  HGDIOBJ Stock(int index);
  // Objects made and not yet deleted, stock objects not counted (for leak checks).
  size_t LiveCount() const;

 private:
  GdiObjects() = default;
  struct Entry {
    std::unique_ptr<HGDIOBJ__> object;
    bool stock;
  };
  mutable std::mutex mu_;
  std::unordered_map<HGDIOBJ, Entry> objects_;
  std::unordered_map<int, HGDIOBJ> stock_;
};

// The colour of a brush handle: a brush object, or a system-colour value (index + 1) as window
// classes use. Hollow and unknown brushes give nothing.
bool BrushColor(HBRUSH brush, COLORREF* color);

}  // namespace platform::gfx
