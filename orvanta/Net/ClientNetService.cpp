#include "orvanta/Net/ClientNetService.h"

#include <cctype>

#include "BaseMsg.pb.h"
#include "KChannelMediaMsg.pb.h"
#include "orvanta/Net/NetDispatch.h"
#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "platform/mfc/afx.h"
#include "platform/win/crt.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace {

INetServiceEvent* g_fatalErrorSink = nullptr;

bool IsUsablePort(int port) {
  return port >= 1 && port <= 65535;
}

}  // namespace

std::vector<std::string> SplitServerAddresses(const char* text) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* p = text ? text : "";; ++p) {
    if (*p == ':' || *p == '\0') {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
    } else {
      piece += *p;
    }
  }
  return out;
}

std::vector<int> ParsePortList(const char* text) {
  std::vector<int> out;
  const char* p = text ? text : "";
  while (*p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    std::string run;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      if (run.size() < 255) run += *p;
      ++p;
    }
    out.push_back(platform::Atoi32(run.c_str()));
  }
  return out;
}

CClientNetService::CClientNetService() : m_connector(&m_reader) {
  m_receiveQueue.SetLimit(kReceiveQueueLimit);
  m_sendBuffer.reserve(kInitialSendCapacity);
}

CClientNetService::~CClientNetService() {
  Disconnect();  // the one stop of the receive thread, before any member goes
  StopDrainTimer();
  m_receiveQueue.Clear();
}

void CClientNetService::SetServerList(const char* addresses, const char* ports) {
  m_vecAddresses = SplitServerAddresses(addresses);
  m_vecPorts = ParsePortList(ports);
  Disconnect();
  m_nNextServer = 0;
}

bool CClientNetService::ConnectNextServer() {
  Disconnect();
  CWnd* main = AfxGetMainWnd();
  SetNotifyWindow(main ? main->GetSafeHwnd() : nullptr);
  const bool nothingTried = m_nNextServer == 0;
  while (m_nNextServer < m_vecAddresses.size()) {
    const uint32_t i = m_nNextServer;
    const std::string& host = m_vecAddresses[i];
    const int port = i < m_vecPorts.size() ? m_vecPorts[i] : (m_vecPorts.empty() ? 0 : m_vecPorts.back());
    if (!IsUsablePort(port)) {
      WriteLog("[CClientNetService::ConnectNextServer] 服务器%s的端口%d不可用，跳过\n", host.c_str(), port);
      m_nNextServer = i + 1;
      continue;
    }
    m_connector.SetEventSink(this);
    m_connector.StartConnect(CNetConnector::kConnectTimeoutMs);
    m_connector.Connect(host.c_str(), port);
    m_nNextServer = i + 1;
    return true;
  }
  // A list that never offered a usable server ends like one whose servers all failed.
  if (nothingTried) {
    WriteLog("[CClientNetService::ConnectNextServer] 没有可用的服务器\n");
    ShowErrorAndQuit(u"进入频道失败，网络异常。");
  }
  return false;
}

void CClientNetService::Disconnect() {
  m_connector.Stop();  // waits for the receive thread
  // An end the older connection's thread reported before it was closed is no longer news.
  m_reader.Clear(++m_nSerial);
  m_bLoginPending = false;
  DropHeldSends();
}

void CClientNetService::OnConnectionLost(uint32_t serial) {
  const LinkState state = m_connector.GetLinkState();
  if (serial != m_reader.GetSerial() || (state != LinkState::kConnected && state != LinkState::kConnecting))
    return;
  // A reconnect attempt whose socket ends before the attempt is judged is left to its own poll and
  // time-out, which count it against the budget; taking it as a loss here would strand the attempt.
  if (state == LinkState::kConnecting && m_connector.GetState() == kConnectorReconnecting) return;
  m_connector.OnLost();
}

LinkState CClientNetService::ActOnLoss() {
  // An end whose notice could not be posted (no window, a full queue) is found here all the same.
  if (m_connector.GetLinkState() == LinkState::kConnected && GetSocketState() == kSocketClosed)
    m_connector.OnLost();
  if (m_connector.GetLinkState() == LinkState::kDraining) {
    // A kick at the end of what the lost connection received ends the program before a reconnect.
    if (HoldsReceived())
      DrainReceived(kDrainSlice);
    else
      Reconnect();
  }
  return m_connector.GetLinkState();
}

void CClientNetService::Reconnect() {
  // With the budget spent the connection is given up as it is.
  if (m_connector.GetState() != kConnectorExhausted) Disconnect();
  m_connector.Reconnect();
}

bool CClientNetService::DropIfDead() {
  if (GetSocketState() != kSocketConnected) return false;
  switch (m_linkWatch.Beat(m_reader.GetProgress(), HoldsReceived())) {
    case CLinkWatch::Verdict::kAlive: return false;
    case CLinkWatch::Verdict::kSilent:
      WriteLog("[CClientNetService] 连续%u次心跳没有收到任何数据，连接已断，断开\n",
               m_linkWatch.SilentBeats());
      break;
    case CLinkWatch::Verdict::kStalledFrame:
      WriteLog("[CClientNetService] 连续%u次心跳未完成的帧没有收到数据，连接已断，断开\n",
               m_linkWatch.StalledBeats());
      break;
  }
  m_linkWatch.Reset(m_reader.GetProgress());
  m_connector.GetSocket().Drop();
  return true;
}

bool CClientNetService::Send(const void* data, uint32_t len) {
  if ((data || len == 0) && len <= 0xFFFFFF) {
    if (m_bLoginPending) return HoldSend(data, len);
    const int written = WriteFrame(data, len, m_connector.GetSocket());
    if (written > 0 && static_cast<uint32_t>(written) == len + 4) return true;
  }
  WriteLog("netservice send error!\n");
  return false;
}

bool CClientNetService::HoldSend(const void* data, uint32_t len) {
  if (m_heldSends.size() + len + 4 > kMaxHeldSendBytes) {
    if (m_nHeldDropped++ == 0)
      WriteLog("[CClientNetService] 登录前待发的消息已达%zu字节，不再保留\n", m_heldSends.size());
    return false;
  }
  CFrameCodec::Encode(data, len, m_sendBuffer);
  m_heldSends.insert(m_heldSends.end(), m_sendBuffer.begin(), m_sendBuffer.begin() + len + 4);
  return true;
}

void CClientNetService::WriteHeldSends() {
  if (m_nHeldDropped) WriteLog("[CClientNetService] 登录前有%u条消息未能保留\n", m_nHeldDropped);
  m_nHeldDropped = 0;
  if (m_heldSends.empty()) return;
  const std::vector<uint8_t> held = std::move(m_heldSends);
  m_heldSends.clear();
  const int written =
      m_connector.GetSocket().Send(reinterpret_cast<const char*>(held.data()), static_cast<int>(held.size()));
  if (written != static_cast<int>(held.size()))
    WriteLog("[CClientNetService] 登录后补发%zu字节失败\n", held.size());
}

void CClientNetService::DropHeldSends() {
  if (!m_heldSends.empty() || m_nHeldDropped)
    WriteLog("[CClientNetService] 连接已断，登录前待发的%zu字节丢弃\n", m_heldSends.size());
  m_heldSends.clear();
  m_heldSends.shrink_to_fit();
  m_nHeldDropped = 0;
}

bool CClientNetService::SendProtoMessage(const google::protobuf::MessageLite& message) {
  const size_t size = message.ByteSizeLong();
  std::string bytes;
  if (size > kMaxMessageSize || !message.SerializeToString(&bytes)) {
    WriteLog("[CClientNetService::SendProtoMessage] %s 序列化失败，大小%zu，不发送\n",
             message.GetTypeName().c_str(), size);
    return false;
  }
  return Send(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CClientNetService::OnConnected() {
  const uint64_t connection = ++m_nConnections;
  m_linkWatch.Reset(m_reader.GetProgress());
  // Nothing an older connection received is handled after this one's login: records come in the
  // order received, so every older one lies before this connection's first. Nothing their handlers
  // send goes before the login either.
  m_bLoginPending = true;
  if (HoldsReceived()) {
    DrainReceived({0, {}, m_reader.GetSerial()});
    // A handler ended this connection (its held sends went with it), or a modal loop of one saw
    // the next connection made and logged in there.
    if (!m_bLoginPending || connection != m_nConnections) return;
  }
  m_bLoginPending = false;
  WriteLog("socket连接成功，准备登陆服务器\n");
  KChannelMediaMsg::RequestLoginKMedia login;
  login.set_msg(eRequestLoginKMedia);
  if (const CMainCharacter* me = CMainCharacter::GetInstance()) {
    login.set_userid(me->m_dwUserId);
    login.set_token(me->m_dwToken);
    login.set_reconn_key(me->m_dwMediaReconnKey);
  }
  if (const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance())
    login.set_channelid(channel->m_nChannelId);
  SendProtoMessage(login);
  WriteHeldSends();
}

void CClientNetService::OnConnectFailed() {
  if (m_connector.GetConsecutiveFailures() < 3 && ConnectNextServer()) return;
  ShowErrorAndQuit(u"进入频道失败，网络异常。");
}

void CClientNetService::ShowErrorAndQuit(const CString& text) {
  WriteLog("[CClientNetService] %s，退出\n", platform::WideToAnsi(text.str()).c_str());
  if (g_fatalErrorSink) g_fatalErrorSink->OnFatalError(text);
  PostQuitMessage(0);
}

void SetNetFatalErrorSink(INetServiceEvent* sink) {
  g_fatalErrorSink = sink;
}

void OnReturnLoginMedia(const KChannelMediaMsg::ReturnLoginKMedia& reply) {
  CClientNetService* service = CClientNetService::GetInstance();
  if (!service) return;
  WriteLog("[OnReturnLoginMedia] retcode %d\n", static_cast<int>(reply.retcode()));
  switch (reply.retcode()) {
    case KChannelMediaMsg::LOGIN_SUCCESS:
    case KChannelMediaMsg::RECONN_SUCCESS:
      if (CMainCharacter* me = CMainCharacter::GetInstance()) me->m_dwMediaReconnKey = reply.reconn_key();
      break;
    case KChannelMediaMsg::ONEUSER_ALREADY_IN_MEDIA:
      if (!service->ConnectNextServer()) service->ShowErrorAndQuit(u"连接Media服务器失败，请重新尝试");
      break;
    default: service->ShowErrorAndQuit(u"登录Media服务器失败，请重新尝试"); break;
  }
}

bool CClientNetService::HoldsReceived() {
  return m_drain.HoldsPayloads() || m_receiveQueue.HasRecords();
}

bool CClientNetService::DrainReceived(const CReceiveDrain::Budget& budget) {
  bool more = m_drain.Drain(m_receiveQueue, budget, &DispatchNetMessage);
  if (!more) {
    StopDrainTimer();
    // A read between the last take and now may have held its notice back.
    more = m_receiveQueue.HasRecords();
  }
  if (more) {
    m_reader.SuppressQueuedNotices(true);
    if (!m_nDrainTimer) m_nDrainTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &OnDrainTimer);
  }
  return more;
}

void CClientNetService::StopDrainTimer() {
  if (m_nDrainTimer) KillTimer(nullptr, m_nDrainTimer);
  m_nDrainTimer = 0;
  m_reader.SuppressQueuedNotices(false);
}

void CClientNetService::OnDrainTimer(HWND, UINT, UINT_PTR, DWORD) {
  CClientNetService* service = CClientNetService::GetInstance();
  if (!service) return;
  // A timer runs only when nothing is posted: the next slice comes after what else was waiting.
  // A closed connection's payloads go on too: they are handled before its close is acted on.
  HWND window = service->m_reader.GetNotifyWindow();
  if (service->HoldsReceived() && window)
    PostMessageW(window, WM_NET_DATA_QUEUED, 0, 0);
  else
    service->StopDrainTimer();
}

bool DrainReceiveSlice() {
  CClientNetService* service = CClientNetService::GetInstance();
  return service && service->DrainReceived(CClientNetService::kDrainSlice);
}

int CClientNetService::WriteFrame(const void* data, uint32_t len, CTCPSocket& socket) {
  CFrameCodec::Encode(data, len, m_sendBuffer);
  return socket.Send(reinterpret_cast<const char*>(m_sendBuffer.data()), static_cast<int>(len + 4));
}
