/*
 * Binds one list item to one guard and puts the guard's name, round head, symbol and level on it.
 * Fill does the whole row; SetHeadImage later swaps the head alone, on the control the last Fill
 * bound. Both get the head from the shelf when there is one and cut it afresh otherwise, so the
 * logo gets a bitmap apart from the one the shelf keeps.
 */
#include "orvanta/room/lists/GuardRowObj.h"

#include <algorithm>
#include <memory>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/app/res/ImageCache.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kHeadSize = 44;
constexpr int kSymbolRow = 120, kNumberRow = 121;

// The symbol and level pictures are decoded once for the process. One that does not load leaves
// the static empty, not showing an earlier guard's.
void SetStaticPicture(CSkinObjResBaseCom* control, const std::string& path) {
  CImageCache* cache = GetImageCache();
  control->SetBackgroundBitmap(cache ? cache->GetDbBitmap(path) : nullptr);  // the control keeps a copy
}

HBITMAP ShelvedHead(CRoundHeadShelf* heads, uint32_t customHead, uint32_t defaultHead, const CString& path) {
  if (!heads) return RoundGuardHead(customHead, defaultHead, path);
  return heads->Copy(customHead, defaultHead, path,
                     [&] { return RoundGuardHead(customHead, defaultHead, path); });
}

}  // namespace

HBITMAP RoundGuardHead(uint32_t customHead, uint32_t defaultHead, const CString& path) {
  HBITMAP head = LoadUserHeadBitmap(customHead ? TRUE : FALSE, static_cast<int>(defaultHead), path, kHeadSize,
                                    kHeadSize);
  if (!head) return nullptr;
  // The loaded handle goes whether or not the conversion worked; the result is the new bitmap made
  // by the crop.
  std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(head));
  DeleteObject(head);
  return picture ? CropBitmapToCircle(picture.get()) : nullptr;
}

int GuardRowObj::SymbolFor(uint32_t guardMode, uint32_t cherishLevel) {
  if (guardMode != 0) return 0;
  if (cherishLevel >= 16) return 16;
  // Integer division finds the band: levels 4, 5 and 6 give 4, and level 15 gives 13. Fill does
  // not ask for level 0, which has no band.
  return static_cast<int>((cherishLevel - 1) / 3 * 3 + 1);
}

void GuardRowObj::Fill(CSkinObjResBaseCom* rowItem, uint32_t userId, const std::string& name,
                       uint32_t guardMode, uint32_t cherishLevel, const GuardHead* known,
                       CRoundHeadShelf* heads) {
  userid = userId;
  item = rowItem;
  // Looked up on every fill, since a list that was sorted again may pair this row with another
  // item.
  head = item->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_Head", 0);
  flag = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Flag", 0);
  flagLevel = flag ? item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_FlagLevel", 0) : nullptr;
  nickName = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0);
  if (auto* text = dynamic_cast<CSKLTextControlCom*>(nickName))
    text->SetText2(platform::AnsiToWide(name).c_str());
  auto* logo = dynamic_cast<CSKLLogoObjCom*>(head);
  // An item refilled shows what a fresh one would: an empty seat the skin's head and no symbol.
  if (userId == 0) {
    if (logo && logo->GetImageHandle()) logo->SetImageHandle(nullptr);
  } else if (logo) {
    // A guard the host has not named yet gets default head 1 with an empty path.
    logo->SetImageHandle(known ? ShelvedHead(heads, known->customHead, known->defaultHead, known->path)
                               : ShelvedHead(heads, 0, 1, CString()));
  }
  if (!flag || !flagLevel) return;
  // The item's data names the symbol and level it shows (0: none), so unchanged pictures stay.
  const bool flagged = userId != 0 && cherishLevel != 0;
  const int symbol = flagged ? SymbolFor(guardMode, cherishLevel) : 0;
  // The level picture stops at 18 while the symbol stops at 16, so level 25 in mode 0 shows symbol
  // 16 and level 18.
  const uint32_t level = flagged ? std::min<uint32_t>(cherishLevel, 18) : 0;
  // Symbol plus one sits above the low byte, the level in it: mode 0 at level 5 gives symbol 4 and
  // (5 << 8) | 5 = 1285, a paid mode at level 5 gives 261. The level fits the low byte because it
  // is capped above.
  const DWORD_PTR shown = flagged ? (static_cast<DWORD_PTR>(symbol + 1) << 8 | level) : 0;
  if (item->GetUserData() == shown) return;
  item->SetUserData(shown);
  if (flagged) {
    SetStaticPicture(flag, GetResImagePath(kSymbolRow, static_cast<uint16_t>(symbol)));
    SetStaticPicture(flagLevel, GetResImagePath(kNumberRow, static_cast<uint16_t>(level)));
  } else {
    flag->SetBackgroundBitmap(nullptr);
    flagLevel->SetBackgroundBitmap(nullptr);
  }
}

void GuardRowObj::SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path,
                               CRoundHeadShelf* heads) {
  if (auto* logo = dynamic_cast<CSKLLogoObjCom*>(head))
    logo->SetImageHandle(ShelvedHead(heads, customHead, defaultHead, path));
}
