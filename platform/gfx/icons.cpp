/*
 * Turns icon and cursor resources into handles and keeps the process's current cursor. Loading
 * goes from the group directory through choice of a picture, decoding and scaling to an HICON__,
 * which one process-wide table then owns. A handle is the address of its object, so it can be
 * dereferenced only while the table still holds it. Shared handles are also cached by what was
 * asked for, and destroying them leaves them in place. One mutex guards the table and cache,
 * another the current cursor and the function told of its changes.
 */
#include "platform/gfx/icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/gfx/diagnostics.h"
#include "platform/gfx/image_decoder.h"
#include "platform/win/window.h"

namespace platform::gfx {

namespace {

constexpr int kDefaultIconSize = 32;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the bytes come out little-endian: 0x12345678 is written as 78 56 34 12. Get32
// reads them back in the same order.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
uint32_t Get16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
  return Get16(p) | (Get16(p + 2) << 16);
}

// Owns every icon and cursor; handles are looked up here before use.
class IconTable {
 public:
  static IconTable& Instance() {
    static IconTable table;
    return table;
  }

  // The raw address is taken before ownership moves into the map, as it is both the map's key and
  // the handle returned.
  HICON Add(std::unique_ptr<HICON__> icon) {
    HICON raw = icon.get();
    std::lock_guard<std::mutex> lock(mu_);
    icons_.emplace(raw, std::move(icon));
    return raw;
  }
  // Compares addresses only and never reads through `icon`, so a handle already destroyed can be
  // passed in.
  bool Contains(HICON icon) {
    std::lock_guard<std::mutex> lock(mu_);
    return icons_.count(icon) > 0;
  }
  bool Destroy(HICON icon) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = icons_.find(icon);
    if (it == icons_.end()) return false;
    // A shared icon must stay, because `shared_` holds its bare address and would hand it out
    // again on the next load. The caller still gets true, as for an icon really freed.
    if (!it->second->shared) icons_.erase(it);
    return true;
  }
  // Shared icons are loaded once per module, name, kind and size.
  using Key = std::tuple<HINSTANCE, uintptr_t, std::string, bool, int, int>;
  HICON FindShared(const Key& key) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = shared_.find(key);
    return it == shared_.end() ? nullptr : it->second;
  }
  void RememberShared(const Key& key, HICON icon) {
    std::lock_guard<std::mutex> lock(mu_);
    shared_[key] = icon;
  }

  // `cursorMu` guards `sink` and `current`; `mu_` covers only the two maps.
  std::function<void(HCURSOR)> sink;
  HCURSOR current = nullptr;
  std::mutex cursorMu;

 private:
  std::mutex mu_;
  std::unordered_map<HICON, std::unique_ptr<HICON__>> icons_;
  std::map<Key, HICON> shared_;
};

// Null when the module has no such resource, and then `*size` keeps its old value.
const uint8_t* ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, size_t* size) {
  HRSRC res = FindResourceW(module, name, type);
  if (!res) return nullptr;
  *size = SizeofResource(module, res);
  return static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
}

// A picture already of the right size is returned as it is, sharing its pixels with the caller's;
// otherwise a new one is made. Null in gives null out.
std::shared_ptr<Pixmap> Scaled(std::shared_ptr<Pixmap> src, int cx, int cy) {
  if (!src || (src->width() == cx && src->height() == cy)) return src;
  auto out = Pixmap::Create(cx, cy);
  if (!out) return nullptr;
  CairoPtr cr(cairo_create(out->surface()));
  // The scale has to be set before the source: cairo fixes a source to the coordinates in force
  // when it is set, so a later scale would leave the picture at its old size. From 32 to 48 pixels
  // the factor is 1.5.
  cairo_scale(cr.get(), static_cast<double>(cx) / src->width(), static_cast<double>(cy) / src->height());
  cairo_set_source_surface(cr.get(), src->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
  cairo_paint(cr.get());
  return out;
}

// The group's picture nearest the size asked for (0 x 0: the largest), decoded and scaled to it.
std::unique_ptr<HICON__> LoadFromGroup(HINSTANCE module, LPCWSTR name, bool cursor, int cx, int cy) {
  size_t size = 0;
  const uint8_t* group = ResourceBytes(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &size);
  if (!group) return nullptr;
  const std::vector<IconEntry> entries = ParseIconGroup(group, size, cursor);
  if (entries.empty()) {
    Diagnose("icon group %s: corrupt directory", ResourceKey(name).c_str());
    return nullptr;
  }
  const IconEntry* best = &entries.front();
  for (const IconEntry& e : entries) {
    // Smaller is better. Asked for 20 x 20, a 16 x 16 entry scores 8 and a 32 x 32 one 24, so the
    // 16 wins. With no size asked the negated area makes the largest entry score lowest. On a tie
    // the entry listed first stays, as only a strictly smaller score replaces it.
    auto distance = [&](const IconEntry& x) {
      return cx > 0 ? std::abs(x.width - cx) + std::abs(x.height - cy) : -(x.width * x.height);
    };
    if (distance(e) < distance(*best)) best = &e;
  }
  // `size` is reused here: from now on it is the length of the picture, not of the group.
  const uint8_t* picture =
      ResourceBytes(module, MAKEINTRESOURCEW(best->id), cursor ? RT_CURSOR : RT_ICON, &size);
  // A cursor's picture needs at least the four bytes of its hot spot, which are read and skipped
  // below.
  if (!picture || (cursor && size < 4)) {
    Diagnose("icon group %s: picture %u missing", ResourceKey(name).c_str(), best->id);
    return nullptr;
  }
  auto icon = std::make_unique<HICON__>();
  icon->cursor = cursor;
  // Remembered so that IconPicturesAt can return to the group for its other sizes. It passes over
  // cursors, so they don't record one.
  if (!cursor) {
    icon->groupModule = module;
    if (IS_INTRESOURCE(name))
      icon->groupId = reinterpret_cast<uintptr_t>(name);
    else
      icon->groupName = name;
  }
  if (cursor) {
    icon->hotspot = POINT{static_cast<LONG>(Get16(picture)), static_cast<LONG>(Get16(picture + 2))};
    picture += 4;
    size -= 4;
  }
  auto decoded = DecodeImage(picture, size, "icon " + ResourceKey(name));
  if (!decoded) return nullptr;
  // The decoded picture's own size counts here, not the one its directory entry claims.
  const int w = cx > 0 ? cx : decoded->width(), h = cy > 0 ? cy : decoded->height();
  icon->image = Scaled(decoded->frames.front().pixels, w, h);
  // The hot spot moves with the scaling: x = 10 in a picture 32 wide becomes 10 * 48 / 32 = 15 at
  // 48 wide. The max keeps the divisor above zero.
  icon->hotspot.x = icon->hotspot.x * w / std::max(1, decoded->width());
  icon->hotspot.y = icon->hotspot.y * h / std::max(1, decoded->height());
  return icon->image ? std::move(icon) : nullptr;
}

HICON LoadShared(HINSTANCE module, LPCWSTR name, bool cursor, int cx, int cy) {
  // An id fills the number and a name fills the string, so the two kinds of name stay apart. The
  // size is part of the key as asked for, so 0 x 0 and 32 x 32 are cached separately even if they
  // yield the same picture.
  const IconTable::Key key{module,
                           IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0,
                           IS_INTRESOURCE(name) ? std::string() : ResourceKey(name),
                           cursor,
                           cx,
                           cy};
  if (HICON icon = IconTable::Instance().FindShared(key)) return icon;
  std::unique_ptr<HICON__> icon;
  if (!module) {
    // The system's own shapes: standard cursors are drawn by the display; the standard icon is
    // an empty picture.
    icon = std::make_unique<HICON__>();
    icon->cursor = cursor;
    icon->standardId = reinterpret_cast<uintptr_t>(name);
    if (!cursor) icon->image = Pixmap::Create(cx > 0 ? cx : kDefaultIconSize, cy > 0 ? cy : kDefaultIconSize);
  } else {
    icon = LoadFromGroup(module, name, cursor, cx, cy);
  }
  // A failure is not cached; the next call with the same key tries the load again.
  if (!icon) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Set before Add takes the icon over, so that DestroyIcon never finds it unshared.
  icon->shared = true;
  HICON handle = IconTable::Instance().Add(std::move(icon));
  IconTable::Instance().RememberShared(key, handle);
  return handle;
}

// Every picture of an icon's group, decoded; a picture that does not decode is left out.
std::vector<std::shared_ptr<Pixmap>> GroupPictures(HICON icon) {
  std::vector<std::shared_ptr<Pixmap>> pictures;
  // For a named group this points into the icon's own string, so the icon must outlive the loop
  // below.
  const LPCWSTR name = icon->groupName.empty() ? MAKEINTRESOURCEW(icon->groupId) : icon->groupName.c_str();
  size_t size = 0;
  const uint8_t* group = ResourceBytes(icon->groupModule, name, RT_GROUP_ICON, &size);
  if (!group) return pictures;
  for (const IconEntry& e : ParseIconGroup(group, size, false)) {
    const uint8_t* picture = ResourceBytes(icon->groupModule, MAKEINTRESOURCEW(e.id), RT_ICON, &size);
    if (!picture) continue;
    if (auto decoded = DecodeImage(picture, size, "icon " + ResourceKey(name));
        decoded && !decoded->frames.empty())
      pictures.push_back(decoded->frames.front().pixels);
  }
  return pictures;
}

}  // namespace

std::vector<std::shared_ptr<Pixmap>> IconPicturesAt(const std::vector<HICON>& icons,
                                                    const std::vector<int>& sizes) {
  std::vector<std::shared_ptr<Pixmap>> pictures;
  for (HICON icon : icons) {
    // The handle check comes first because `icon->cursor` already reads the object.
    if (!IsIconHandle(icon) || icon->cursor) continue;
    auto group = icon->groupModule ? GroupPictures(icon) : std::vector<std::shared_ptr<Pixmap>>{};
    // The icon's own picture stands in when it has no group or nothing in the group decoded.
    if (group.empty() && icon->image) group.push_back(icon->image);
    pictures.insert(pictures.end(), group.begin(), group.end());
  }
  // The area comparison below dereferences each picture, so nulls have to go first.
  std::erase(pictures, nullptr);
  if (pictures.empty()) return {};
  const auto area = [](const std::shared_ptr<Pixmap>& p) { return p->width() * p->height(); };
  const auto largest = *std::max_element(pictures.begin(), pictures.end(),
                                         [&](const auto& a, const auto& b) { return area(a) < area(b); });
  std::vector<std::shared_ptr<Pixmap>> out;
  for (int size : sizes) {
    auto exact = std::find_if(pictures.begin(), pictures.end(),
                              [&](const auto& p) { return p->width() == size && p->height() == size; });
    // Sizes without an exact match are scaled from the largest picture, which loses the least
    // detail. A size whose scaling fails is skipped, so the result can be shorter than `sizes`.
    auto picture = exact != pictures.end() ? *exact : Scaled(largest, size, size);
    if (picture) out.push_back(std::move(picture));
  }
  return out;
}

// Writes the layout ParseIconGroup reads: a 6-byte header, then 14 bytes for each entry.
std::vector<uint8_t> EncodeIconGroup(const std::vector<IconEntry>& entries, bool cursor) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, static_cast<uint32_t>(entries.size()));
  for (const IconEntry& e : entries) {
    if (cursor) {
      Put16(out, e.width);
      Put16(out, e.height * 2);  // cursor directories count the mask rows too
    } else {
      // One byte can't hold 256, so that size is stored as 0 and ParseIconGroup turns 0 back into
      // 256.
      out.push_back(static_cast<uint8_t>(e.width >= 256 ? 0 : e.width));
      out.push_back(static_cast<uint8_t>(e.height >= 256 ? 0 : e.height));
      out.push_back(0);  // colour count
      out.push_back(0);
    }
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, e.bytes);
    Put16(out, e.id);
  }
  return out;
}

std::vector<IconEntry> ParseIconGroup(const uint8_t* data, size_t size, bool cursor) {
  constexpr size_t kHeader = 6, kEntry = 14;
  if (!data || size < kHeader || Get16(data) != 0 || Get16(data + 2) != (cursor ? 2u : 1u)) return {};
  const size_t count = Get16(data + 4);
  // Three entries need 6 + 3 * 14 = 48 bytes. A shorter directory is refused whole rather than
  // read in part; extra bytes at the end are ignored.
  if (size < kHeader + count * kEntry) return {};
  std::vector<IconEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeader + i * kEntry;
    IconEntry entry{};
    if (cursor) {
      entry.width = static_cast<int>(Get16(e));
      entry.height = static_cast<int>(Get16(e + 2) / 2);
    } else {
      entry.width = e[0] ? e[0] : 256;
      entry.height = e[1] ? e[1] : 256;
    }
    // These offsets serve both kinds, since a cursor's two 16-bit sizes take the same four bytes
    // as an icon's four single ones. The planes and bit depth at 4 to 7 are not read.
    entry.bytes = Get32(e + 8);
    entry.id = static_cast<uint16_t>(Get16(e + 12));
    entries.push_back(entry);
  }
  return entries;
}

// The new sink is not told of the cursor already set; it hears from the next change on.
void SetCursorSink(std::function<void(HCURSOR)> sink) {
  auto& t = IconTable::Instance();
  std::lock_guard<std::mutex> lock(t.cursorMu);
  t.sink = std::move(sink);
}

bool IsIconHandle(HICON icon) {
  return icon && IconTable::Instance().Contains(icon);
}

}  // namespace platform::gfx

using platform::gfx::IconTable;

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return platform::gfx::LoadShared(instance, name, false, 0, 0);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  return platform::gfx::LoadShared(instance, name, true, 0, 0);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
    platform::gfx::Diagnose("LoadImageW: only icons and cursors are loaded from resources");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((flags & LR_DEFAULTSIZE) && cx == 0) cx = platform::gfx::kDefaultIconSize;
  if ((flags & LR_DEFAULTSIZE) && cy == 0) cy = platform::gfx::kDefaultIconSize;
  // One missing side copies the other, so 0 x 48 becomes 48 x 48. LoadFromGroup relies on this: it
  // looks at `cx` alone to tell whether a size was asked for.
  if ((cx == 0) != (cy == 0)) cx = cy = std::max(cx, cy);
  const bool cursor = type == IMAGE_CURSOR;
  if (flags & LR_SHARED || !instance) return platform::gfx::LoadShared(instance, name, cursor, cx, cy);
  // An unshared load makes a new icon on each call, which stays in the table until DestroyIcon.
  auto icon = platform::gfx::LoadFromGroup(instance, name, cursor, cx, cy);
  if (!icon) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return IconTable::Instance().Add(std::move(icon));
}

BOOL DestroyIcon(HICON icon) {
  return IconTable::Instance().Destroy(icon) ? TRUE : FALSE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  return DestroyIcon(cursor);
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& t = IconTable::Instance();
  std::function<void(HCURSOR)> sink;
  HCURSOR previous;
  {
    std::lock_guard<std::mutex> lock(t.cursorMu);
    previous = std::exchange(t.current, cursor);
    sink = t.sink;
  }
  // Called on a copy after the lock is released, so the sink may itself call GetCursor or
  // SetCursor without deadlock. Setting the same cursor again does not reach it.
  if (sink && cursor != previous) sink(cursor);
  return previous;
}

HCURSOR GetCursor() {
  auto& t = IconTable::Instance();
  std::lock_guard<std::mutex> lock(t.cursorMu);
  return t.current;
}
