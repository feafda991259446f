// The hairy-crab page of the activity tab: the event's ranking and the coupons users won, fed by
// the host's packets while the event's switch is on.
#pragma once

#include <cstdint>
#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CSKLShowRichEditCom;
class CActivityTabObj;

// One ranking row: head picture, name, number and the prize picture.
struct HairyCrabRankRow {
  CSkinObjResBaseCom* logo = nullptr;    // "LogoObj_Head"; its user data is the row's user id
  CSkinObjResBaseCom* name = nullptr;    // "Static_Name"
  CSkinObjResBaseCom* number = nullptr;  // "Static_Number"
  CSkinObjResBaseCom* pic = nullptr;     // "Static_Pic"
};

class CHairyCrabObj : public ITimerCallBack {
 public:
  static constexpr UINT kRequestTimer = 1;
  static constexpr uint32_t kRankHeader = 59, kCouponHeader = 18, kRecordBytes = 41;

  CHairyCrabObj() = default;
  CHairyCrabObj(const CHairyCrabObj&) = delete;
  CHairyCrabObj& operator=(const CHairyCrabObj&) = delete;

  // The page "UIForm_HairyCrab" and the room; false when either is missing. Starts the event when
  // its switch is on.
  bool Init(CSkinObjResBaseCom* page, CWnd* owner);
  // The panel whose tab item 101 this page shows and hides.
  void SetTabPanel(CActivityTabObj* panel) { m_pTabPanel = panel; }
  void OnActivitySwitchChanged();
  // Host packets of the event, from their first byte; only the records within `length` are read.
  void OnRankList(const uint8_t* packet, uint32_t length);
  void OnCouponList(const uint8_t* packet, uint32_t length);
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  void AppendCouponMessage(const CString& name, const CString& discount);
  // True when the control was the page's and the mouse entering it was handled.
  bool OnMouseEnter(CSkinObjResBaseCom* control);
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetKnowMoreButton() const { return m_pKnowMore; }
  CSkinObjResBaseCom* GetQuestionButton() const { return m_pQuestion; }
  CSkinObjResBaseCom* GetFeatured() const { return m_pFeatured; }
  CSKLShowRichEditCom* GetCouponList() const { return m_pCoupons; }
  const std::vector<HairyCrabRankRow>& GetRows() const { return m_rows; }
  static bool IsTabShown() { return s_bTabShown != 0; }

 private:
  void StartEvent();
  void SendDataRequest();
  void SendCouponRequest();
  void SetTabShown(bool shown);

  CSkinObjResBaseCom* m_pPage = nullptr;
  CWnd* m_pOwner = nullptr;
  CActivityTabObj* m_pTabPanel = nullptr;
  CSkinObjResBaseCom* m_pFeatured = nullptr;  // the page's own "Static_Name"
  std::vector<HairyCrabRankRow> m_rows;
  CSKLShowRichEditCom* m_pCoupons = nullptr;  // "SKLShowRichEdit_HairyCrab"
  CSkinObjResBaseCom* m_pKnowMore = nullptr;  // "Button_Knowmore"
  CSkinObjResBaseCom* m_pQuestion = nullptr;  // "Button_Quesstion"
  static inline uint8_t s_bTabShown = 0;
};
