/*
 * Fills the performer's panel and carries out follow and unfollow. ToggleFollow sends a web
 * request and disables the fans button; OnFollowReply applies the result through SetFollowState
 * and enables the button again. The follow state lives in the button's user data, while the state
 * before the request waits in m_pendingPrevious. The fans count arrives separately, through
 * SetFansNumber or a channel message. The setters skip a control that is missing, so the panel
 * also works with an incomplete skin form.
 */
#include "orvanta/room/info/VideoSingerInfoObj.h"

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/room/video/VideoShowObj.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_res.h"

namespace {

constexpr uint32_t kFollowLimitCode = 100;
// The client window that SetFollowState closes when the user no longer follows.
constexpr int kFansTaskWindow = 5;

CString Decimal(long long n) {
  char text[32];
  snprintf(text, sizeof text, "%lld", n);
  return AnsiToWide(text);
}

}  // namespace

bool CVideoSingerInfoObj::InitUI(CSkinObjResBaseCom* form, CWnd* /*unused*/) {
  // The video view's room has to be set before this call, since it becomes the parent of the
  // message boxes shown here.
  if (!form || !g_pVideoShowOwnerWnd) return false;
  m_pForm = form;
  m_pOwner = g_pVideoShowOwnerWnd;
  m_pHead = form->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_SingerHead", 0);
  m_pName = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_SingerName", 0);
  m_pFans = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_FansNumber", 0);
  Reset();
  return true;
}

// Puts placeholders in the texts: the user's own id as the name and 0 as the fans count. The head
// picture and the follow state are left as they are.
void CVideoSingerInfoObj::Reset() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // A dynamic_cast of null gives null, so this one test covers both a missing control and one of
  // another type.
  if (auto* name = dynamic_cast<CSKLTextControlCom*>(m_pName))
    name->SetText2(Decimal(me ? me->m_dwUserId : 0));
  if (auto* fans = dynamic_cast<CSKLTextControlCom*>(m_pFans)) fans->SetText2(u"0");
}

void CVideoSingerInfoObj::SetSingerName(const std::string& nick) {
  if (auto* name = dynamic_cast<CSKLTextControlCom*>(m_pName)) name->SetText2(AnsiToWide(nick));
}

void CVideoSingerInfoObj::SetFansNumber(int count) {
  if (auto* fans = dynamic_cast<CSKLTextControlCom*>(m_pFans)) fans->SetText2(Decimal(count));
}

void CVideoSingerInfoObj::SetHeadImage(uint32_t customHead, uint32_t defaultHead, const std::string& path) {
  auto* logo = dynamic_cast<CSKLLogoObjCom*>(m_pHead);
  if (!logo) return;
  const RECT rc = logo->GetRect();
  // The previous picture stays when none loads.
  if (HBITMAP round = LoadRoundUserHead(customHead ? TRUE : FALSE, static_cast<int>(defaultHead),
                                        AnsiToWide(path), rc.right - rc.left, rc.bottom - rc.top))
    logo->SetImageHandle(round);
}

void CVideoSingerInfoObj::SetFollowState(uint32_t state) {
  if (!m_pFans) return;
  // Stored before the images are looked up, so GetFollowState is right even when the skin lacks
  // them.
  m_pFans->SetUserData(state);
  if (auto* button = dynamic_cast<CSKLButtonCom*>(m_pFans); button && GetSkinContext().skin) {
    CSKLRes* skin = GetSkinContext().skin;
    auto image = [&](const char16_t* name) {
      return static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name));
    };
    CSKLImageCom* normal = image(state == 0 ? u"Btn_VideoAttention.Normal" : u"Btn_VideoNoAttention_Normal");
    CSKLImageCom* hot = image(state == 0 ? u"Btn_VideoAttention_Hot" : u"Btn_VideoNoAttention_Hot");
    CSKLImageCom* pressed = image(state == 0 ? u"Btn_VideoAttention.Press" : u"Btn_VideoNoAttention_Press");
    // Without both the normal and the hot image the button keeps its present look, though the new
    // state still counts.
    if (normal && hot) {
      button->SetGraphicsImage(0, normal);
      button->SetGraphicsImage(3, hot);
      button->SetGraphicsImage(1, pressed);
      button->SetGraphicsImage(4, normal);
      button->SetGraphicsImage(2, normal);
    }
  }
  // The host is told on each call, also when the state is the same as before.
  SendHostCode(2, state);
  if (state == 0) {
    if (CPembaClientWndMgr* windows = CPembaClientWndMgr::GetInstance())
      windows->CloseClientWnd(kFansTaskWindow);
    // The fans tasks are gone with the follow, so is their sparkle in the chat.
    RoomServices().ShowFansTaskAnimation(false);
  }
}

// Checks run from cheapest to most intrusive: guests get a tip, a disabled button means a request
// is under way, and only an unfollow asks for confirmation. Each refusal returns before anything
// is sent or stored.
int CVideoSingerInfoObj::ToggleFollow(bool fromFansTask) {
  if (!m_pFans) return 1;
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (me && me->m_bGuest) {
    ShowGuestAccountTips(m_pOwner, m_pFans);
    return 1;
  }
  if (!m_pFans->IsEnabled()) return 1;  // a request is still pending
  const uint32_t previous = GetFollowState();
  // Any answer other than 1 keeps the follow.
  if (previous != 0 &&
      ShowSysMsgBox(u"取消关注后，将无法收到主播的直播邀请，且粉丝任务信息将清空，确定要取消吗？", m_pOwner,
                    1, 2, u"Pemba提示") != 1)
    return 1;
  const CSetupConfig* config = GetSetupConfig();
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!config) return 1;
  char url[1024];
  // The follow field carries the wanted state, not the present one: previous 0 sends 1, any other
  // value sends 0.
  snprintf(url, sizeof url, "%s%s?uid=%d&token=%u&otherId=%d&follow=%d", config->BaseUrl,
           config->FollowSingerUrl, me ? static_cast<int>(me->m_dwUserId) : 0, me ? me->m_dwToken : 0U,
           channel ? static_cast<int>(channel->PerformerId()) : 0, previous == 0 ? 1 : 0);
  // Kept for OnFollowReply, which has no other record of what was asked. Disabling the button
  // keeps a second click from overwriting these two values before the reply arrives.
  m_pendingPrevious = previous;
  m_pendingFromTask = fromFansTask;
  m_pFans->EnableObject(FALSE, TRUE);
  m_http.RegGetHttpDataObserver(url, [this](bool ok, const uint8_t* data, unsigned long size) {
    return OnFollowReply(ok, data, size);
  });
  return 1;
}

bool CVideoSingerInfoObj::OnFollowReply(bool ok, const unsigned char* data, unsigned long size) {
  Json::Value root;
  const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  // ParseWebReply checks every field's type; a reply it refuses changes nothing.
  if (ok && ParseWebReply(text, root)) {
    const Json::Value& value = root["code"];
    // A missing or non-integer code becomes 4294967295, and so does -1; that matches neither
    // success nor the limit, so the follow state stays unchanged.
    const uint32_t code = value.isUInt()  ? value.asUInt()
                          : value.isInt() ? static_cast<uint32_t>(value.asInt())
                                          : 0xFFFFFFFFu;  // read as unsigned, like the server writes it
    if (code == 0) {
      WriteLog("关注、取消关注操作成功\n");
      // Flips the state saved at the time of the request; the reply itself does not carry the new
      // one.
      SetFollowState(m_pendingPrevious == 0 ? 1 : 0);
      // Only a new follow that began in the fans task is reported this way; an unfollow is not.
      if (m_pendingPrevious == 0 && m_pendingFromTask) {
        Json::Value singer(Json::objectValue);
        singer["bSinger"] = false;
        const std::string json = singer.toStyledString();
        SendHostText(5, json.c_str(), static_cast<int>(json.size()));
      }
    } else if (code == kFollowLimitCode) {
      ShowSysMsgBox(u"对不起，您的关注数量已达到上限!", m_pOwner, 0, 4, u"Pemba提示");
    }
  }
  // Runs on failure too, because ToggleFollow would otherwise turn away every later click as still
  // pending.
  if (m_pFans) m_pFans->EnableObject(TRUE, TRUE);
  return true;
}

bool CVideoSingerInfoObj::OnNotifySingerFollowChange(
    const KChannelMsg::NotifySingerFollowChangeKChannel& message) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // A message about another performer is left unhandled, so its count cannot replace the one on
  // show.
  if (!channel || message.performerid() != channel->PerformerId()) return false;
  if (auto* fans = dynamic_cast<CSKLTextControlCom*>(m_pFans))
    fans->SetText2(Decimal(message.follownumber()));
  return true;
}

int CVideoSingerInfoObj::Draw(HDC hdc, const RECT* target, const RECT* update) {
  // Without an update rectangle the whole target is drawn.
  if (m_pForm && m_pForm->IsVisible() && hdc && target)
    m_pForm->DrawCurrentLayerEx(hdc, target, update ? update : target);
  return 1;
}
