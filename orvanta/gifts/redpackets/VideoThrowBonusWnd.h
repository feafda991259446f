// The red-packet send window: amount, count and password of a packet the user throws, checked
// against the server's rules and the balance before the request goes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/PembaBaseWnd.h"
#include "orvanta/gifts/redpackets/ThrowBonusInput.h"
#include "platform/mfc/cstring.h"

class CVideoThrowBonusWnd : public CPembaBaseWnd {
 public:
  static constexpr uint32_t kOrdinary = 0;
  static constexpr uint32_t kFans = 2;
  static constexpr int kPasswordMaxChars = 14;
  static constexpr int kPasswordMaxEmoticons = 2;

  // kind 0: an ordinary packet, 2: a fans packet.
  CVideoThrowBonusWnd(CWnd* owner, uint32_t kind);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  void OnGiveResult(uint32_t rtncode, uint32_t limit);
  // The (minimum amount, minimum count) pairs in the server's order.
  void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits);
  void OnDefaultPassword(const CString& password);
  void OnFansLevel(uint32_t level);
  void UpdateBalance();
  void SendGive();

  uint32_t GetKind() const { return m_dwKind; }
  uint32_t GetMode() const { return m_dwMode; }
  const CThrowBonusInput& Input() const { return m_input; }
  // The fans level of the last answer about fans packets; 0 before one.
  static uint32_t LastFansLevel();

 private:
  LRESULT OnSklClick(CSkinObjResBaseCom* control);
  LRESULT OnEditChange(CSkinObjResBaseCom* control);
  LRESULT OnRichEditNotify(const SKLRichEditNotify* record);
  LRESULT OnButtonDown(CSkinObjResBaseCom* control);
  bool SetUpKind();
  bool LayoutMode();
  void RefreshAmount();
  void RefreshCount();
  void ShowAmountText();
  void ShowError(const CString& text);
  void HideError();
  void ShowBalanceBox();
  void Focus(CSkinObjResBaseCom* control);
  // Writes `text` into the password box with its emoticons; the caret one back when `stepBack`.
  void RewritePassword(const CString& text, bool stepBack);

  CSKLSimpleEditCom* m_pCount = nullptr;          // "SimpleEdit_Num"
  CSkinObjResBaseCom* m_pTitleType = nullptr;     // "Static_Title": the packet-type picture
  CSKLStaticCom* m_pAmountText = nullptr;         // "Static_11"
  CSKLStaticCom* m_pBalance = nullptr;            // "Static_12"
  CSKLStaticCom* m_pError = nullptr;              // "Static_Error_Tips"
  CSKLStaticCom* m_pHistory = nullptr;            // "Static_History", not used
  CSKLStaticCom* m_pFansTip = nullptr;            // "Static_13"
  CSkinObjResBaseCom* m_pPasswordForm = nullptr;  // "UIForm_Password"
  CSKLRichEditCom* m_pPassword = nullptr;         // "RichEdit_SendPW"
  CSkinObjResBaseCom* m_pFace = nullptr;          // "Button_Face"
  CSkinObjResBaseCom* m_pBaseForm = nullptr;      // "UIForm_BonusBase"
  CSKLStaticCom* m_pPeople = nullptr;             // "Static_People"
  CSKLStaticCom* m_pPeopleText = nullptr;         // "Static_7"
  CSKLSimpleEditCom* m_pAmount = nullptr;         // "SimpleEdit_Price"
  CSkinObjResBaseCom* m_pSend = nullptr;          // "Button_GiveBonus_1" or "_2"
  CSKLButtonCom* m_pType = nullptr;               // "Button_ChangeType1" or "2"
  uint32_t m_dwMode = 1;                          // 1 password packet, 0 luck of the draw
  uint32_t m_dwKind;
  CThrowBonusInput m_input;
  CString m_strLastPassword;
};

extern CVideoThrowBonusWnd* g_pVideoThrowBonusWnd;

void ShowVideoThrowBonusWnd(CWnd* owner, uint32_t kind);
