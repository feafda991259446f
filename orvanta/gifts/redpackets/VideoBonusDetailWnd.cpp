/*
 * Lists who grabbed one red packet and refreshes the list on demand. RequestDetail stores the
 * packet id and sends the request; the answer arrives separately in OnRtnChannelRedPacketDetail,
 * which rebuilds the list from scratch. The refresh button repeats the request with the stored id,
 * so RequestDetail has to run before a refresh has a packet to ask for. A global pointer holds the
 * window until PostNcDestroy clears it and deletes the object.
 */
#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"

#include "common/SkinContext.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/gifts/redpackets/RedPacketRequests.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_res.h"

CVideoBonusDetailWnd* g_pVideoBonusDetailWnd = nullptr;

CVideoBonusDetailWnd::CVideoBonusDetailWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_BonusDetail", owner, kBaseWndClose | kBaseWndMin) {}

int CVideoBonusDetailWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    // Each lookup can end in null, through a missing caption or a control of another type, so
    // later code tests the pointers before using them.
    m_pPeople =
        dynamic_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_People", 0));
    m_pRefresh = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Refresh", 0);
    m_pList = dynamic_cast<CSKLScrollContainerCom*>(
        m_pFgForm->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer_list", 0));
  }
  CentreOverRoom(this);
  return 0;
}

LRESULT CVideoBonusDetailWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A skin click carries the pointer of the clicked control in wParam.
  if (msg == WM_SKL_CLICK) return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CVideoBonusDetailWnd::PostNcDestroy() {
  if (g_pVideoBonusDetailWnd == this) g_pVideoBonusDetailWnd = nullptr;
  delete this;
}

void CVideoBonusDetailWnd::RequestDetail(uint32_t packetId) {
  m_dwPacketId = packetId;
  SendRedPacketDetailRequest(packetId);
}

void CVideoBonusDetailWnd::OnRtnChannelRedPacketDetail(
    const KChannelMsg::RtnChannelRedPacketDetail& message) {
  // Without clearing, a refresh would append the same grabbers again. An answer without records
  // leaves the list empty.
  if (m_pList) m_pList->Clear();
  if (m_pPeople) m_pPeople->SetText2(IntToCString(static_cast<int>(message.num())));
  if (!m_pList) return;
  CSKLRes* skin = GetSkinContext().skin;
  uint32_t position = 0;
  for (const auto& record : message.array()) {
    // Raised before use, so the first row asks for picture "ListNo1".
    ++position;
    CSkinObjResBaseCom* row = m_pList->InsertItem(-1, TRUE);
    if (!row) return;
    if (CSkinObjResBaseCom* rank = row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static81", 0); rank && skin) {
      CString picture;
      picture.Format(u"ListNo%u", position);
      // When the skin has no picture for a position, the rank keeps the background it already has.
      if (auto* image = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, picture)))
        rank->SetBackgroundImage(image);
    }
    if (auto* name =
            dynamic_cast<CSKLStaticCom*>(row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static81-Copy", 0))) {
      const CString text = AnsiToWide(record.name());
      name->SetText2(text);
      name->SetTooltip(text);
    }
    if (CSkinObjResBaseCom* luck = row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static82", 0))
      luck->SetVisible2(record.luck() == 1 ? TRUE : FALSE, TRUE, 0);
    if (auto* coin = dynamic_cast<CSKLStaticCom*>(row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static80", 0))) {
      CString text;
      // Differs from HundredthsText in keeping the zeros of whole amounts: 1200 reads 12.00, and 5
      // reads 0.05.
      text.Format(u"%u.%02uPemba币", record.coin() / 100, record.coin() % 100);
      coin->SetText2(text);
    }
  }
}

LRESULT CVideoBonusDetailWnd::OnSklClick(CSkinObjResBaseCom* control) {
  // Has to come before the comparisons: a button missing from the skin is null too, and a null
  // click would match it.
  if (!control) return 0;
  if (control == m_pBtnClose)
    CloseOrHide(true);
  else if (control == m_pRefresh)
    RequestDetail(m_dwPacketId);
  return 0;
}

CVideoBonusDetailWnd* ShowVideoBonusDetailWnd(CWnd* owner) {
  if (!g_pVideoBonusDetailWnd) {
    if (!owner || !owner->GetSafeHwnd()) return nullptr;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* detail = new CVideoBonusDetailWnd(owner);
    if (!detail->Create(u"", owner->GetSafeHwnd())) return nullptr;
    // Set only after creation succeeded; otherwise the global stays null and the next call makes a
    // new window.
    g_pVideoBonusDetailWnd = detail;
  }
  // An object whose window handle is gone counts as no window.
  if (!g_pVideoBonusDetailWnd->GetSafeHwnd()) return nullptr;
  g_pVideoBonusDetailWnd->ShowWindow(SW_SHOWNORMAL);
  return g_pVideoBonusDetailWnd;
}
