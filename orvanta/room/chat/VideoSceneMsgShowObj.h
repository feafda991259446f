// The scene-message panel: gifts sent and users entering, with the double and bonus buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSKLShowRichEditCom;

class CVideoSceneMsgShowObj : public ITimerCallBack {
 public:
  // Gifts waiting for their lines: a busy room writes them for minutes past this.
  static constexpr size_t kMaxPendingGifts = 500;

  CVideoSceneMsgShowObj() = default;
  CVideoSceneMsgShowObj(const CVideoSceneMsgShowObj&) = delete;
  CVideoSceneMsgShowObj& operator=(const CVideoSceneMsgShowObj&) = delete;

  // The room's "UIForm_SceneMsg" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // The start-up font probe's answer: "微软雅黑" sits on the baseline, "宋体" is raised.
  void SetFace(bool yaHei);
  // True for the panel's jump, double and bonus buttons.
  bool OnClick(CSkinObjResBaseCom* control);
  // Places the jump button on the display's scroll notices; never takes the notice.
  bool OnRichEditNotify(const SKLRichEditNotify* record);
  void UpdateDoubleButton();
  void UpdateBonusButton();
  bool OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& message);
  bool OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& message);
  int OnTimer(UINT id) override;
  // One step of the front gift's climbing line (timer 1, every 100 ms while gifts wait).
  void FlushGiftLines();

  CSKLShowRichEditCom* Display() const { return m_pDisplay; }
  const CBoundedQueue<GiftEffectInfo>& PendingGifts() const { return m_pending; }
  uint64_t PendingTotal() const { return m_qwPendingTotal; }

 private:
  void Run(const std::u16string& text, COLORREF color);

  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLShowRichEditCom* m_pDisplay = nullptr;
  std::u16string m_strFace = u"宋体";
  int m_nRise = 20;
  int m_nSizeDelta = 0;
  CSkinObjResBaseCom* m_pEnd = nullptr;
  CSkinObjResBaseCom* m_pDouble = nullptr;
  CSkinObjResBaseCom* m_pBonus = nullptr;
  // Front first, `reserved` counts the items written. Past the ceiling the newest waiting line goes
  // (the newcomer, unless it is the user's own).
  CBoundedQueue<GiftEffectInfo> m_pending{"CVideoSceneMsgShowObj", kMaxPendingGifts, true};
  // 64 bits: a few counts near 2^32 must not wrap the total and stall the climbing line.
  uint64_t m_qwPendingTotal = 0;
};

// The display's image source for the gift pictures: the bytes from the resource store.
std::vector<uint8_t> LoadSceneMsgImage(LPCWSTR path);
