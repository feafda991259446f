/*
 * Loads, converts, scales and blends bitmaps between GDI handles and GDI+ pictures. Pictures from
 * a file or a handle go through ScaleBitmap, which returns a new GDI handle that the caller owns;
 * a source passed in stays the caller's. Both AlphaBlendBitmap forms end in Blend, which settles
 * the sizes before it draws. Loading and converting report failure by a null result, except
 * LoadPngFormResource, which leaves its output as it was.
 */
#include "common/DrawHelpers.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/CommonLog.h"
#include "platform/win/win32.h"

// On failure *out is not written, so the caller has to set it to null beforehand to tell the
// difference.
void LoadPngFormResource(HMODULE module, WORD id, HBITMAP* out) {
  if (!out) return;
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), u"PNG");
  if (!resource) return;
  HGLOBAL loaded = LoadResource(module, resource);
  if (!loaded) return;
  const DWORD size = SizeofResource(module, resource);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  if (!bytes) {
    CommonLog("LoadPngFormResource GlobalLock failed ErrorCode = %d\n", static_cast<int>(GetLastError()));
    if (block) GlobalFree(block);
    return;
  }
  memcpy(bytes, LockResource(loaded), size);
  IStream* stream = nullptr;
  // FALSE keeps the block in this function's hands: releasing the stream does not free it. The
  // picture's scope ends before GlobalFree below, so the bytes outlast everything that reads them.
  if (CreateStreamOnHGlobal(block, FALSE, &stream) == S_OK && stream) {
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromStream(stream));
    if (picture && picture->GetLastStatus() == Gdiplus::Ok) picture->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), out);
    stream->Release();
  }
  GlobalUnlock(block);
  GlobalFree(block);
  FreeResource(loaded);
}

namespace {

BOOL Blend(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
           int srcHeight, BYTE alpha, BOOL centre) {
  if (!dc || !bitmap) return 0;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  // A size counts as missing only when both its numbers are 0. For a 64 by 32 bitmap, no sizes at
  // all draw it whole at 64 by 32; a source of 16 by 16 alone is drawn at 16 by 16; a target of
  // 100 by 50 alone stretches the whole bitmap to it.
  if (width == 0 && height == 0) {
    if (srcWidth == 0 && srcHeight == 0) {
      srcWidth = width = info.bmWidth;
      srcHeight = height = info.bmHeight;
    } else {
      width = srcWidth;
      height = srcHeight;
    }
  } else if (srcWidth == 0 && srcHeight == 0) {
    srcWidth = info.bmWidth;
    srcHeight = info.bmHeight;
  }
  // Centring replaces stretching: the target takes the source's size and moves by half the
  // difference. A source 64 wide in a box 100 wide shifts x by 18; in a box 40 wide it shifts by
  // -12 and sticks out equally on both sides.
  if (centre) {
    if (width != srcWidth) {
      x += (width - srcWidth) / 2;
      width = srcWidth;
    }
    if (height != srcHeight) {
      y += (height - srcHeight) / 2;
      height = srcHeight;
    }
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetStretchBltMode(memory, HALFTONE);
  // The bitmap's own alpha is combined with `alpha`, so 255 leaves it as it is. AlphaBlend expects
  // colours already multiplied by their alpha.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  const BOOL result = AlphaBlend(dc, x, y, width, height, memory, srcX, srcY, srcWidth, srcHeight, blend);
  // The bitmap belongs to the caller and must be out of the context before that is deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  return result;
}

}  // namespace

BOOL AlphaBlendBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int, int srcWidth,
                      int srcHeight, BYTE alpha, BOOL centre) {
  return Blend(dc, bitmap, x, y, width, height, srcX, 0, srcWidth, srcHeight, alpha, centre);
}

BOOL AlphaBlendBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight, BYTE alpha) {
  return Blend(dc, bitmap, x, y, width, height, srcX, srcY, srcWidth, srcHeight, alpha, FALSE);
}

// The positive height makes the section bottom-up: *bits points to the lowest row of the picture.
// The caller deletes the bitmap.
HBITMAP CreateDib32(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

Gdiplus::Bitmap* CreateBitmapFromHBITMAP(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) {
    CommonLog("[%s] GetObject error(%d)\n", "CreateBitmapFromHBITMAP", static_cast<int>(GetLastError()));
    return nullptr;
  }
  const int width = info.bmWidth, height = info.bmHeight;
  // Four bytes a pixel always meet the four-byte row alignment of a DIB, so the rows lie without
  // gaps.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  request.bmiHeader.biHeight = height;  // bottom-up
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  HDC display = GetDC(nullptr);
  const int rows = GetDIBits(display, bitmap, 0, static_cast<UINT>(height), pixels.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, display);
  if (rows == 0) {
    CommonLog("[%s] GetDIBits error(%d)\n", "CreateBitmapFromHBITMAP", static_cast<int>(GetLastError()));
    return nullptr;
  }
  auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::BitmapData data;
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::Status status = picture->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data);
  if (status == Gdiplus::Ok) {
    // Turns the rows over, as GDI+ starts at the top: with a height of 3, row 0 takes source row
    // 2. The target advances by Stride, which may differ from the row's own length.
    for (int row = 0; row < height; ++row)
      memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<size_t>(row) * static_cast<size_t>(data.Stride),
             pixels.data() + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 4,
             static_cast<size_t>(width) * 4);
    status = picture->UnlockBits(&data);
  }
  if (status != Gdiplus::Ok) {
    CommonLog("[%s] LockBits BitmapError(%d) error(%d)\n", "CreateBitmapFromHBITMAP", static_cast<int>(status),
              static_cast<int>(GetLastError()));
    return nullptr;
  }
  return picture.release();
}

HBITMAP ScaleBitmap(Gdiplus::Bitmap* bitmap, int width, int height) {
  if (!bitmap) return nullptr;
  HBITMAP out = nullptr;
  // At the same size the picture is converted directly, without resampling.
  if (static_cast<int>(bitmap->GetWidth()) == width && static_cast<int>(bitmap->GetHeight()) == height) {
    bitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &out);
    return out;
  }
  Gdiplus::Bitmap scaled(width, height, Gdiplus::PixelFormat32bppARGB);
  {
    // The inner scope ends the Graphics object before `scaled` is read, so that its drawing is
    // finished.
    Gdiplus::Graphics graphics(&scaled);
    graphics.DrawImage(bitmap, Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<INT>(bitmap->GetWidth()),
                       static_cast<INT>(bitmap->GetHeight()), Gdiplus::UnitPixel);
  }
  scaled.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &out);
  return out;
}

HBITMAP ScaleHBitmap(HBITMAP bitmap, int width, int height) {
  std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(bitmap));
  if (!picture) return nullptr;
  // Each 0 is filled in by itself and the proportions are not kept: 64 by 32 asked for as 32 by 0
  // gives 32 by 32.
  if (width == 0) width = static_cast<int>(picture->GetWidth());
  if (height == 0) height = static_cast<int>(picture->GetHeight());
  return ScaleBitmap(picture.get(), width, height);
}

HBITMAP LoadImageFileBitmap(const CString& path, int width, int height) {
  if (path.IsEmpty() || !PathFileExistsW(path)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(path));
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0) return nullptr;
  if (width == 0) width = static_cast<int>(picture->GetWidth());
  if (height == 0) height = static_cast<int>(picture->GetHeight());
  return ScaleBitmap(picture.get(), width, height);
}

std::string CirclePngPath(WORD radius) {
  char path[260];
  // A WORD has at most five digits, so the path always fits: radius 5 gives syspng\circle_5.png.
  snprintf(path, sizeof path, "syspng\\circle_%d.png", radius);
  return path;
}
