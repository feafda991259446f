// Private messages and timers of the hidden main frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/messages.h"

inline constexpr UINT WM_NET_DATA_QUEUED = 1125;
inline constexpr UINT WM_OBSERVER_NOTIFY = 1126;
inline constexpr UINT WM_NET_HEARTBEAT = 1127;
inline constexpr UINT WM_HOST_DATA = 1128;
// wParam: the serial of the channel connection that ended without the program closing it.
inline constexpr UINT WM_NET_CONNECTION_LOST = 1129;

inline constexpr UINT_PTR IDT_HEARTBEAT = 11025;
inline constexpr UINT_PTR IDT_HOST_WATCH = 11026;
inline constexpr UINT_PTR IDT_SOFT_TIMERS = 34524;

inline constexpr uint32_t kHostLinkDataTag = 700;

// What a worker thread hands to the UI thread with WM_OBSERVER_NOTIFY; lives on the worker's
// stack while the synchronous send lasts.
struct ObserverResult {
  int nEventId;
  int bOk;
  uint8_t* pData;
  unsigned long dwSize;
};

// A host record copied out of WM_COPYDATA, carried by WM_HOST_DATA until its handler frees it.
struct HostDataCopy {
  uint32_t dwData;
  std::vector<uint8_t> data;
};
