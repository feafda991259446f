#include "orvanta/room/lists/ConsumerRankRow.h"

#include <cstdio>
#include <memory>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/app/res/ImageCache.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kHeadSize = 30;
constexpr LONG kTopNameLeft = 73, kNameLeft = 43, kRowHeight = 24;

std::u16string Decimal(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  return platform::AnsiToWide(text);
}

void SetText(CSkinObjResBaseCom* control, const std::u16string& text) {
  if (auto* c = dynamic_cast<CSKLTextControlCom*>(control)) c->SetText2(text.c_str());
}

// The rank and flag pictures are decoded once for the process.
void SetPicture(CSkinObjResBaseCom* control, const char* format, uint32_t rank) {
  char path[96];
  std::snprintf(path, sizeof path, format, rank);
  CImageCache* cache = control ? GetImageCache() : nullptr;
  if (HBITMAP bitmap = cache ? cache->GetDbBitmap(path) : nullptr)
    control->SetBackgroundBitmap(bitmap);  // the control keeps its own copy
}

// A custom picture that does not load gives the first default head.
HBITMAP RoundHead(uint32_t customHead, uint32_t number, const CString& path) {
  HBITMAP head =
      LoadRoundUserHead(customHead ? TRUE : FALSE, static_cast<int>(number), path, kHeadSize, kHeadSize);
  return head || !customHead ? head : LoadRoundUserHead(FALSE, 1, CString(), kHeadSize, kHeadSize);
}

void MoveLeft(CSkinObjResBaseCom* control, LONG left) {
  if (!control) return;
  RECT r = control->GetRect();
  const LONG width = r.right - r.left;
  r.left = left;
  r.right = left + width;
  control->SetRect(r);
}

}  // namespace

void ConsumerRankRow::Fill(CSkinObjResBaseCom* item, uint32_t id, const std::string& name, uint32_t points,
                           uint32_t rowRank, const GuardHead* known, CRoundHeadShelf* heads) {
  userId = id;
  rank = rowRank;
  head = item->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_Head", 0);
  rankStatic = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Rank", 0);
  flag = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Flag", 0);
  nickName = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0);
  point = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Point", 0);
  SetText(nickName, name.empty() ? Decimal(id) : platform::AnsiToWide(name));
  // The rank and flag pictures follow the item's place alone: an item refilled at the same rank
  // keeps them. Its data holds the rank they show (0 for an item fresh from the template).
  const bool pictured = item->GetUserData() == rank;
  if (rankStatic && !pictured) {
    if (rank >= 1 && rank <= 10)
      SetPicture(rankStatic, "comsumer_rank\\rankno_%d.png", rank);
    else
      rankStatic->SetBackgroundBitmap(nullptr);
  }
  const bool top = rank >= 1 && rank <= 3;
  const RECT itemRect = item->GetRect();
  // Shown and hidden without a paint each: the list is painted once when it is filled.
  if (head) head->SetVisible2(top ? TRUE : FALSE, FALSE, 0);
  if (top) {
    MoveLeft(nickName, itemRect.left + kTopNameLeft);
    if (known)
      SetHeadImage(known->customHead, known->defaultHead, known->path, heads);
    else
      SetHeadImage(0, 1, CString(), heads);
  } else {
    MoveLeft(nickName, itemRect.left + kNameLeft);
    RECT r = itemRect;
    r.bottom = r.top + kRowHeight;
    item->SetRect(r);
  }
  ShowPoints(points);
  if (flag) {
    if (top && !pictured) SetPicture(flag, "comsumer_rank\\rankflag_%d.png", rank);
    flag->SetVisible2(top ? TRUE : FALSE, FALSE, 0);
  }
  item->SetUserData(rank);
}

void ConsumerRankRow::ShowPoints(uint32_t points) {
  SetText(point, Decimal(points));
}

void ConsumerRankRow::SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path,
                                   CRoundHeadShelf* heads) {
  auto* logo = dynamic_cast<CSKLLogoObjCom*>(head);
  if (!logo || rank < 1 || rank > 3) return;
  const uint32_t number = defaultHead >= 1 && defaultHead <= 68 ? defaultHead : 1;
  logo->SetImageHandle(
      heads ? heads->Copy(customHead, number, path, [&] { return RoundHead(customHead, number, path); })
            : RoundHead(customHead, number, path));
}
