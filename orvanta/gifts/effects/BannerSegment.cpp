#include "orvanta/gifts/effects/BannerSegment.h"

#include <utility>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"

namespace {
constexpr int kSmallSceneIcon = 119;
}

BannerSegment::~BannerSegment() {
  if (picture) DeleteObject(picture);
}

BannerSegment::BannerSegment(BannerSegment&& other) noexcept {
  *this = std::move(other);
}

BannerSegment& BannerSegment::operator=(BannerSegment&& other) noexcept {
  if (this == &other) return *this;
  if (picture) DeleteObject(picture);
  type = other.type;
  colour = other.colour;
  text = std::move(other.text);
  picture = std::exchange(other.picture, nullptr);
  pictureWidth = other.pictureWidth;
  pictureHeight = other.pictureHeight;
  x = other.x;
  y = other.y;
  width = other.width;
  height = other.height;
  return *this;
}

BannerSegment BannerSegment::WealthBadge() {
  BannerSegment badge;
  badge.type = kWealthBadge;
  return badge;
}

bool BannerSegment::SetText(const CString& value, uint32_t argb) {
  if (value.IsEmpty()) return false;
  type = kText;
  colour = argb;
  text = CutAnsiText(WideToAnsi(value), kMaxTextBytes);
  return true;
}

bool BannerSegment::SetSceneIcon(uint32_t itemId) {
  if (itemId == 0) return false;
  type = kPicture;
  if (picture) DeleteObject(picture);
  picture = nullptr;
  if (CRcDbManager* store = GetRcDbManager())
    store->GetBitmap(&picture, 0, 0,
                     GetResImagePath(kSmallSceneIcon, static_cast<uint16_t>(itemId & 0xFFFF)));
  pictureWidth = pictureHeight = kIconSide;
  return true;
}
