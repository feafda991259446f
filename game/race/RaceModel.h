// The race window's state: window and race states, the race timeline and its animation, bets and
// their results, the car statistics, the track and the rank lists. It owns no window: timers,
// redraws, boxes and the rest go through the view, packets through the sink.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/app/HostPackets.h"
#include "game/race/RaceTypes.h"
#include "game/race/RaceView.h"

struct CarStatistics {
  uint32_t chosen = 0;
  uint32_t winsToday = 0;
};

class CRaceModel {
 public:
  // The sink may be null (no host link): nothing is sent then.
  CRaceModel(IRaceView& view, IPacketSink* sink);

  // Packets from the host.
  void OnGameState(const hostpkt::GameStatePacket& p);
  void OnCountdown(const hostpkt::CountdownPacket& p);
  void OnCarStats(const hostpkt::CarStatsPacket& p);
  void OnRaceTrack(const hostpkt::RaceTrackPacket& p);
  void OnOwnRaceResult(const hostpkt::OwnRaceResultPacket& p);
  void OnColdCar(const hostpkt::ColdCarPacket& p);
  void OnBetRestore(const hostpkt::BetRestorePacket& p);
  void OnUserInfo(const hostpkt::UserInfoPacket& p);
  void OnTicketCounts(const hostpkt::TicketCountPacket& p);
  void OnBetEcho(const hostpkt::BetEchoPacket& p);
  void PostBetResult(const hostpkt::BetResultPacket& p);
  void OnRankList(const hostpkt::RankListPacket& p);

  // Timers and animation.
  void OnTimer(UINT id);
  void AnimationStep(const RECT& area);
  void ResetRace();
  void LayoutTrack();

  // Betting.
  void SetChip(uint32_t stake);
  void ClearChip();
  void BetWithChip();
  void SendBet(uint32_t stake);
  void RepeatLastBet();
  void HangUpBet();
  void OnHangUpStarted();
  void StopHangUp();
  void OnBetResult(WPARAM stake, LPARAM code);

  // Rank lists.
  void RequestRankList(int kind);
  // Requests `kind` when its request is pending and clears the flag.
  void RequestRankListOnce(int kind);
  const std::vector<RankEntry>& RankList(int kind) const { return m_rankLists[kind]; }

  // Painting's two state checks: false when there is nothing to paint this time.
  bool CheckBetPlacedPaint();
  bool CheckRacingPaint();

  // The car under a client point of the race area: rows of three below its top 20 px; -1 for
  // none (also for the leftover pixels past the third column or the second row).
  static int CarAtPoint(const RECT& area, POINT pt);
  // Hover over the race area (window states 2 and 3 only); false when no car is under the point.
  bool OnHoverCar(int car);
  void ClearHover();

  int WindowState() const { return m_nWindowState; }
  void SetWindowState(int state);
  bool ChipSelected() const { return m_bChipSelected != 0; }
  uint32_t ChipStake() const { return m_dwChipStake; }

  // State read by painting and tests.
  uint32_t m_dwStartDelayTicks = 0;
  uint32_t m_dwFlashTicks = 0;
  int m_nHoveredCar = -1;
  int m_nLastHoveredCar = -1;
  int m_nFlashCar = -1;
  int m_nBetCar = -1;
  int m_nConfirmedCar = -1;
  float m_fStake = 0.0f;
  uint32_t m_dwChosenTotal = 0;
  int m_nCountdown = 0;
  float m_fWinnings = 0.0f;
  uint8_t m_nPlace = 0;
  std::array<CarStatistics, kRaceCars> m_carStats{};
  std::array<std::array<uint32_t, hostpkt::kCheckpoints>, kRaceCars> m_track{};
  uint32_t m_dwCheckpoint = 0;
  uint32_t m_dwFinished = 0;
  std::array<int, 3> m_places{-1, -1, -1};
  std::map<int, RECT> m_carRects;
  std::array<int, kRaceCars> m_direction{};
  std::array<int, kRaceCars> m_moving{};
  int m_nBlink = 0;
  RECT m_rcBackground{};
  int m_bSecondTile = 0;
  RECT m_rcStartLine{};
  RECT m_rcFinishLine{};
  int m_bFinishShown = 0;
  uint8_t m_nLastResultCode = 0;
  int m_nCarStep = 2;
  int m_nScrollSpeed = 6;
  int m_nLastRaceCar = -1;
  float m_fLastRaceStake = 0.0f;
  uint32_t m_dwTrackReceived = 0;
  uint8_t m_bBoardTextToggle = 0;
  uint32_t m_dwFirstState = 1;
  uint32_t m_dwNoRestore = 1;
  uint32_t m_dwRetryCount = 0;
  uint32_t m_dwHangUpBetPlaced = 0;

 private:
  void Send(const std::vector<uint8_t>& packet);
  void SendBetPacket(uint32_t stake);
  void RestartServerWatch(uint32_t seconds);

  IRaceView& m_view;
  IPacketSink* m_sink;
  int m_nWindowState = GAMEWND_STATE_IDLE;
  uint32_t m_bChipSelected = 0;
  uint32_t m_dwChipStake = 0;
  std::array<std::vector<RankEntry>, 7> m_rankLists;
  std::array<uint32_t, 7> m_rankPending{0, 1, 1, 1, 1, 1, 1};
};
