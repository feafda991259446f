// The red-packet detail window: who grabbed how much of one packet, the luckiest marked.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"

class CVideoBonusDetailWnd : public CPembaBaseWnd {
 public:
  explicit CVideoBonusDetailWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  // Asks the server for the packet's grabbers; "Button_Refresh" asks again.
  void RequestDetail(uint32_t packetId);
  void OnRtnChannelRedPacketDetail(const KChannelMsg::RtnChannelRedPacketDetail& message);

  CSKLScrollContainerCom* GetList() const { return m_pList; }
  CSkinObjResBaseCom* GetRefresh() const { return m_pRefresh; }
  uint32_t PacketId() const { return m_dwPacketId; }

 private:
  LRESULT OnSklClick(CSkinObjResBaseCom* control);

  CSKLStaticCom* m_pPeople = nullptr;         // "Static_People"
  CSkinObjResBaseCom* m_pRefresh = nullptr;   // "Button_Refresh"
  CSKLScrollContainerCom* m_pList = nullptr;  // "ScrollContainer_list"
  uint32_t m_dwPacketId = 0;
};

extern CVideoBonusDetailWnd* g_pVideoBonusDetailWnd;

// Makes the detail window over `owner` on first use (centred over the room) and shows it; null
// without a window.
CVideoBonusDetailWnd* ShowVideoBonusDetailWnd(CWnd* owner);
