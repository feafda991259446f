/*
 * Sends records to the host window as WM_COPYDATA and logs those that arrive from it. In both
 * directions the first two bytes are read as a little-endian record type.
 */
#include "orvanta/app/HostLink.h"

#include <vector>

#include "orvanta/app/AppMessages.h"
#include "orvanta/app/LogFile.h"
#include "orvanta/app/OrvantaApp.h"
#include "platform/win/win32.h"

bool SendToHost(const void* record, int length) {
  COrvantaApp* app = GetOrvantaApp();
  HWND host = app ? app->m_hHostWnd : nullptr;
  if (!host || !IsWindow(host)) {
    WriteLog("检测到Pemba主进程不存在，退出Orvanta\n");
    PostQuitMessage(0);
    return false;
  }
  if (!record || length <= 0) return false;
  // COPYDATASTRUCT takes a mutable pointer, so the const record is copied.
  std::vector<uint8_t> buffer(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + length);
  COPYDATASTRUCT cds{kHostLinkDataTag, static_cast<DWORD>(length), buffer.data()};
  DWORD_PTR result = 0;
  // The host's own answer lands in result and is not examined: true means the message was
  // processed, not accepted.
  if (!SendMessageTimeoutW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kHostSendTimeoutMs,
                           &result)) {
    WriteLog("[SendToHost] 主程序未在%u毫秒内响应，记录类型%u\n", kHostSendTimeoutMs,
             length >= 2 ? static_cast<unsigned>(buffer[0] | (buffer[1] << 8)) : 0u);
    return false;
  }
  return true;
}

void OnHostRecord(const uint8_t* data, uint32_t size) {
  if (!data || size < 2) {
    WriteLog("[OnHostRecord] 主程序记录过短，长度%u，已丢弃\n", size);
    return;
  }
  // Bytes 2C 01 give type 300.
  const uint16_t kind = static_cast<uint16_t>(data[0] | (data[1] << 8));
  WriteLog("[OnHostRecord] 收到主程序记录，类型%u，长度%u\n", kind, size);
}
