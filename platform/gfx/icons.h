// Icons and cursors: loaded from resource modules (image packs and the program's own pack) by id,
// or the system's standard shapes. SetCursor hands the shape to the display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"
#include "platform/win/resources.h"
#include "platform/win/types.h"

inline LPCWSTR const RT_CURSOR = MAKEINTRESOURCEW(1);
inline LPCWSTR const RT_GROUP_CURSOR = MAKEINTRESOURCEW(12);

inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);

inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;

inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// IMAGE_ICON or IMAGE_CURSOR at the size asked for (0: the resource's own size, or the default
// size with LR_DEFAULTSIZE).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// An icon or cursor: a picture, or one of the system's standard cursor shapes.
struct HICON__ {
  std::shared_ptr<platform::gfx::Pixmap> image;  // null for a standard cursor
  POINT hotspot{0, 0};
  uintptr_t standardId = 0;  // IDC_* value of a standard cursor
  bool cursor = false;
  bool shared = false;  // loaded by LoadIcon/LoadCursor: DestroyIcon leaves it
  // The icon group it came from, whose other sizes a desktop may show (null: none).
  HINSTANCE groupModule = nullptr;
  std::u16string groupName;  // when the group has a name rather than an id
  uintptr_t groupId = 0;
};

namespace platform::gfx {

// Icon and cursor resources, as resource compilers lay them out: a group (RT_GROUP_ICON or
// RT_GROUP_CURSOR) lists the pictures by size and id; each picture (RT_ICON, RT_CURSOR) is a PNG,
// a cursor's prefixed by its hot spot (two little-endian 16-bit numbers).
struct IconEntry {
  int width;
  int height;
  uint16_t id;
  uint32_t bytes;
};
std::vector<uint8_t> EncodeIconGroup(const std::vector<IconEntry>& entries, bool cursor);
std::vector<IconEntry> ParseIconGroup(const uint8_t* data, size_t size, bool cursor);

// The display shows the cursor the program sets.
void SetCursorSink(std::function<void(HCURSOR)> sink);
// True when `icon` is an icon or cursor alive in this process.
bool IsIconHandle(HICON icon);
// The icons' pictures at each of `sizes` (square): the picture of that size from an icon's group,
// else the largest picture there is scaled to it. Icons not loaded from a group offer their own
// picture. Empty when none of the icons has a picture.
std::vector<std::shared_ptr<Pixmap>> IconPicturesAt(const std::vector<HICON>& icons,
                                                    const std::vector<int>& sizes);

}  // namespace platform::gfx
