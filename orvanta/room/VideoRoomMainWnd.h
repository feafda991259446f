// The live room: the one visible main window of Orvanta. It owns every panel of the room, binds them
// to its skin form, offers each skin notification to them in a fixed order, keeps its pop-ups
// placed beside itself, and runs the channel entry (server list, enter result, performer on and off
// the air). While it has its window it publishes itself to the layers below (the live room window,
// its services and message handlers) and holds the channel's routes.
#pragma once

#include <cstdint>
#include <memory>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"
#include "orvanta/app/web/HttpObserver.h"
#include "orvanta/gifts/events/ActivityTabObj.h"
#include "orvanta/gifts/events/VideoLiveSingerTaskObj.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "orvanta/room/ChannelRoutes.h"
#include "orvanta/room/chat/VideoPublicChatObj.h"
#include "orvanta/room/chat/VideoSceneMsgShowObj.h"
#include "orvanta/room/info/ChannelWaitObj.h"
#include "orvanta/room/info/MobileDownPanelObj.h"
#include "orvanta/room/info/VideoMyInfoObj.h"
#include "orvanta/room/info/VideoTopBarObj.h"
#include "orvanta/room/lists/ADShowObj.h"
#include "orvanta/room/lists/ConsumerRankObj.h"
#include "orvanta/room/lists/GameListObj.h"
#include "orvanta/room/lists/OpenGuardListObj.h"
#include "orvanta/room/model/ChannelModel.h"
#include "orvanta/room/model/ChannelModelView.h"
#include "orvanta/room/video/VideoShowObj.h"

class CGiftWindowHandlers;
class CRoomWindowHandlers;
class CRoomWindowServices;

// Posted by the stream player's thread with its exit code in wParam.
inline constexpr UINT WM_PLAYER_EXIT = WM_USER + 1;

class CVideoRoomMainWnd : public CPembaBaseWnd, public IChannelModelView {
 public:
  CVideoRoomMainWnd();
  ~CVideoRoomMainWnd() override;

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;

  // Skin notifications: 0 when a taker handled it, 1 when nobody did.
  LRESULT OnSklClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklItemActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklFreeDraw(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMouseEnter(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMouseLeave(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklRichEditNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklCheckChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklKillFocus(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlayerExit(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklSliderTrack(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMenuCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklTabChanged(WPARAM wParam, LPARAM lParam);

  void RepositionRoomPopups(UINT sizeType);

  // The channel entry.
  bool OnServerListReply(bool ok, const uint8_t* data, unsigned long size);
  void OnReturnEnter(const KChannelMsg::ReturnEnterKChannel& result);
  void OnEnterSucceeded(uint32_t performerId);
  void OnNotifyUserPerform(const KChannelMsg::NotifyUserPerformKChannel& notice);
  void OnNotifyUserUnPerform(const KChannelMsg::NotifyUserUnPerformKChannel& notice);
  void OnNotifyVideoMsgCommon(const KChannelMsg::NotifyVideoMsgCommon& notice);
  void RefreshWealthGatedPanels();

  // IChannelModelView.
  void ShowPerformerPlaceholder(uint32_t performerId) override;
  void ShowPerformerProfile(const std::string& nick, uint32_t fans, uint32_t following) override;
  void ShowOnlineCount(uint32_t total) override;
  void ShowOwnWealth(uint32_t level, uint32_t star, bool changed) override;

  CChannelModel& Model() { return m_model; }

  // Members in the order they are made.
  CSkinObjResBaseCom* m_pNewYearBorder = nullptr;
  CVideoTopBarObj m_topBar;
  CVideoShowObj m_videoShow;
  CVideoSceneMsgShowObj m_sceneMsg;
  CVideoPublicChatObj m_publicChat;
  CPresentPanelObj m_presentPanel;
  CGameListObj m_gameList;
  CMobileDownPanelObj m_mobileDown;
  CADShowObj m_adShow;
  CConsumerRankObj m_consumerRank;
  COpenGuardListObj m_guardList;
  CVideoMyInfoObj m_myInfo;
  CChannelWaitObj m_channelWait;
  CActivityTabObj m_activityTab;
  CVideoLiveSingerTaskObj m_singerTask;
  CHttpObserver m_http;

 private:
  void BindPanels();
  void Publish();
  void Withdraw();

  CChannelModel m_model;
  std::unique_ptr<CRoomWindowHandlers> m_handlers;
  std::unique_ptr<CGiftWindowHandlers> m_giftHandlers;
  std::unique_ptr<CRoomWindowServices> m_services;
  std::unique_ptr<CChannelRoutes> m_routes;
};

extern CVideoRoomMainWnd* g_pVideoRoomMainWnd;

// Creates the single room window or shows the existing one, then registers with the host. Returns 1
// when a room window exists afterwards; without one nothing is registered.
int CreateVideoRoomMainWnd();

// The room window when it exists with its window, else null.
CVideoRoomMainWnd* GetLiveRoomWindow();

// Draws the New-Year border over the video while activity switch 24 is on.
void DrawNewYearVideoBorder(HDC dc, RECT target, RECT update);

// The requests that follow an accepted enter: the visible state (not for an invisible user), then
// the gift catalogue.
void SendEnterFollowUpRequests();

// NotifyUserMountInfoK (8320): a user entering on a mount plays its entry over the room.
void OnNotifyUserMountInfo(const KChannelMsg::NotifyUserMountInfoK& notice);
// The entry record of a mount notice at server time `serverNow`; false when the notice is dropped
// (an unknown kind, or an expired mount that is not a sweetheart's).
struct MountEnterInfo;
bool MakeMountEnterInfo(const KChannelMsg::NotifyUserMountInfoK& notice, uint32_t serverNow,
                        MountEnterInfo* info);

// The text of an enter refusal, by retcode.
CString EnterRefusalText(int retcode);
