/*
 * Turns a broadcast record into the row of segments shown for it and the link a click follows.
 * Build picks the recipe by kind: gifts, guards and red packets are put together from fixed
 * phrases and record fields, while the two horn kinds take their runs and link id from the parsed
 * text. Segments are appended in reading order, which layout later keeps from left to right. Build
 * only appends, so it is meant to run once per item.
 */
#include "orvanta/gifts/effects/BroadcastItem.h"

#include <cstring>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/gifts/effects/HornTextParser.h"

bool BroadcastItem::Build() {
  switch (info.dwKind) {
    case BroadcastInfo::kGift:
      BuildGiftSegments();
      linkKind = kChannelLink;
      linkValue = info.nChannelId;
      return true;
    case BroadcastInfo::kGuardOpening:
      BuildGuardSegments();
      linkKind = kChannelLink;
      linkValue = info.nChannelId;
      return true;
    case BroadcastInfo::kBigRedPacket: BuildBigRedPacketSegments(); return true;
    case BroadcastInfo::kGameText: return BuildGameLinkSegments();
    case BroadcastInfo::kChannelText: return BuildChannelLinkSegments();
    default: return false;
  }
}

void BroadcastItem::AddWealthBadge() {
  // Both values must be nonzero; a level without a star gets no badge.
  if (info.dwWealthLevel != 0 && info.dwWealthStar != 0) segments.push_back(BannerSegment::WealthBadge());
}

void BroadcastItem::AddText(const CString& text, uint32_t colour) {
  BannerSegment segment;
  // An empty text adds no segment, so a missing name simply closes the gap between its neighbours.
  if (segment.SetText(text, colour)) segments.push_back(std::move(segment));
}

void BroadcastItem::AddName(const char* ansiName) {
  // The length is bounded by the field's size, so a sender's name that fills szName needs no
  // terminating zero.
  const std::string name(ansiName, strnlen(ansiName, sizeof info.szName));
  AddText(TruncateNickName(AnsiToWide(name)), BannerSegment::kYellow);
}

void BroadcastItem::BuildGiftSegments() {
  AddWealthBadge();
  AddName(info.szName);
  AddText(u"送给了", BannerSegment::kLilac);
  AddName(info.szPerformerName);
  CString count;
  count.Format(u"%u个", info.dwItemCount);
  AddText(count, BannerSegment::kLilac);
  BannerSegment icon;
  if (icon.SetSceneIcon(info.dwItemId)) segments.push_back(std::move(icon));
  AddText(u"－－频道ID: ", BannerSegment::kLilac);
  CString channel;
  channel.Format(u"(%llu)", static_cast<unsigned long long>(info.nChannelId));
  AddText(channel, BannerSegment::kYellow);
}

void BroadcastItem::BuildGuardSegments() {
  AddWealthBadge();
  AddName(info.szName);
  AddText(u"守护了主播 ", BannerSegment::kLilac);
  AddName(info.szPerformerName);
  AddText(u" 因爱之名，我将永远守护你，支持你！", BannerSegment::kPink);
}

void BroadcastItem::BuildBigRedPacketSegments() {
  linkKind = kChannelLink;
  linkValue = info.nChannelId;
  AddName(info.szName);
  AddText(u"在 ", BannerSegment::kLilac);
  CString channel;
  channel.Format(u"(%llu频道)", static_cast<unsigned long long>(info.nChannelId));
  AddText(channel, BannerSegment::kMagenta);
  AddText(u"送出 ", BannerSegment::kLilac);
  AddText(u" 巨额红包，大家快去抢啊~！", BannerSegment::kLilac);
}

bool BroadcastItem::BuildGameLinkSegments() {
  // The link kind is set only after the text has parsed, so a rejected record keeps kNoLink.
  if (!BuildHornSegments(u"gameid")) return false;
  linkKind = kGameLink;
  return true;
}

bool BroadcastItem::BuildChannelLinkSegments() {
  if (!BuildHornSegments(u"channelid")) return false;
  linkKind = kChannelLink;
  return true;
}

bool BroadcastItem::BuildHornSegments(const char16_t* tagWord) {
  // The tag word tells the parser which link id to look for; without a result no segment is added
  // and the record is dropped.
  const std::optional<HornText> horn = CHornTextParser::Parse(info.szText, sizeof info.szText, tagWord);
  if (!horn) return false;
  linkValue = static_cast<uint64_t>(horn->linkId);
  for (const HornRun& run : horn->runs) AddText(run.text, run.colour);
  return true;
}
