#include "orvanta/app/MainFrm.h"

#include <memory>

#include "common/SysMsgBox.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/web/ObserverManage.h"

namespace {
const uint8_t kHeartbeatPayload[2] = {0x00, 0x01};
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  static const WCHAR kClass[] = u"OrvantaMainFrame";
  WNDCLASSW wc{0, DefWindowProcW, 0, 0, AfxGetInstanceHandle(), nullptr, nullptr, nullptr, nullptr, kClass};
  AfxRegisterClass(&wc);
  cs.lpszClass = kClass;
  return TRUE;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NET_DATA_QUEUED: return OnNetDataQueued(wParam, lParam);
    case WM_OBSERVER_NOTIFY: return OnObserverNotify(wParam, lParam);
    case WM_NET_HEARTBEAT: return OnNetHeartbeat(wParam, lParam);
    case WM_NET_CONNECTION_LOST: return OnNetConnectionLost(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    default: return CFrameWnd::WindowProc(msg, wParam, lParam);
  }
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  SetTimer(IDT_HOST_WATCH, 1000, nullptr);
  SetNetFatalErrorSink(this);
  return 0;
}

void CMainFrame::OnDestroy() {
  SetNetFatalErrorSink(nullptr);
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnFatalError(const CString& text) {
  if (CWnd* room = LiveRoomWindow()) ShowSysMsgBox(text, room, 0, 4, u"Pemba提示");
}

void CMainFrame::OnSetFocus(CWnd*) {}

BOOL CMainFrame::OnCopyData(CWnd* sender, COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  // Only the host's own process may speak for the host.
  const CProgramContext* context = CProgramContext::GetInstance();
  const DWORD hostProcess = context ? context->HostProcessId() : 0;
  const DWORD senderProcess = platform::CurrentSenderProcessId();
  if (hostProcess == 0 || senderProcess != hostProcess) {
    WriteLog("[CMainFrame::OnCopyData] 丢弃非主程序进程%u发来的数据，类型%u，长度%u\n", senderProcess,
             static_cast<unsigned>(data->dwData), data->cbData);
    return FALSE;
  }
  auto copy = std::make_unique<HostDataCopy>();
  copy->dwData = static_cast<uint32_t>(data->dwData);
  if (data->lpData && data->cbData)
    copy->data.assign(static_cast<const uint8_t*>(data->lpData),
                      static_cast<const uint8_t*>(data->lpData) + data->cbData);
  if (PostMessage(WM_HOST_DATA, reinterpret_cast<WPARAM>(sender ? sender->m_hWnd : nullptr),
                  reinterpret_cast<LPARAM>(copy.get())))
    copy.release();  // owned by the posted message until OnHostData
  return TRUE;
}

LRESULT CMainFrame::OnHostData(WPARAM, LPARAM lParam) {
  std::unique_ptr<HostDataCopy> copy(reinterpret_cast<HostDataCopy*>(lParam));
  if (!copy || copy->dwData != kHostLinkDataTag || copy->data.empty()) return 0;
  const auto size = static_cast<uint32_t>(copy->data.size());
  OnHostRecord(copy->data.data(), size);
  // The connection's read buffer went before this message was handled; the copy is the last.
  copy.reset();
  ReleaseHostRecordMemory(size);
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  switch (id) {
    case IDT_HEARTBEAT: {
      CClientNetService* net = CClientNetService::GetInstance();
      // A link the watch finds dead (silent though its server beats, or a frame that stopped
      // coming) is dropped. Judged before this beat goes out, so an answer to it never counts for
      // the interval past.
      if (net && net->DropIfDead()) break;
      if (!net || !net->Send(kHeartbeatPayload, sizeof kHeartbeatPayload))
        WriteLog("video netservice send client heart msg failed\n");
      break;
    }
    case IDT_HOST_WATCH: {
      if (!IsWindow(ProgramHostWindow())) {
        KillTimer(IDT_HOST_WATCH);
        PostQuitMessage(0);
      }
      break;
    }
    case IDT_SOFT_TIMERS:
      if (CTimerManager* timers = CTimerManager::GetInstance()) timers->OnTick();
      break;
    default: break;
  }
}

LRESULT CMainFrame::OnNetDataQueued(WPARAM wParam, LPARAM) {
  if (wParam != 0) return 0;
  // One slice a notice: what is left comes back as another notice once the loop has served the rest.
  // A lost connection's payloads are drained too: the idle handler acts on the loss only after.
  DrainReceiveSlice();
  return 0;
}

LRESULT CMainFrame::OnObserverNotify(WPARAM wParam, LPARAM) {
  auto* result = reinterpret_cast<ObserverResult*>(wParam);
  if (result && CObserverManage::GetInstance())
    CObserverManage::GetInstance()->Notify(result->nEventId, result->bOk, result->pData, result->dwSize);
  return 0;
}

LRESULT CMainFrame::OnNetConnectionLost(WPARAM wParam, LPARAM) {
  // Only marks the loss: the idle handler acts on it, outside any handler's modal loop.
  if (CClientNetService* net = CClientNetService::GetInstance())
    net->OnConnectionLost(static_cast<uint32_t>(wParam));
  return 0;
}

LRESULT CMainFrame::OnNetHeartbeat(WPARAM, LPARAM) {
  // The server's heart-beat needs no answer; taking the notice lets the next one post again.
  if (CClientNetService* net = CClientNetService::GetInstance()) net->TakeHeartbeatNotice();
  return 0;
}
