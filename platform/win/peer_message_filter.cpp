#include "platform/win/peer_message_filter.h"

#include <cstdio>

#include "platform/win/messages.h"

namespace platform::win {

bool PeerMessageFilter::Admit(RemoteRequest& req, uint32_t peerPid) {
  switch (static_cast<RemoteOp>(req.op)) {
    case RemoteOp::Query:
    case RemoteOp::SetPos:
    case RemoteOp::Show: return true;  // the platform serves these itself; no message reaches a procedure
    case RemoteOp::Send:
      if (req.msg == WM_COPYDATA && req.hasCopyData) {
        req.wParam &= 0xFFFFFFFFu;  // the sender's window handle
        req.lParam = 0;             // replaced by the receiver's copy of the record
        return true;
      }
      if (req.msg == WM_CLOSE) {
        req.wParam = 0;
        req.lParam = 0;
        return true;
      }
      break;
    case RemoteOp::Post:
      if (req.msg == WM_CLOSE) {
        req.wParam = 0;
        req.lParam = 0;
        return true;
      }
      break;
    default:
      fprintf(stderr, "window endpoint: refused unknown request %u from process %u\n", req.op, peerPid);
      return false;
  }
  fprintf(stderr, "window endpoint: refused message 0x%04x (%s) from process %u to window %u\n", req.msg,
          req.op == static_cast<uint32_t>(RemoteOp::Post) ? "posted" : "sent", peerPid, req.hwnd);
  return false;
}

}  // namespace platform::win
