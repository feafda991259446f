/*
 * Fills single banner pieces; a wealth badge carries only its type, because its images are looked
 * up from the banner's record at layout and again at painting.
 */
#include "orvanta/gifts/effects/BannerSegment.h"

#include <utility>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"

BannerSegment BannerSegment::WealthBadge() {
  BannerSegment badge;
  badge.type = kWealthBadge;
  return badge;
}

bool BannerSegment::SetText(const CString& value, uint32_t argb) {
  if (value.IsEmpty()) return false;
  type = kText;
  colour = argb;
  // Kept as ANSI bytes, so layout and painting each widen the text again.
  text = CutAnsiText(WideToAnsi(value), kMaxTextBytes);
  return true;
}

bool BannerSegment::SetSceneIcon(uint32_t itemId) {
  if (itemId == 0) return false;
  type = kPicture;
  picture = SceneIconShelf::Instance().Get(itemId);
  pictureWidth = pictureHeight = kIconSide;
  return true;
}
