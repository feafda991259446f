/*
 * Carries performer, member and wealth data from web replies and channel notices into the shared
 * CVideoChannelInfo and CMainCharacter objects, then tells the view if one is set. SetPerformer
 * stores the new id and starts the profile request; OnPerformerInfoReply later completes the
 * record, but only while that same id is still current. The two notice handlers update the member
 * map and the user's own wealth. Either shared object can be absent, so the pointers are tested
 * before use.
 */
#include "orvanta/room/model/ChannelModel.h"

#include <json/json.h>

#include <cstdio>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/room/model/ChannelModelView.h"

namespace {

// jsoncpp throws where a member cannot be read as asked: the type is tested first, and a member that
// cannot be read makes the reply unusable.
bool ReadUInt(const Json::Value& object, const char* name, uint32_t* out) {
  // A missing member reads as the null value, so it fails the type test just like a mistyped one,
  // and *out is left as it was. Numbers outside 32 unsigned bits, such as -1, fail too.
  const Json::Value& value = object[name];
  if (!value.isUInt()) return false;
  *out = value.asUInt();
  return true;
}

bool ReadText(const Json::Value& object, const char* name, std::string* out) {
  const Json::Value& value = object[name];
  if (!value.isString()) return false;
  *out = Utf8ToAnsi(value.asString());
  return true;
}

}  // namespace

// The id is stored before the request goes out because the reply is matched against it: after a
// change from 5 to 8, a late profile for 5 is dropped. Id 0 sends no request, but the view and the
// host are still told.
void CChannelModel::SetPerformer(uint32_t performerId) {
  CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel) return;
  channel->m_performer.Reset();
  channel->m_performer.id = performerId;
  if (performerId != 0) {
    const CSetupConfig* config = GetSetupConfig();
    const CMainCharacter* me = CMainCharacter::GetInstance();
    char url[1024];
    // snprintf cuts and terminates at the buffer's size. Without config or character the gaps
    // become empty text and zeros, so performer 77 gives ?uid=0&token=0&otherId=77.
    std::snprintf(url, sizeof url, "%s%s?uid=%u&token=%u&otherId=%u", config ? config->BaseUrl : "",
                  config ? config->GetUserInfoUrl : "", me ? me->m_dwUserId : 0u, me ? me->m_dwToken : 0u,
                  performerId);
    m_http.RegGetHttpDataObserver(url, [this](bool ok, const uint8_t* data, unsigned long size) {
      return OnPerformerInfoReply(ok, data, size);
    });
  }
  if (m_pView) m_pView->ShowPerformerPlaceholder(performerId);
  SendHostCode(kCodePerformer, performerId);
}

bool CChannelModel::OnPerformerInfoReply(bool ok, const uint8_t* data, unsigned long size) {
  const std::string text = data && size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  WriteLog("请求主播信息返回result(%d)、data（%s）\n", ok ? 1 : 0, Utf8ToAnsi(text).c_str());  // the log is 8-bit
  CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  Json::Value root;
  uint32_t code = 1;
  // The tests run left to right: root is read only after it parsed, and code is compared only
  // after it was read as a number.
  if (!ok || !channel || !ParseWebReply(text, root) || !ReadUInt(root, "code", &code) || code != 0) return true;
  const Json::Value& profile = root["data"];
  uint32_t userId = 0;
  if (!profile.isObject() || !ReadUInt(profile, "userId", &userId)) {
    WriteLog("[CChannelModel::OnPerformerInfoReply] 主播信息不可用\n");
    return true;
  }
  if (userId != channel->PerformerId()) return true;  // the performer changed meanwhile
  // The profile is gathered in a local record and copied over in one step, so a mistyped field
  // halfway through leaves the channel's record as it was.
  PerformerInfo read;
  read.id = userId;
  uint32_t fans = 0, following = 0;
  if (!ReadText(profile, "nick", &read.nick) || !ReadText(profile, "sign", &read.sign) ||
      !ReadUInt(profile, "followNum", &read.followNum) || !ReadText(profile, "faceUrl", &read.faceUrl) ||
      !ReadUInt(profile, "sex", &read.sex) || !ReadUInt(profile, "myFansNum", &fans) ||
      !ReadUInt(profile, "isFollow", &following)) {
    WriteLog("[CChannelModel::OnPerformerInfoReply] 主播信息字段类型不对，不用\n");
    return true;
  }
  channel->m_performer = read;
  if (userId != 0) {
    HostRecordWriter record(kHostAskHeadImage);
    record.U32(userId);
    SendToHost(record.data(), record.size());
  }
  // The send serves sent messages while it waits; the room may have gone meanwhile.
  if (m_pView && CVideoChannelInfo::GetInstance()) m_pView->ShowPerformerProfile(read.nick, fans, following);
  return true;
}

bool CChannelModel::OnNotifyMemberInfo(const KChannelMsg::NotifyMemberInfoKChannel& notice) {
  CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel || notice.channelid() != channel->m_nChannelId) return false;
  for (const auto& item : notice.arrymembers()) {
    // Members are merged: a known id is overwritten, a new one is added, and those the notice does
    // not name stay.
    MemberInfo& member = channel->m_mapMembers[item.userid()];
    member.dwUserId = item.userid();
    member.strName = AnsiToWide(item.name()).str();
    member.dwWealthLevel = item.wealthlevel();
    member.dwWealthStar = item.wealthstar();
    member.dwSuper = static_cast<uint32_t>(item.superflag());
    member.dwPower = static_cast<uint32_t>(item.powerflag());
    member.dwForbidText = item.isforbidtext();
    member.dwSex = item.sex();
  }
  if (!m_pView) return true;
  m_pView->ShowOnlineCount(notice.totalmembers());
  channel->m_dwTotalMembers = notice.totalmembers();
  CMainCharacter* me = CMainCharacter::GetInstance();
  if (!me) return true;
  // The entry may stem from an earlier notice, since the map is kept from one notice to the next.
  auto own = channel->m_mapMembers.find(me->m_dwUserId);
  if (own == channel->m_mapMembers.end()) return true;
  const bool changed =
      own->second.dwWealthLevel != me->m_dwWealthLevel || own->second.dwWealthStar != me->m_dwWealthStar;
  if (changed) {
    me->m_dwWealthLevel = own->second.dwWealthLevel;
    me->m_dwWealthStar = own->second.dwWealthStar;
  }
  m_pView->ShowOwnWealth(me->m_dwWealthLevel, me->m_dwWealthStar, changed);
  return true;
}

bool CChannelModel::OnNotifyUpdateWealthInfo(const KChannelMsg::NotifyUpdateWealthInfoKChannel& notice) {
  CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel) return true;
  // A user not in the map is not added here; OnNotifyMemberInfo does that.
  auto known = channel->m_mapMembers.find(notice.userid());
  if (known != channel->m_mapMembers.end()) {
    known->second.dwWealthLevel = notice.newwealthlevel();
    known->second.dwWealthStar = notice.newwealthstar();
    known->second.strName = AnsiToWide(notice.usernickname()).str();
  }
  CMainCharacter* me = CMainCharacter::GetInstance();
  if (!me || notice.userid() != me->m_dwUserId) return true;
  // Compared with the user's own record, not the map, so the own wealth is updated even when the
  // map lacks the user. Level 3 star 2 against a held level 3 star 1 counts as changed.
  const bool changed = notice.newwealthlevel() != me->m_dwWealthLevel || notice.newwealthstar() != me->m_dwWealthStar;
  if (changed) {
    me->m_dwWealthLevel = notice.newwealthlevel();
    me->m_dwWealthStar = notice.newwealthstar();
  }
  if (m_pView) m_pView->ShowOwnWealth(me->m_dwWealthLevel, me->m_dwWealthStar, changed);
  return true;
}

std::string CChannelModel::GetPerformerNick() const {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel ? channel->m_performer.nick : std::string();
}
