/*
 * Loads a head picture at the size asked for, trying the user's file first and then a numbered PNG
 * resource. The bitmap returned is the caller's to delete.
 */
#include "orvanta/app/BitmapHelpers.h"

#include "orvanta/app/OrvantaApp.h"
#include "platform/gfx/gdi.h"

namespace {
constexpr int kDeltaPack = 3;  // "packdelta.dll" in the start-up table
}

HBITMAP LoadHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height) {
  if (customHead) {
    if (HBITMAP own = LoadImageFileBitmap(path, width, height)) return own;
    number = 1;
  }
  if (number < 1 || number > 68) number = 1;
  COrvantaApp* app = GetOrvantaApp();
  HBITMAP head = nullptr;
  // Ids step by four: number 1 loads 703 and number 68 loads 971.
  LoadPngFormResource(app ? app->m_hResourceDlls[kDeltaPack] : nullptr, static_cast<WORD>(699 + 4 * number), &head);
  if (!head) return nullptr;
  BITMAP info{};
  GetObjectW(head, sizeof info, &info);
  if ((width == 0 || info.bmWidth == width) && (height == 0 || info.bmHeight == height)) return head;
  HBITMAP scaled = ScaleHBitmap(head, width, height);
  DeleteObject(head);
  return scaled;
}
