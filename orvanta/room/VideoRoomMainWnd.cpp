/*
 * Drives the live room from window creation to the end of the program. Creation binds the skin
 * forms to the panels, publishes the room to the lower layers and asks for the server list; the
 * reply hands the addresses to the net service, which connects. An accepted enter then hides the
 * wait overlay, starts the heartbeat and brings up video and guard list. Skin notifications arrive
 * in WindowProc and are offered to the panels in turn until one takes them. Calls that can run a
 * message loop may end the room, so the code after them looks it up again before touching members.
 */
#include "orvanta/room/VideoRoomMainWnd.h"

#include <cstdio>
#include <string>

#include "BaseMsg.pb.h"
#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"
#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"
#include "orvanta/gifts/panel/PackageUIObj.h"
#include "orvanta/gifts/panel/SceneGiftTabObj.h"
#include "orvanta/gifts/panel/SceneNormalObj.h"
#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusWnd.h"
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"
#include "orvanta/room/GiftWindowHandlers.h"
#include "orvanta/room/RoomMessageHandlers.h"
#include "orvanta/room/RoomWindowHandlers.h"
#include "orvanta/room/RoomWindowServices.h"
#include "orvanta/room/RoomSceneGiftSource.h"
#include "orvanta/room/lists/MobileDownLoadWnd.h"
#include "platform/display/key_state.h"
#include "platform/win/win32.h"

// Set before the window is created and cleared in PostNcDestroy, so non-null does not mean that a
// window exists. GetLiveRoomWindow makes that test.
CVideoRoomMainWnd* g_pVideoRoomMainWnd = nullptr;

namespace {

constexpr WCHAR kCaption[] = u"Pemba提示";
constexpr int kRoomStyle = kBaseWndClose | kBaseWndMin;
constexpr UINT kReportMenuFirst = 720, kReportMenuSecond = 722;
constexpr uint32_t kCodeOpenGuard = 16;
constexpr int kSwitchNewYearBorder = 24;
constexpr int kSwitchFansTask = 13;

// A null parent gives null, so a lookup inside a form the skin lacks fails quietly.
CSkinObjResBaseCom* FindForm(CSkinObjResBaseCom* parent, LPCWSTR caption) {
  return parent ? parent->GetObjectByCaption(SKL_TYPE_FORM, caption, 0) : nullptr;
}

// Without the switch table a switch counts as closed.
bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id) != 0;
}

// Tests the object and its handle, because a pop-up object can exist without a window.
template <class Window>
bool HasWindow(Window* window) {
  return window && window->GetSafeHwnd();
}

// jsoncpp throws on a member it cannot read as asked: types are tested first.
bool ReadServerList(const Json::Value& root, std::string* ips, std::string* ports) {
  // On a const value jsoncpp answers a missing member with a null value instead of inserting one,
  // so the type tests below also cover absence.
  const Json::Value& code = root["code"];
  if (!code.isUInt() || code.asUInt() != 0) return false;
  const Json::Value& data = root["data"];
  if (!data.isObject()) return false;
  const Json::Value& list = data["serverList"];
  if (!list.isArray()) return true;  // no list: two empty texts go on
  for (const Json::Value& server : list) {
    // One bad entry rejects the whole list, for example a port of 65536. The texts may be partly
    // filled by then, so the caller must not use them after false.
    if (!server.isObject() || !server["ip"].isString() || !server["port"].isUInt() ||
        server["port"].asUInt() > 65535) {
      WriteLog("[OnServerListReply] 服务器列表的条目不可用，不用这份列表\n");
      return false;
    }
    // Builds two parallel texts, with a separator before each entry once an address is there:
    // hosts a and b on ports 80 and 81 give "a:b" and "80:81".
    if (!ips->empty()) {
      *ips += ':';
      *ports += ':';
    }
    *ips += server["ip"].asString();
    *ports += std::to_string(server["port"].asUInt());
  }
  return true;
}

}  // namespace

CString EnterRefusalText(int retcode) {
  // Stays in place for a code without a case below, so the message has a reason in that case too.
  const char16_t* reason = u"，未知错误";
  switch (retcode) {
    case KChannelMsg::JC_LIMIT: reason = u"，人数已达上限"; break;
    case KChannelMsg::JC_NOPOWER: reason = u"，没有权限"; break;
    case KChannelMsg::JC_PASS_ERR: reason = u"，密码错误"; break;
    case KChannelMsg::JC_NOTFOUND: reason = u"，没找到频道"; break;
    case KChannelMsg::JC_ADDED: reason = u"，重复加入"; break;
    case KChannelMsg::JC_FORBIDDEN: reason = u"，禁止加入"; break;
    case KChannelMsg::JC_OTHERINCHANNEL: reason = u"，您已进入其他直播间"; break;
    default: break;
  }
  return CString(u"进频道失败") + reason;
}

// The three helpers receive the room before it has a window. They are made here but installed
// later by Publish, so the lower layers cannot reach a room that is still being built.
CVideoRoomMainWnd::CVideoRoomMainWnd()
    : CPembaBaseWnd(u"Skyloom_VideoLive", nullptr, kRoomStyle),
      m_handlers(std::make_unique<CRoomWindowHandlers>(*this)),
      m_giftHandlers(std::make_unique<CGiftWindowHandlers>(*this)),
      m_services(std::make_unique<CRoomWindowServices>(*this)) {
  m_topBar.SetModel(&m_model);
  // The download window itself is the toggle's state: while it has a window the button closes or
  // hides it, otherwise the button opens it. The lambda captures nothing and gets the room as an
  // argument.
  m_topBar.SetMobileToggle([](CWnd* room, CSkinObjResBaseCom* button) {
    if (HasWindow(g_pMobileDownLoadWnd))
      g_pMobileDownLoadWnd->CloseOrHide(true);
    else
      ShowMobileDownLoadWnd(room, button);
  });
}

CVideoRoomMainWnd::~CVideoRoomMainWnd() {
  // Covers an object that is deleted without passing through OnDestroy. After a normal end this is
  // the second run, which is harmless because the routes are already reset and the identity tests
  // no longer match.
  Withdraw();
}

int CreateVideoRoomMainWnd() {
  // There is a single room: a second call brings the existing window forward and registers with
  // the host again instead of creating another.
  if (g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->GetSafeHwnd()) {
    g_pVideoRoomMainWnd->ShowWindow(SW_SHOWNORMAL);
    g_pVideoRoomMainWnd->SetForegroundWindow();
    RegisterWithHost();
    return 1;
  }
  if (g_pVideoRoomMainWnd) {  // an object without its window
    CVideoRoomMainWnd* stale = g_pVideoRoomMainWnd;
    // Cleared before the delete, so that code running during the destructor does not find the
    // dying object through the global.
    g_pVideoRoomMainWnd = nullptr;
    delete stale;
  }
  // The room window deletes itself after its last message, and so does a creation that failed.
  g_pVideoRoomMainWnd = new CVideoRoomMainWnd;
  // After a failed Create the object may already have deleted itself, so the test goes on through
  // the global and not through a kept pointer.
  if (!g_pVideoRoomMainWnd->Create(u"Orvanta", nullptr) || !GetLiveRoomWindow()) {
    WriteLog("[CreateVideoRoomMainWnd] 房间窗口创建失败\n");
    return 0;  // no room to tell the host about
  }
  g_pVideoRoomMainWnd->ShowWindow(SW_SHOWNORMAL);
  g_pVideoRoomMainWnd->SetForegroundWindow();
  RegisterWithHost();
  return 1;
}

CVideoRoomMainWnd* GetLiveRoomWindow() {
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? g_pVideoRoomMainWnd : nullptr;
}

// ---- Life ----

int CVideoRoomMainWnd::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes the creation fail. That happens before Publish, so a failed room is not
  // announced.
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  // BindPanels uses the foreground form unchecked, hence the test. Binding comes before Publish so
  // that the lower layers meet panels that already have their controls.
  if (m_pFgForm) BindPanels();
  Publish();
  const CSetupConfig* config = GetSetupConfig();
  char url[1024];
  // A missing configuration yields an empty address instead of a null read, and snprintf cuts a
  // text longer than the buffer while keeping its terminator.
  std::snprintf(url, sizeof url, "%s%s", config ? config->BaseUrl : "", config ? config->ServerInfoUrl : "");
  // The callback captures this; the observer is a member of the room, so the registration belongs
  // to the object it calls back.
  m_http.RegGetHttpDataObserver(url, [this](bool ok, const uint8_t* data, unsigned long size) {
    return OnServerListReply(ok, data, size);
  });
  return 0;
}

// Each form is optional: if the skin lacks one, that panel stays unbound and the others are still
// bound. Nested forms are searched in their parent, so without the public chat form the game list
// is not bound either.
void CVideoRoomMainWnd::BindPanels() {
  CSkinObjResBaseCom* fg = m_pFgForm;
  if (CSkinObjResBaseCom* top = FindForm(fg, u"UIForm_Top")) m_topBar.InitUI(top, this);
  if (CSkinObjResBaseCom* video = FindForm(fg, u"UIForm_Video")) m_videoShow.InitUI(video, this);
  if (CSkinObjResBaseCom* middle = FindForm(fg, u"UIForm_Middle")) {
    if (CSkinObjResBaseCom* scene = FindForm(middle, u"UIForm_SceneMsg")) m_sceneMsg.InitUI(scene, this);
    if (CSkinObjResBaseCom* chat = FindForm(middle, u"UIForm_PublicChat")) {
      m_publicChat.InitUI(chat, this);
      if (CSkinObjResBaseCom* games = FindForm(chat, u"UIForm_GameBox")) m_gameList.InitUI(games, this);
    }
    if (CSkinObjResBaseCom* gifts = FindForm(middle, u"UIForm_ScenePersent"))
      m_presentPanel.Init(gifts, this);
  }
  if (CSkinObjResBaseCom* right = FindForm(fg, u"UIForm_Right")) {
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_MyInfo")) m_myInfo.InitUI(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_ADShow")) m_adShow.InitUI(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_Contribution")) m_consumerRank.InitUI(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_Guard")) m_guardList.InitUI(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_MobileDown")) m_mobileDown.InitUI(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_RightBottom")) m_activityTab.Init(form, this);
    if (CSkinObjResBaseCom* form = FindForm(right, u"UIForm_SingerTask")) m_singerTask.Init(form, this);
  }
  const CProgramContext* context = CProgramContext::GetInstance();
  // Without a program context the font counts as absent. Both message views get the same answer,
  // so chat and scene messages use the same setting.
  const bool yaHei = context && context->m_bHasYaHeiFont;
  m_publicChat.GetChatShow().SetFace(yaHei);
  m_sceneMsg.SetFace(yaHei);
  // May be null when the skin has no such control; DrawNewYearVideoBorder tests for that.
  m_pNewYearBorder = fg->GetObjectByCaption(SKL_TYPE_STATIC, u"VideoBorderStatic_BG_NewYear", 0);
  if (CSkinObjResBaseCom* overlay = fg->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_VideoWait", 0))
    m_channelWait.InitUI(overlay, this);
}

// With its window the room is what the layers below reach; without it nothing of it is.
void CVideoRoomMainWnd::Publish() {
  SetLiveRoomWindow(this);
  SetRoomMessageHandlers(m_handlers.get());
  SetGiftMessageHandlers(m_giftHandlers.get());
  SetRoomServices(m_services.get());
  SetSceneGiftSource(&RoomSceneGiftSource());
  m_model.SetView(this);
  // The routes come last, when the handlers, services and model view they lead to are in place.
  // Without a net service the pointer stays null, which Withdraw tolerates.
  if (CClientNetService* net = CClientNetService::GetInstance())
    m_routes = std::make_unique<CChannelRoutes>(net->GetRouter());
}

void CVideoRoomMainWnd::Withdraw() {
  // The reverse of Publish begins with the routes, so that no channel message is led to a room
  // whose view and handlers are already gone.
  m_routes.reset();
  m_model.SetView(nullptr);
  // Taken out only if it is still this room's own. Withdraw can run late, from the destructor, and
  // must not remove what another room has installed since; the handlers and the live window below
  // are tested for the same reason.
  if (&RoomServices() == m_services.get()) SetRoomServices(nullptr);
  if (GetSceneGiftSource() == &RoomSceneGiftSource()) SetSceneGiftSource(nullptr);
  if (&RoomMessageHandlers() == m_handlers.get()) SetRoomMessageHandlers(nullptr);
  if (&GiftMessageHandlers() == m_giftHandlers.get()) SetGiftMessageHandlers(nullptr);
  if (LiveRoomWindow() == this) SetLiveRoomWindow(nullptr);
}

void CVideoRoomMainWnd::OnDestroy() {
  // Before the base handles the message, so the lower layers stop finding the room while its
  // window is being torn down.
  Withdraw();
  CPembaBaseWnd::OnDestroy();
}

BOOL CVideoRoomMainWnd::DestroyWindow() {
  // Client windows, the host's common activity and the owned pop-ups are ended while the room
  // still has its handle. The last call then destroys the window, and with it this object.
  if (CPembaClientWndMgr* clients = CPembaClientWndMgr::GetInstance()) clients->CloseClientWnd(0);
  HostRecordWriter record(kHostCommonActivity);
  record.U32(0);
  SendToHost(record.data(), record.size());
  EndOwnedPopups();
  return CWnd::DestroyWindow();
}

void CVideoRoomMainWnd::PostNcDestroy() {
  // The comparison keeps the global intact if it already points to a different room.
  if (g_pVideoRoomMainWnd == this) g_pVideoRoomMainWnd = nullptr;
  // The object must therefore come from new, and whoever destroys the window must not touch a
  // member afterwards. The destructor runs Withdraw once more.
  delete this;
}

BOOL CVideoRoomMainWnd::PreTranslateMessage(MSG* msg) {
  // Enter sends the chat text if the key goes to the room window itself and the skin's own focus
  // is on the chat input. With Ctrl held, shown by the high bit of GetKeyState, the key passes on
  // as usual. TRUE means consumed, so the input does not see an Enter that has sent a line.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd &&
      !(GetKeyState(VK_CONTROL) & 0x8000) && m_pSkin) {
    CVideoChatInputObj& input = m_publicChat.GetChatInput();
    if (input.GetInput() && m_pSkin->GetFocusObject() == input.GetInput()) {
      input.SendChat();
      return TRUE;
    }
  }
  // The base's Esc and Enter rules are not the room's.
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CVideoRoomMainWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Skin messages are answered here directly; their result goes back to the sender without a pass
  // through the base class.
  switch (msg) {
    case WM_SKL_CLICK: return OnSklClick(wParam, lParam);
    case WM_SKL_BUTTONDOWN: return OnSklButtonDown(wParam, lParam);
    case WM_SKL_ITEMACTIVATE: return OnSklItemActivate(wParam, lParam);
    case WM_SKL_FREEDRAW: return OnSklFreeDraw(wParam, lParam);
    case WM_SKL_MOUSEENTER: return OnSklMouseEnter(wParam, lParam);
    case WM_SKL_MOUSELEAVE: return OnSklMouseLeave(wParam, lParam);
    // Answers "nobody handled it" without asking a panel.
    case WM_SKL_MOUSEHOVER: return 1;
    case WM_SKL_RICHEDITNOTIFY: return OnSklRichEditNotify(wParam, lParam);
    case WM_SKL_CHECKCHANGED: return OnSklCheckChanged(wParam, lParam);
    case WM_SKL_KILLFOCUS: return OnSklKillFocus(wParam, lParam);
    case WM_SKL_SETFOCUS: return OnSklSetFocus(wParam, lParam);
    case WM_PLAYER_EXIT: return OnPlayerExit(wParam, lParam);
    case WM_SKL_SLIDERTRACK: return OnSklSliderTrack(wParam, lParam);
    case WM_SKL_MENUCOMMAND: return OnSklMenuCommand(wParam, lParam);
    case WM_SKL_TABCHANGED: return OnSklTabChanged(wParam, lParam);
    default: return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
  }
}

// ---- Skin notifications ----

LRESULT CVideoRoomMainWnd::OnSklClick(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  if (control == m_pBtnClose) {
    // The question appears only while the delay window lists at least one red packet. An answer
    // other than 1 keeps the room open.
    if (HasWindow(g_pVideoBonusDelayWnd) && g_pVideoBonusDelayWnd->GetRowCount() >= 1 &&
        ShowSysMsgBox(u"退出频道并且无法获得红包", this, 2, 2, kCaption) != 1)
      return 0;
    // The box ran a modal loop: the room may have gone meanwhile.
    if (!GetLiveRoomWindow()) return 0;
    // If the hide animation starts, the window is not destroyed here: the pending action is noted
    // and the quit message posted. If animations are off or this one does not start, the code
    // below closes the room at once.
    if (GetSkinContext().hideAnimation && m_pSkin && m_pSkin->GetShowHideAnimationFlag() &&
        m_pSkin->BeginHideAnimation()) {
      m_nPendingAction = 1;
      PostQuitMessage(0);
      return 0;
    }
    // Destroying the window deletes this object through PostNcDestroy, so what follows may use
    // only free functions and constants.
    DestroyWindow();
    PostQuitMessage(0);
    return 0;
  }
  if (control == m_pBtnMin) {
    ShowWindow(SW_MINIMIZE);
    return 0;
  }
  // The chain stops at the first panel that takes the click, so its order decides which panel
  // wins.
  if (m_topBar.OnClick(control) || m_videoShow.OnClick(control) || m_sceneMsg.OnClick(control) ||
      m_publicChat.OnClick(control) || m_presentPanel.OnButtonClick(control) || m_gameList.OnClick(control))
    return 0;
  // Does not return: after the host is told, the click is still offered to the panels below. An
  // own id of 0 sends nothing.
  if (control == m_myInfo.GetHeadLogo() && OwnUserId() != 0) SendHostUserClicked(OwnUserId());
  // Closing the wait overlay ends the program, since the room cannot be used before it has been
  // entered.
  if (control == m_channelWait.m_pClose) {
    PostQuitMessage(0);
    return 0;
  }
  if (m_mobileDown.OnClick(control) || m_adShow.OnClick(control) || m_activityTab.OnButtonClick(control))
    return 0;
  if (control == m_guardList.GetOpenButton()) SendHostCode(kCodeOpenGuard, 0);
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklButtonDown(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  CVideoChatInputObj& input = m_publicChat.GetChatInput();
  // The face button is recognised by its caption and reacts to the press, not to the click. The
  // picker gets the chat input as its target.
  if (control->GetType() == SKL_TYPE_BUTTON &&
      std::u16string_view(control->GetCaption()) == u"Button_VideoFace") {
    m_publicChat.GetFaceShowWnd().CreateAndShowUI(this, input.GetInput());
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklItemActivate(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  // Each call both checks the control and sends, and the chain stops at the first success, so one
  // activation sends from at most one list.
  if (SendOneSceneForControl(m_presentPanel.GetNormalList(), control) ||
      SendOneSceneForControl(m_presentPanel.GetSpecialList(), control) ||
      SendOnePackageForControl(m_presentPanel.GetPackageList(), control))
    return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklFreeDraw(WPARAM wParam, LPARAM) {
  const auto* paint = reinterpret_cast<const SKLFreeDrawInfo*>(wParam);
  if (!paint || !paint->control) return 1;
  // The first painter that accepts the record ends the search. The wait overlay is asked first.
  if (m_channelWait.OnFreeDraw(paint) || m_myInfo.GetWealthPlayer().OnPaint(paint) ||
      m_adShow.OnFreeDraw(paint) || m_videoShow.OnFreeDraw(paint))
    return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklMouseEnter(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  if (control == m_videoShow.GetVideoCtrl()) {
    m_videoShow.SetHover(true);
    return 0;
  }
  CFuLinMenMgrObj& door = m_videoShow.GetLuckyDoor();
  // The lucky door alone decides about its bag. If it declines, the answer is 1 at once and the
  // panels below are not asked.
  if (door.GetBag() && control == door.GetBag()) return door.OnMouseEnter() ? 0 : 1;
  if (m_presentPanel.OnMouseEnter(control)) return 0;
  if (m_activityTab.GetHairyCrab().OnMouseEnter(control)) return 0;
  // This panel and the guard list are not told which control was entered, so they can also take an
  // enter that was meant for a later panel. The singer task gets only what both leave.
  if (m_consumerRank.IsBound() && m_consumerRank.OnMouseEnter()) return 0;
  // While the guard list is already hovering it is skipped, so repeated enters do not start it
  // again.
  if (!m_guardList.IsHovering() && m_guardList.OnMouseEnter()) return 0;
  if (m_singerTask.OnMouseEnter(control)) return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklMouseLeave(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  if (m_videoShow.GetLuckyDoor().OnMouseLeave(control)) return 0;
  if (m_videoShow.OnMouseLeave(control) || m_publicChat.GetSunshineCollectObj().OnMouseLeave() ||
      m_presentPanel.OnMouseLeave(control))
    return 0;
  // Leaving the icon hides its tips form. The answer is 0 even when there is no such form.
  if (control == m_singerTask.GetTaskIcon()) {
    if (CSkinObjResBaseCom* tips = m_singerTask.GetTipsForm()) tips->SetVisible2(FALSE, TRUE, 0);
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklRichEditNotify(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const SKLRichEditNotify*>(wParam);
  if (!record || !record->control) return 1;
  if (m_publicChat.OnRichEditNotify(record) || m_sceneMsg.OnRichEditNotify(record)) return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklCheckChanged(WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  // For this message lParam carries the new check state, which is handed on unchanged.
  if (control == m_topBar.m_pTopMost) {
    m_topBar.OnTopMostCheck(static_cast<int>(lParam));
    return 0;
  }
  if (control == m_videoShow.GetSpeakerCheck()) {
    m_videoShow.OnSpeakerCheck(static_cast<int>(lParam));
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklKillFocus(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  CVideoChatInputObj& input = m_publicChat.GetChatInput();
  if (control && control == input.GetInput()) {
    // The prompt returns only over an empty input; text that was typed stays uncovered.
    if (input.GetPrompt() && input.GetInput()->GetTextLength() == 0)
      input.GetPrompt()->SetVisible2(TRUE, TRUE, 0);
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklSetFocus(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  CVideoChatInputObj& input = m_publicChat.GetChatInput();
  // Has to come before the comparisons: an unbound prompt or button is null as well and would
  // match a null control.
  if (!control) return 1;
  if (control == input.GetPrompt()) {
    // The prompt lies in place of the input's text. When it gets the focus it hides itself and
    // passes the focus to the real input, which is redrawn at once.
    control->SetVisible2(FALSE, TRUE, 0);
    if (m_pSkin && input.GetInput()) {
      m_pSkin->SetFocusObject(input.GetInput());
      input.GetInput()->DirectDraw();
    }
    return 0;
  }
  if (control == input.GetSendButton()) return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklSliderTrack(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  // The null test keeps a missing control from matching a slider that is not bound.
  if (control && control == m_videoShow.GetVolumeSlider()) {
    m_videoShow.OnVolumeSlider();
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklMenuCommand(WPARAM wParam, LPARAM) {
  const UINT item = static_cast<UINT>(wParam);
  if (item == kReportMenuFirst || item == kReportMenuSecond) {
    HostRecordWriter record(kHostReport);
    // The first menu item sends 0 and the second 1, each followed by two zero fields: item 722
    // gives 1, 0, 0.
    record.U32(item == kReportMenuFirst ? 0 : 1).U32(0).U32(0);
    SendToHost(record.data(), record.size());
    return 0;
  }
  if (m_publicChat.GetChatShow().OnMenuCommand(item) || m_topBar.OnInviteMenuCommand(item)) return 0;
  return 1;
}

LRESULT CVideoRoomMainWnd::OnSklTabChanged(WPARAM wParam, LPARAM lParam) {
  // Here the control comes in lParam and the tab number in wParam, unlike in the other
  // notifications.
  auto* tab = reinterpret_cast<CSkinObjResBaseCom*>(lParam);
  if (!tab) return 1;
  if (tab == m_consumerRank.GetTabCtrl()) {
    m_consumerRank.Relayout();
    return 0;
  }
  if (tab == m_activityTab.GetTabCtrl()) {
    const HWND web = m_activityTab.GetPlacer().GetWindow();
    // The web page is a real window and not a skin control, so switching tabs does not hide it by
    // itself. It is shown on tab 2 and hidden on the others, provided the handle still names a
    // window.
    if (IsWindow(web)) ::ShowWindow(web, wParam == 2 ? SW_SHOWNORMAL : SW_HIDE);
    return 0;
  }
  if (tab == m_presentPanel.GetTabCtrl()) {
    // Opening tab 2 counts as having seen the packages, so their new mark goes away.
    if (wParam == 2)
      if (CSkinObjResBaseCom* mark = m_presentPanel.GetPackageList().GetNewMark())
        mark->SetVisible2(FALSE, TRUE, 0);
    return 0;
  }
  return 1;
}

LRESULT CVideoRoomMainWnd::OnPlayerExit(WPARAM wParam, LPARAM) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // The message is posted, so things may have changed before it arrives. Exit codes 1 to 4 restart
  // playing if no player thread exists and someone is still on the air; code 0, a running thread
  // or performer 0 leave the player alone.
  if (wParam >= 1 && wParam <= 4 && !m_videoShow.GetPlayer().GetThreadHandle() && channel &&
      channel->PerformerId() != 0)
    m_videoShow.GetPlayer().StartPlayThread();
  return 0;
}

// ---- Placement of pop-ups ----

void CVideoRoomMainWnd::OnMove(int x, int y) {
  CPembaBaseWnd::OnMove(x, y);
  // The visible effect window follows the room's upper left corner. The zero width and height
  // passed below have no effect, because the flags include the no-size bit.
  if (HasWindow(g_pEffectPlayWnd) && g_pEffectPlayWnd->IsWindowVisible()) {
    RECT room{};
    GetWindowRect(&room);
    ::SetWindowPos(g_pEffectPlayWnd->GetSafeHwnd(), nullptr, room.left, room.top, 0, 0, 0x615);
  }
  if (m_activityTab.GetPlacer().GetWindow()) m_activityTab.GetPlacer().Reposition();
  if (CPembaClientWndMgr* clients = CPembaClientWndMgr::GetInstance()) clients->OnMainWndMove();
  // A move has no size type, so a fixed value is passed for the one pop-up that takes it.
  RepositionRoomPopups(3);
}

void CVideoRoomMainWnd::OnSize(UINT type, int cx, int cy) {
  CPembaBaseWnd::OnSize(type, cx, cy);
  // Redrawn when the room is restored or maximised, but not when it is minimised.
  if (HasWindow(g_pEffectPlayWnd) && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) &&
      g_pEffectPlayWnd->m_pFgForm)
    g_pEffectPlayWnd->m_pFgForm->DirectDraw();
  RepositionRoomPopups(type);
}

void CVideoRoomMainWnd::RepositionRoomPopups(UINT sizeType) {
  // Each pop-up is tested on its own, since any of them may be missing while the others are open.
  if (HasWindow(g_pVideoBonusDelayWnd)) g_pVideoBonusDelayWnd->UpdatePosition();
  if (HasWindow(g_pVideoShowBonusWnd)) g_pVideoShowBonusWnd->UpdatePosition(static_cast<int>(sizeType));
  if (HasWindow(g_pVideoBonusWnd)) g_pVideoBonusWnd->UpdatePosition();
  if (HasWindow(g_pLuckyStarWnd)) g_pLuckyStarWnd->UpdatePosition();
}

void DrawNewYearVideoBorder(HDC dc, RECT target, RECT update) {
  CVideoRoomMainWnd* room = GetLiveRoomWindow();
  // A free function, so it looks up the room on each call and draws nothing without a room, a
  // border control or an open switch.
  if (!room || !room->m_pNewYearBorder || !SwitchOpen(kSwitchNewYearBorder)) return;
  // The control becomes visible at the first draw with the switch open; the layer is then painted
  // into the caller's device context.
  if (!room->m_pNewYearBorder->IsVisible()) room->m_pNewYearBorder->SetVisible2(TRUE, FALSE, 0);
  room->m_pNewYearBorder->DrawCurrentLayerEx(dc, &target, &update);
}

// ---- The channel entry ----

bool CVideoRoomMainWnd::OnServerListReply(bool ok, const uint8_t* data, unsigned long size) {
  // A failed request ends the program, whereas an unusable reply further down is logged and the
  // room keeps waiting.
  if (!ok) {
    WriteLog("[OnServerListReply] 服务器列表请求失败，退出\n");
    PostQuitMessage(0);
    return true;
  }
  // A null pointer or a zero size becomes an empty text, because a string must not be built from
  // null.
  Json::Value root;
  const std::string text =
      data && size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  std::string ips, ports;
  if (!ParseWebReply(text, root) || !ReadServerList(root, &ips, &ports)) {
    WriteLog("[OnServerListReply] 服务器列表不可用，继续等待\n");
    return true;
  }
  if (CClientNetService* net = CClientNetService::GetInstance()) {
    // The list has to be set before connecting, as the next server is taken from it.
    net->SetServerList(ips.c_str(), ports.c_str());
    net->ConnectNextServer();
  }
  return true;
}

void CVideoRoomMainWnd::OnReturnEnter(const KChannelMsg::ReturnEnterKChannel& result) {
  // An answer for another channel or user is logged and dropped, so it can neither open nor close
  // this room.
  if (result.channelid() != CurrentChannelId() || result.userid() != OwnUserId()) {
    WriteLog("进入频道返回消息错误，频道ID或者用ID不对\n");
    return;
  }
  switch (result.retcode()) {
    case KChannelMsg::JC_ALLOW:
      WriteLog("进入频道成功,请求频道相关信息\n");
      OnEnterSucceeded(result.performerid());
      return;
    // Neither an entry nor a refusal: the wait overlay stays and the program goes on.
    case KChannelMsg::JC_NEEDPASSWD: return;
    default:
      ShowSysMsgBox(EnterRefusalText(result.retcode()), this, 0, 4, kCaption);
      // Whatever closed the box, the program ends; nothing here touches the room after the box.
      PostQuitMessage(0);
      return;
  }
}

void CVideoRoomMainWnd::OnEnterSucceeded(uint32_t performerId) {
  // Comes first because RefreshWealthGatedPanels returns at once while the overlay is shown, and
  // the common activity is hidden only when it is gone.
  m_channelWait.Hide();
  // The heartbeat starts only after an accepted enter and ticks every 10 seconds on the
  // application's main window.
  if (CWnd* main = AfxGetMainWnd()) main->SetTimer(IDT_HEARTBEAT, 10000, nullptr);
  SendEnterFollowUpRequests();
  // 0 means nobody is on the air; the room is then entered without video or guard list.
  if (performerId != 0) {
    m_model.SetPerformer(performerId);
    // Sending to the host serves sent messages while it waits: look the room up again.
    if (GetLiveRoomWindow() != this) return;
    m_videoShow.StartVideo(static_cast<int>(performerId));
    m_guardList.RequestGuardList();
    if (!m_channelWait.IsShown()) m_activityTab.HideCommonActivity();
  }
  EnsureEffectPlayWnd();
  // Compares pointers and reads no member, so the test is valid even if this object has been
  // deleted in the meantime.
  if (GetLiveRoomWindow() != this) return;
  RefreshWealthGatedPanels();
}

void CVideoRoomMainWnd::OnNotifyUserPerform(const KChannelMsg::NotifyUserPerformKChannel& notice) {
  // A user id of 0 would mean "no performer", so it is not accepted as a start. The rest follows
  // the path of an enter with a performer already on the air.
  if (notice.channelid() != CurrentChannelId() || notice.userid() == 0) return;
  m_model.SetPerformer(notice.userid());
  if (GetLiveRoomWindow() != this) return;
  m_videoShow.StartVideo(static_cast<int>(notice.userid()));
  m_guardList.RequestGuardList();
  if (!m_channelWait.IsShown()) m_activityTab.HideCommonActivity();
}

void CVideoRoomMainWnd::OnNotifyUserUnPerform(const KChannelMsg::NotifyUserUnPerformKChannel& notice) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // Only the current performer can go off the air: with 600 in the channel info, a late notice for
  // 500 is dropped and the video goes on.
  if (!channel || notice.channelid() != channel->m_nChannelId || notice.userid() != channel->PerformerId())
    return;
  m_model.SetPerformer(0);
  if (GetLiveRoomWindow() != this) return;
  m_videoShow.StopVideo();
  m_activityTab.HideCommonActivity();
  // The entries are cleared first, so the rebuild leaves an empty list on screen.
  m_guardList.ClearEntries();
  m_guardList.RebuildRows();
  if (CSkinObjResBaseCom* open = m_guardList.GetOpenButton()) open->SetVisible2(FALSE, TRUE, 0);
  m_consumerRank.ClearLists();
  m_singerTask.Hide();
}

void CVideoRoomMainWnd::OnNotifyVideoMsgCommon(const KChannelMsg::NotifyVideoMsgCommon& notice) {
  // Other show types are ignored here.
  if (notice.dwshowtype() == 0) m_publicChat.GetChatShow().AppendVideoMsgCommon(notice.msgjson());
}

void CVideoRoomMainWnd::RefreshWealthGatedPanels() {
  // Nothing is revealed behind the wait overlay; OnEnterSucceeded calls this again once the
  // overlay is hidden.
  if (m_channelWait.IsShown()) return;
  if (CSkinObjResBaseCom* ranks = m_consumerRank.GetRoot()) {
    const CMainCharacter* me = CMainCharacter::GetInstance();
    const CActivitySwitch* switches = CActivitySwitch::GetInstance();
    const uint32_t level = switches ? switches->m_dwWealthLevelThreshold : 0;
    const uint32_t star = switches ? switches->m_dwWealthStarThreshold : 0;
    // Level and star are compared separately and both must reach their threshold: with thresholds
    // 3 and 2, a wealth of 4 and 1 keeps the ranks hidden. A guest does not see them even when
    // both thresholds are 0, as they are without the switch table.
    const bool rich = me && me->m_dwWealthLevel >= level && me->m_dwWealthStar >= star && !me->m_bGuest;
    ranks->SetVisible2(rich ? TRUE : FALSE, TRUE, 0);
  }
  m_guardList.Relayout();
  m_singerTask.UpdateLuckyStar();
}

void SendEnterFollowUpRequests() {
  CClientNetService* net = CClientNetService::GetInstance();
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // Without the net service or the channel info nothing is sent, not even the catalogue request.
  if (!net || !channel) return;
  if (channel->m_bInVisible == 0) {
    KChannelMsg::RequestChangeHiddenStateKChannel visible;
    visible.set_msg(eRequestChangeHiddenStateKChannel);
    visible.set_userid(OwnUserId());
    visible.set_channelid(channel->m_nChannelId);
    visible.set_idx(0);
    visible.set_ishidden(static_cast<uint32_t>(channel->m_bInVisible));
    net->SendProtoMessage(visible);
    WriteLog("The current user visible entered the room\n");
  }
  KChannelMsg::RequestPresentItemInfoListKChannel catalogue;
  catalogue.set_msg(eRequestPresentItemInfoListKChannel);
  catalogue.set_userid(OwnUserId());
  catalogue.set_version(0);
  net->SendProtoMessage(catalogue);
}

bool MakeMountEnterInfo(const KChannelMsg::NotifyUserMountInfoK& notice, uint32_t serverNow,
                        MountEnterInfo* info) {
  const uint32_t kind = notice.sweetheartornormal();
  // Kind 0 needs an expiry later than now, kind 1 passes regardless: at time 1000 with expiry
  // 1000, kind 0 is dropped and kind 1 kept. On false the caller's record is left untouched.
  if (kind > 1 || !(serverNow < notice.expiretime() || kind == 1)) return false;
  *info = MountEnterInfo{};
  info->cherishid = notice.cherishid();
  info->useroutterid = notice.useroutterid();
  info->SetChannelNickName(notice.channelnickname());
  info->wealthlevel = notice.wealthlevel();
  info->wealthstar = notice.wealthstar();
  info->guardprivilegeflag = notice.guardprivilegeflag();
  // The offset separates the two kinds in one number range: type 5 gives mount 5 for kind 0 and
  // 10005 for kind 1.
  info->mountid = kind == 0 ? notice.type() : notice.type() + 10000;
  info->isplaymusic = notice.isplaymusic();
  return true;
}

void OnNotifyUserMountInfo(const KChannelMsg::NotifyUserMountInfoK& notice) {
  MountEnterInfo info;
  // Tested before the effect window is ensured, so a dropped notice does not create one.
  if (!MakeMountEnterInfo(notice, GetServerTime(), &info)) return;
  EnsureEffectPlayWnd();
  // Ensuring the window can fail, so it is tested again before the entry is queued.
  if (HasWindow(g_pEffectPlayWnd)) g_pEffectPlayWnd->GetMountPlayer().AddEntry(info);
}

// ---- What the channel model shows ----

void CVideoRoomMainWnd::ShowPerformerPlaceholder(uint32_t performerId) {
  CVideoSingerInfoObj& singer = m_videoShow.GetSingerInfo();
  // Until the profile arrives the performer's id stands in for the name: 500 shows as "500", and 0
  // shows the room's own caption.
  singer.SetSingerName(performerId != 0 ? std::to_string(performerId) : std::string("My-PembaOrvanta间"));
  singer.SetFansNumber(0);
  singer.SetFollowState(0);
  m_publicChat.ShowFansTaskButton(SwitchOpen(kSwitchFansTask));
}

void CVideoRoomMainWnd::ShowPerformerProfile(const std::string& nick, uint32_t fans, uint32_t following) {
  CVideoSingerInfoObj& singer = m_videoShow.GetSingerInfo();
  singer.SetSingerName(nick);
  singer.SetFansNumber(static_cast<int>(fans));
  singer.SetFollowState(following);
  singer.SetHeadImage(0, 1, std::string());
}

void CVideoRoomMainWnd::ShowOnlineCount(uint32_t total) {
  m_topBar.SetOnlineCount(total);
}

void CVideoRoomMainWnd::ShowOwnWealth(uint32_t level, uint32_t star, bool changed) {
  // The panels depend on wealth and are refreshed only when it has changed, while the badge is set
  // and played on each call.
  if (changed) RefreshWealthGatedPanels();
  CWealthPlayerObj& badge = m_myInfo.GetWealthPlayer();
  badge.SetWealth(static_cast<int>(level), static_cast<int>(star));
  badge.Play();
}
