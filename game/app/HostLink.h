// Game's one road to the host window: packets in (WM_COPYDATA dwData 300, handed over by the race
// window), routed by command and parameter after their sender and length are checked; packets out
// (dwData 400, 200 ms each); and the watchdog that ends the program when the host window goes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/race/RaceView.h"
#include "platform/win/types.h"

class CRaceModel;

inline constexpr UINT_PTR HOST_WATCHDOG_TIMER = 9000;
inline constexpr UINT kHostWatchdogMs = 1000;
inline constexpr UINT kHostSendTimeoutMs = 200;
inline constexpr UINT kHostHelloTimeoutMs = 5000;

class CHostLink : public IPacketSink {
 public:
  // The host window of the command line (token 0); 0 until the application has parsed it.
  void SetAppHostWindow(HWND hwnd) { m_hAppHostWnd = hwnd; }
  HWND GetAppHostWindow() const { return m_hAppHostWnd; }
  // The race model that takes the race window's packets while the window exists.
  void SetRaceTarget(CRaceModel* race) { m_pRace = race; }

  // Entry of every received packet; the sender's process must be the host window's.
  void OnCopyData(HWND sender, const COPYDATASTRUCT* cds);
  void DispatchClientPacket(const uint8_t* packet, size_t size);
  void DispatchGamePacket(const uint8_t* packet, size_t size);
  void OnPopOnce(const uint8_t* packet, size_t size);

  void Send(const std::vector<uint8_t>& packet) override;
  void StartWatchdog();
  void CheckHostWindow();
  UINT_PTR GetWatchdogTimer() const { return m_nWatchdogTimer; }

  // Forgets the stored window and watchdog (tests run several links in one process).
  void ResetForTesting();

 private:
  bool CheckLength(const uint8_t* packet, size_t size);

  HWND m_hHostWnd = nullptr;
  UINT_PTR m_nWatchdogTimer = 0;
  HWND m_hAppHostWnd = nullptr;
  CRaceModel* m_pRace = nullptr;
};

CHostLink* GetHostLink();
void HostWatchdogTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

// Sends the hello packet (the race window's handle, or 0 when the game closes) straight to the host
// window with the race window as wParam and a 5000 ms time-out.
void SendHostHello(HWND host, HWND raceWindow, uint32_t handle);
