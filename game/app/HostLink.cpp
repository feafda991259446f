/*
 * Carries packets between the host window and the race model through one shared CHostLink. An
 * incoming record passes the sender check, a dispatcher chosen by its first byte, the length check
 * and a reader before the model sees typed fields. Outgoing packets use m_hHostWnd, which Send and
 * the watchdog fill from m_hAppHostWnd, so SetAppHostWindow has to come first. When either finds
 * the host window missing, it posts a quit message.
 */
#include "game/app/HostLink.h"

#include "game/app/HostPackets.h"
#include "game/race/RaceModel.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/named_mutex.h"
#include "platform/win/win32.h"

CHostLink* GetHostLink() {
  static CHostLink link;
  return &link;
}

void HostWatchdogTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  CHostLink* link = GetHostLink();
  // The id test ignores ticks of other timers and any that come while no watchdog id is stored.
  if (link && id != 0 && id == link->GetWatchdogTimer()) link->CheckHostWindow();
}

void SendHostHello(HWND host, HWND raceWindow, uint32_t handle) {
  std::vector<uint8_t> packet = hostpkt::MakeHostHello(handle);
  COPYDATASTRUCT cds{hostpkt::kToHost, static_cast<DWORD>(packet.size()), packet.data()};
  DWORD_PTR result = 0;
  // The call waits for the host or the time-out, so the local packet outlives its use.
  SendMessageTimeoutW(host, WM_COPYDATA, reinterpret_cast<WPARAM>(raceWindow), reinterpret_cast<LPARAM>(&cds),
                      SMTO_NORMAL, kHostHelloTimeoutMs, &result);
}

void CHostLink::ResetForTesting() {
  m_hHostWnd = nullptr;
  // The timer itself is not killed, but its ticks no longer match the stored 0 and are ignored.
  m_nWatchdogTimer = 0;
  m_hAppHostWnd = nullptr;
  m_pRace = nullptr;
}

void CHostLink::OnCopyData(HWND, const COPYDATASTRUCT* cds) {
  // An empty record is refused because its first byte picks the dispatcher below.
  if (!cds || cds->dwData != hostpkt::kFromHost || !cds->lpData || cds->cbData == 0) return;
  // Only the host's own process speaks for the server.
  DWORD hostProcess = 0;
  if (m_hAppHostWnd) GetWindowThreadProcessId(m_hAppHostWnd, &hostProcess);
  const DWORD sender = platform::CurrentSenderProcessId();
  // hostProcess stays 0 when no host window is set or it is gone, and then every packet is
  // dropped.
  if (hostProcess == 0 || sender != hostProcess) {
    Release_WriteLogF("丢弃非主进程(%u)发来的数据包\n", static_cast<unsigned>(sender));
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
  if (bytes[0] == hostpkt::kClientCommand)
    DispatchClientPacket(bytes, cds->cbData);
  else if (bytes[0] == hostpkt::kGameCommand)
    DispatchGamePacket(bytes, cds->cbData);
}

// Reads two bytes at once, so callers must check for size 2 first. Unhandled codes fail without a
// log line; longer packets pass, as a rank list grows with its entries.
bool CHostLink::CheckLength(const uint8_t* packet, size_t size) {
  const size_t need = hostpkt::RequiredLength(packet[0], packet[1]);
  if (need == 0) return false;  // not a packet Game handles
  if (size < need) {
    Release_WriteLogF("数据包太短: %02x/%02x 长度%u 需要%u\n", packet[0], packet[1],
                      static_cast<unsigned>(size), static_cast<unsigned>(need));
    return false;
  }
  return true;
}

void CHostLink::DispatchClientPacket(const uint8_t* packet, size_t size) {
  if (!packet || size < 2 || !CheckLength(packet, size)) return;
  // Comes before the race check because the claim needs no model and must work without a race
  // window.
  if (packet[1] == hostpkt::kPopOnce) {
    OnPopOnce(packet, size);
    return;
  }
  if (!m_pRace) return;
  // The readers check the length again and give nullopt on failure, so the model gets complete
  // fields only. kIgnoredNotice has a valid length but ends in the default branch.
  switch (packet[1]) {
    case hostpkt::kBetRestore:
      if (auto p = hostpkt::ReadBetRestore(packet, size)) m_pRace->OnBetRestore(*p);
      break;
    case hostpkt::kUserInfo:
      if (auto p = hostpkt::ReadUserInfo(packet, size)) m_pRace->OnUserInfo(*p);
      break;
    case hostpkt::kTicketCount:
      if (auto p = hostpkt::ReadTicketCount(packet, size)) m_pRace->OnTicketCounts(*p);
      break;
    default: break;
  }
}

void CHostLink::DispatchGamePacket(const uint8_t* packet, size_t size) {
  if (!packet || size < 2 || !CheckLength(packet, size) || !m_pRace) return;
  CRaceModel& race = *m_pRace;
  switch (packet[1]) {
    case hostpkt::kGameState:
      if (auto p = hostpkt::ReadGameState(packet, size)) race.OnGameState(*p);
      break;
    case hostpkt::kCountdown:
      if (auto p = hostpkt::ReadCountdown(packet, size)) race.OnCountdown(*p);
      break;
    case hostpkt::kCarStats:
      if (auto p = hostpkt::ReadCarStats(packet, size)) race.OnCarStats(*p);
      break;
    // Both codes share one reader, which tells them apart by the code byte.
    case hostpkt::kBetResult:
    case hostpkt::kBetResultStake:
      if (auto p = hostpkt::ReadBetResult(packet, size)) race.PostBetResult(*p);
      break;
    case hostpkt::kRaceTrack:
      if (auto p = hostpkt::ReadRaceTrack(packet, size)) race.OnRaceTrack(*p);
      break;
    case hostpkt::kOwnRaceResult:
      if (auto p = hostpkt::ReadOwnRaceResult(packet, size)) race.OnOwnRaceResult(*p);
      break;
    case hostpkt::kRankList:
      if (auto p = hostpkt::ReadRankList(packet, size)) race.OnRankList(*p);
      break;
    case hostpkt::kColdCar:
      if (auto p = hostpkt::ReadColdCar(packet, size)) race.OnColdCar(*p);
      break;
    case hostpkt::kBetEcho:
      if (auto p = hostpkt::ReadBetEcho(packet, size)) race.OnBetEcho(*p);
      break;
    default: break;
  }
}

void CHostLink::OnPopOnce(const uint8_t* packet, size_t size) {
  const auto p = hostpkt::ReadPopOnce(packet, size);
  if (!p || p->claim == 0) return;
  // The handle is kept: from now on a game started with a non-zero token 2 ends at once.
  CreateMutexW(nullptr, TRUE, u"PopOnce");
}

void CHostLink::Send(const std::vector<uint8_t>& packet) {
  if (packet.empty()) return;
  // The window is checked only when it is first adopted; afterwards CheckHostWindow replaces or
  // clears the stored handle.
  if (!m_hHostWnd) {
    if (!m_hAppHostWnd || !IsWindow(m_hAppHostWnd)) {
      Release_WriteLogF("检测到主进程窗口不存在，退出游戏!\n");
      PostQuitMessage(0);
      return;
    }
    m_hHostWnd = m_hAppHostWnd;
  }
  // COPYDATASTRUCT takes a non-const pointer, so a copy is sent instead of the caller's bytes.
  std::vector<uint8_t> copy = packet;
  COPYDATASTRUCT cds{hostpkt::kToHost, static_cast<DWORD>(copy.size()), copy.data()};
  DWORD_PTR result = 0;
  // The time-out limits how long a hung host can block the caller. wParam is 0 here, unlike in
  // SendHostHello.
  SendMessageTimeoutW(m_hHostWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                      kHostSendTimeoutMs, &result);
}

void CHostLink::StartWatchdog() {
  // A second call would start another timer and lose the first id.
  if (m_nWatchdogTimer) return;
  // Without a window SetTimer ignores the requested id and returns one of its own, so the result
  // must be kept for the callback to compare.
  m_nWatchdogTimer = SetTimer(nullptr, HOST_WATCHDOG_TIMER, kHostWatchdogMs, &HostWatchdogTimerProc);
}

void CHostLink::CheckHostWindow() {
  if (m_hHostWnd && IsWindow(m_hHostWnd)) return;
  // Covers both a handle that went stale and one not yet set because nothing was sent; the program
  // ends only if the command line's window is gone too.
  m_hHostWnd = m_hAppHostWnd;
  if (!m_hHostWnd || !IsWindow(m_hHostWnd)) {
    Release_WriteLogF("客户端窗口不存在，程序退出");
    // Cleared so that a later Send takes the checked path again.
    m_hHostWnd = nullptr;
    PostQuitMessage(0);
  }
}
