// The anchor panel on the video picture: the performer's head picture, name and follow button.
#pragma once

#include <cstdint>
#include <string>

#include "KChannelMsg.pb.h"
#include "orvanta/app/web/HttpObserver.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoSingerInfoObj {
 public:
  CVideoSingerInfoObj() = default;
  CVideoSingerInfoObj(const CVideoSingerInfoObj&) = delete;
  CVideoSingerInfoObj& operator=(const CVideoSingerInfoObj&) = delete;

  // The video form's "UIForm_SingerInfo"; the owner is the video view's room (the second argument
  // is not used). False when the form or that room is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* unused);
  void Reset();
  void SetSingerName(const std::string& nick);
  void SetFansNumber(int count);
  void SetHeadImage(uint32_t customHead, uint32_t defaultHead, const std::string& path);
  void SetFollowState(uint32_t state);
  // Follows or unfollows the performer; 1.
  int ToggleFollow(bool fromFansTask);
  bool OnFollowReply(bool ok, const unsigned char* data, unsigned long size);
  bool OnNotifySingerFollowChange(const KChannelMsg::NotifySingerFollowChangeKChannel& message);
  // Draws the panel into the video view's composing DC; 1.
  int Draw(HDC hdc, const RECT* target, const RECT* update);

  CSkinObjResBaseCom* GetFansButton() const { return m_pFans; }  // "Button_FansNumber"
  // 0: the user does not follow the performer; 1: follows. Kept in the fans button.
  uint32_t GetFollowState() const { return m_pFans ? static_cast<uint32_t>(m_pFans->GetUserData()) : 0; }
  CSkinObjResBaseCom* GetForm() const { return m_pForm; }
  // The head picture or the name, which show the performer's card.
  bool IsHeadOrName(const CSkinObjResBaseCom* control) const {
    return control && (control == m_pHead || control == m_pName);
  }
  bool IsFansButton(const CSkinObjResBaseCom* control) const { return control && control == m_pFans; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pHead = nullptr;
  CSkinObjResBaseCom* m_pName = nullptr;
  CSkinObjResBaseCom* m_pFans = nullptr;
  CHttpObserver m_http;  // the pending follow request
  uint32_t m_pendingPrevious = 0;
  bool m_pendingFromTask = false;
};
