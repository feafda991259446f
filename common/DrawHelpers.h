// Getting pictures into forms: PNG resources of the image packs, per-pixel-alpha blits, 32-bit DIB
// sections, HBITMAP and GDI+ bitmap conversions with scaling. Every HBITMAP returned belongs to the
// caller, who deletes it; pictures carry alpha on a transparent black background.
#pragma once

#include <string>

#include "platform/gfx/gdiplus.h"
#include "platform/mfc/cstring.h"

// The PNG resource `id` of `module`, decoded; `*out` is set only on success.
void LoadPngFormResource(HMODULE module, WORD id, HBITMAP* out);

// Blits `bitmap` with its per-pixel alpha and a constant alpha. Zero sizes take the source's, or the
// bitmap's; with `centre` the picture is drawn unscaled, centred in the destination box. Source y
// is 0 (the Game form below takes it).
BOOL AlphaBlendBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int ignored,
                      int srcWidth, int srcHeight, BYTE alpha, BOOL centre);
// Game's form: with a source y and without centring.
BOOL AlphaBlendBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int srcY,
                      int srcWidth, int srcHeight, BYTE alpha);

HBITMAP CreateDib32(HDC dc, int width, int height, void** bits);
// A GDI+ copy of the bitmap (caller deletes), or null.
Gdiplus::Bitmap* CreateBitmapFromHBITMAP(HBITMAP bitmap);
HBITMAP ScaleBitmap(Gdiplus::Bitmap* bitmap, int width, int height);
// Zero sizes keep the natural ones.
HBITMAP ScaleHBitmap(HBITMAP bitmap, int width, int height);
HBITMAP LoadImageFileBitmap(const CString& path, int width, int height);
// "syspng\circle_<r>.png": the mask of a circular head picture of that radius.
std::string CirclePngPath(WORD radius);
