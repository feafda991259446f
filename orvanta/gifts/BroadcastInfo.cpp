#include "orvanta/gifts/BroadcastInfo.h"

#include <cstring>
#include <string>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/gifts/GiftMessageHandlers.h"

void BroadcastInfo::CopyName(char (&field)[33], std::string_view name) {
  // Cut on a whole CP936 character: half of one would show as garbage.
  const std::string cut = CutAnsiText(std::string(name), sizeof field - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

void BroadcastInfo::Play() {
  if (dwKind == kGift && (dwItemId == 98 || dwItemId == 117)) dwItemId = 89;
  IGiftMessageHandlers& gifts = GiftMessageHandlers();
  if (gifts.EnsureEffectPlayWnd()) gifts.AddBroadcast(*this);
}
