// The red-packet send window: amount, count and password of a packet the user throws.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/PembaBaseWnd.h"
#include "platform/mfc/cstring.h"

class CVideoThrowBonusWnd : public CPembaBaseWnd {
 public:
  // kind 0: an ordinary packet, 2: a fans packet.
  CVideoThrowBonusWnd(CWnd* owner, uint32_t kind);

  void OnGiveResult(uint32_t rtncode, uint32_t limit);
  // The (minimum amount, minimum count) pairs in the server's order.
  void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits);
  void OnDefaultPassword(const CString& password);
  void OnFansLevel(uint32_t level);
  void UpdateBalance();
  void SendGive();

  uint32_t GetKind() const { return m_dwKind; }

 private:
  uint32_t m_dwKind;
};

extern CVideoThrowBonusWnd* g_pVideoThrowBonusWnd;

void ShowVideoThrowBonusWnd(CWnd* owner, uint32_t kind);
