// What another process may hand to this process's windows. Messages across processes carry no
// pointers, so only the messages a peer may send pass: WM_COPYDATA with the record copied over
// the socket, and WM_CLOSE. Everything else (private messages whose parameters are addresses,
// WM_TIMER with a procedure, text messages with buffers) is refused and logged.
#pragma once

#include <cstdint>

#include "platform/win/remote_windows.h"

namespace platform::win {

class PeerMessageFilter {
 public:
  // Whether `req` may be delivered; clears whatever a peer could smuggle in as an address. Logs a
  // refusal with the sending process.
  static bool Admit(RemoteRequest& req, uint32_t peerPid);
};

}  // namespace platform::win
