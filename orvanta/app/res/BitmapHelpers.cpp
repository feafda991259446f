/*
 * Finds, checks, scales and rounds head pictures, and makes image lists in the skin. A round head
 * goes from LoadRoundUserHead to LoadUserHeadBitmap, which tests the path with IsUserHeadPath,
 * then to LoadHeadBitmap for the file or the default picture, and last to CropBitmapToCircle for
 * the mask. Bitmaps returned along this path belong to the caller, and the intermediate ones are
 * deleted on the way.
 */
#include "orvanta/app/res/BitmapHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "common/SkinContext.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/res/RcDbManager.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skyloom.h"

namespace {
// The same position as ImagePack::kDelta, so a change in the order of the packs must reach both.
constexpr int kDeltaPack = 3;  // "packdelta.dll" in the start-up table
}

HBITMAP LoadHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height) {
  if (customHead) {
    if (HBITMAP own = LoadImageFileBitmap(path, width, height)) return own;
    // A custom picture that does not load always falls back to head 1, whatever number was passed.
    number = 1;
  }
  if (number < 1 || number > 68) number = 1;
  HBITMAP head = nullptr;
  // Resource ids are four apart: head 1 is 703, head 2 is 707 and head 68 is 971.
  LoadPngFormResource(ProgramPack(kDeltaPack), static_cast<WORD>(699 + 4 * number), &head);
  if (!head) return nullptr;
  BITMAP info{};
  GetObjectW(head, sizeof info, &info);
  // A zero width or height accepts the picture's own size in that direction, so 0 by 0 returns it
  // unscaled.
  if ((width == 0 || info.bmWidth == width) && (height == 0 || info.bmHeight == height)) return head;
  HBITMAP scaled = ScaleHBitmap(head, width, height);
  DeleteObject(head);
  return scaled;
}

namespace {

CString WithBackslashes(CString path) {
  path.Replace(u'/', u'\\');
  return path;
}

// The folder holding every user's "<id>/UserHeadImage/" folder on the head folder's side.
CString HeadFolderRoot(const CString& headDir) {
  CString root = WithBackslashes(headDir);
  for (int part = 0; part < 2; ++part) {
    while (!root.IsEmpty() && root[root.GetLength() - 1] == u'\\') root.Delete(root.GetLength() - 1);
    root = root.Left(root.ReverseFind(u'\\') + 1);
  }
  return root;
}

// "<digits>/UserHeadImage/<name>[/<name>...]" with no empty, "." or ".." part.
bool IsHeadFolderTail(const CString& tail) {
  std::vector<CString> parts;
  int start = 0;
  for (;;) {
    const int slash = tail.Find(u'\\', start);
    // Text after the last backslash is stored as a part too, so a path ending in a backslash
    // yields an empty last part and is refused below.
    parts.push_back(slash < 0 ? tail.Mid(start) : tail.Mid(start, slash - start));
    if (slash < 0) break;
    start = slash + 1;
  }
  if (parts.size() < 3 || parts[0].IsEmpty() || parts[1].CompareNoCase(u"UserHeadImage") != 0) return false;
  for (const WCHAR ch : parts[0].str())
    if (ch < u'0' || ch > u'9') return false;
  for (const CString& part : parts)
    if (part.IsEmpty() || part == u"." || part == u"..") return false;
  return true;
}

}  // namespace

// Compares text only and does not ask whether the file exists. Both sides get backslashes first,
// so a path written with forward slashes can match too.
bool IsUserHeadPath(const CString& path) {
  const CString wanted = WithBackslashes(path);
  const CString roots[] = {WithBackslashes(GetExeDir() + u"users\\"),
                           HeadFolderRoot(GetUserHeadDir(OwnUserId()))};
  for (const CString& root : roots) {
    if (root.IsEmpty() || wanted.GetLength() <= root.GetLength()) continue;
    // The roots end in a backslash, so a folder that merely starts with the same letters, such as
    // "users2", does not match "users\".
    if (wanted.Left(root.GetLength()).CompareNoCase(root) != 0) continue;
    if (IsHeadFolderTail(wanted.Mid(root.GetLength()))) return true;
  }
  return false;
}

HBITMAP LoadUserHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height) {
  if (customHead && !path.IsEmpty() && !IsUserHeadPath(path)) {
    WriteLog("[LoadUserHeadBitmap] 头像路径不在头像目录内，改用默认头像: %s\n", WideToAnsi(path).c_str());
    return LoadHeadBitmap(customHead, number, CString(), width, height);
  }
  return LoadHeadBitmap(customHead, number, path, width, height);
}

HBITMAP CropBitmapToCircle(Gdiplus::Bitmap* picture) {
  if (!picture) return nullptr;
  const int width = static_cast<int>(picture->GetWidth()), height = static_cast<int>(picture->GetHeight());
  // Integer halves are compared, so a 36 by 36 picture gives r = 18 and a 61 by 60 one gives 30.
  const int r = std::min(width / 2, height / 2);
  if (r != 15 && r != 18 && r != 22 && r != 25 && r != 30) return nullptr;
  HBITMAP maskBitmap = nullptr;
  CRcDbManager* store = GetRcDbManager();
  if (!store || !store->GetBitmap(&maskBitmap, 0, 0, CirclePngPath(static_cast<WORD>(r))) || !maskBitmap)
    return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> mask(CreateBitmapFromHBITMAP(maskBitmap));
  // The mask handle from the store is ours to delete once the GDI+ copy exists.
  DeleteObject(maskBitmap);
  if (!mask) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Gdiplus::Color pixel;
      if (picture->GetPixel(x, y, &pixel) != Gdiplus::Ok) pixel = Gdiplus::Color(255, 0, 0, 0);
      const int dx = x - width / 2, dy = y - height / 2;
      if (std::abs(dx) > r || std::abs(dy) > r) {
        // Pixels beyond the circle's bounding square become transparent but keep their colour.
        picture->SetPixel(x, y, Gdiplus::Color(0, pixel.GetR(), pixel.GetG(), pixel.GetB()));
        continue;
      }
      Gdiplus::Color cover;
      if (mask->GetPixel(x, y, &cover) != Gdiplus::Ok) cover = Gdiplus::Color(255, 0, 0, 0);
      // The mask's alpha replaces the pixel's own and is not multiplied with it. Where the mask is
      // fully opaque the pixel stays as it was, including any transparency it had.
      if (cover.GetA() != 255)
        picture->SetPixel(x, y, Gdiplus::Color(cover.GetA(), pixel.GetR(), pixel.GetG(), pixel.GetB()));
    }
  }
  HBITMAP out = nullptr;
  picture->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &out);
  return out;
}

CSKLObjCom* CreateSKLImageList() {
  static uint32_t counter = 1001;
  CSKLRes* skin = GetSkinContext().skin;
  if (!skin) return nullptr;
  // The number is taken after the skin check, so calls without a skin use none up, while a failed
  // creation does.
  const uint32_t number = counter++;
  CString name;
  name.Format(u"Orvanta_Define_Myself_%u", number);
  CSKLObjCom* list = skin->GetResObject(SKL_RES_IMAGELIST, name);
  if (!list) list = skin->AddResObject(SKL_RES_IMAGELIST, name);
  if (!list)
    WriteLog("[%s] fail, NewListName = Orvanta_Define_Myself_%d", "CreateSKLImageList",
             static_cast<int>(number));
  return list;
}

HBITMAP LoadRoundUserHead(BOOL customHead, int number, const CString& path, int width, int height) {
  // These are twice the radii CropBitmapToCircle accepts, in rising order so that the first match
  // is the smallest that fits. A side of 40 picks 44, and a side of 80 finds none and stays at 60.
  // A new mask size has to be added in both places.
  static constexpr int kMaskDiameters[] = {30, 36, 44, 50, 60};
  const int side = std::min(width, height);
  int size = kMaskDiameters[std::size(kMaskDiameters) - 1];
  for (const int diameter : kMaskDiameters)
    if (diameter >= side) {
      size = diameter;
      break;
    }
  HBITMAP head = LoadUserHeadBitmap(customHead, number, path, size, size);
  if (!head) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(head));
  DeleteObject(head);
  return picture ? CropBitmapToCircle(picture.get()) : nullptr;
}
