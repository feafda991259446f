// The public chat display: chat lines, notices and the user menu of a clicked name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "KChannelMsg.pb.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CVideoPublicChatShowObj {
 public:
  CVideoPublicChatShowObj() = default;
  CVideoPublicChatShowObj(const CVideoPublicChatShowObj&) = delete;
  CVideoPublicChatShowObj& operator=(const CVideoPublicChatShowObj&) = delete;

  // The chat's "PublicChat" form and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // False unless the record is the display's and was handled.
  bool OnRichEditNotify(const SKLRichEditNotify* record);
  void ShowUserMenu(uint32_t userId);
  void UpdateUserMenu(uint32_t userId, bool flag);
  // True for the user menu's items 801, 802 and 803.
  bool OnMenuCommand(UINT itemId);
  void AppendGuestLoginTip(const CString& lead);
  // True when a line was written.
  bool OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& message);

  // Notice lines.
  void AppendRedPacketNotice(const CString& name, uint64_t channelId, uint32_t amount, uint32_t userId);
  void AppendRedPacketResultNotice(const CString& name, uint32_t total, uint32_t grabbers, uint32_t amount,
                                   uint32_t packageId, uint32_t packageCount, uint32_t package2Id,
                                   uint32_t package2Count);
  void AppendHairyCrabCouponNotice(const CString& name, const CString& discount);
  void OnNotifySingerWinsActivity(const KChannelMsg::NotifySingerWinsActivity& message);
  void OnNotifySingerAccomplish(const KChannelMsg::NotifySingerAccomplish& message);
  void OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& message);
  // The own user kicked out: the room hides, a box tells it and the program ends.
  void OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& message);
  // The server's common video notice (show type 0): its JSON text, 8-bit.
  void AppendVideoMsgCommon(const std::string& json);

  // "微软雅黑" when the start-up font probe found it, else "宋体".
  void SetFace(bool yaHei);

  CSKLShowRichEditCom* GetDisplay() const { return m_pDisplay; }  // "SKLShowRichEdit_PublicChat"
  CSKLPopupMenuCom* GetUserMenu() const { return m_pMenu; }       // "PopupMenu_VideoLiveUser_Rclick"
  CSkinObjResBaseCom* GetEndButton() const { return m_pEnd; }     // "Button_End"
  uint32_t GetMenuUser() const { return m_nMenuUser; }

 private:
  // One line of runs: begun when made, ended and scrolled by End.
  class Line {
   public:
    explicit Line(CVideoPublicChatShowObj& show);
    // A notice run: no link, "宋体" raised 20 unless told otherwise.
    void Run(const std::u16string& text, COLORREF color, int rise = 20, const WCHAR* face = u"宋体");
    // A link in the display's face settings.
    void Link(const std::u16string& text, COLORREF color, DWORD value, std::function<void(DWORD)> callback);
    void End(int scrollMode);

   private:
    CVideoPublicChatShowObj& m_show;
  };

  void ConfigureDisplay();
  void AppendWelcomeLine();

  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLPopupMenuCom* m_pMenu = nullptr;
  CSKLShowRichEditCom* m_pDisplay = nullptr;
  CString m_strFace = u"宋体";
  int m_nRise = 20;
  int m_nSizeDelta = 0;
  CSkinObjResBaseCom* m_pEnd = nullptr;
  uint32_t m_nMenuUser = 0;
};

// The server's answer to the user's own chat line: read and dropped; true.
bool OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& message);
