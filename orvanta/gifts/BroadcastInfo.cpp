#include "orvanta/gifts/BroadcastInfo.h"

#include <algorithm>
#include <cstring>

#include "orvanta/gifts/GiftMessageHandlers.h"

void BroadcastInfo::CopyName(char (&field)[33], std::string_view name) {
  const size_t n = std::min(name.size(), sizeof field - 1);
  std::memcpy(field, name.data(), n);
  field[n] = '\0';
}

void BroadcastInfo::Play() {
  if (dwKind == kGift && (dwItemId == 98 || dwItemId == 117)) dwItemId = 89;
  IGiftMessageHandlers& gifts = GiftMessageHandlers();
  if (gifts.EnsureEffectPlayWnd()) gifts.AddBroadcast(*this);
}
