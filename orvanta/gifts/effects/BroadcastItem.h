// One queued banner: its record, the row of segments it is drawn as, and where a click on it leads.
#pragma once

#include <cstdint>
#include <vector>

#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/effects/BannerSegment.h"

struct BroadcastItem {
  enum LinkKind : uint32_t { kNoLink = 0, kChannelLink = 1, kGameLink = 5 };

  explicit BroadcastItem(const BroadcastInfo& record) : info(record) {}

  // Fills the segments (and the link) for the record's kind; false when the record is not to be
  // shown (another kind, or a horn text that does not parse).
  bool Build();

  BroadcastInfo info;
  std::vector<BannerSegment> segments;
  int32_t holdTicks = 60;
  int32_t contentWidth = 0;
  uint32_t linkKind = kNoLink;
  uint64_t linkValue = 0;

 private:
  void BuildGiftSegments();
  void BuildGuardSegments();
  void BuildBigRedPacketSegments();
  bool BuildGameLinkSegments();
  bool BuildChannelLinkSegments();
  bool BuildHornSegments(const char16_t* tagWord);

  void AddWealthBadge();
  void AddText(const CString& text, uint32_t colour);
  void AddName(const char* ansiName);
};
