/*
 * Turns host packets, timer ticks and clicks into the window state, the current bet and the
 * positions of six cars, and answers through m_view and m_sink. OnGameState drives the round:
 * betting leads to CHOOSING, an accepted bet to BET_PLACED and the race to RACE_READY, from where
 * timers go on to RACING and RACE_DONE. The track packet has to come before the racing state, or
 * the window falls back to IDLE. Cars are 0 to 5 here with -1 for none, but 1 to 6 with 0 for none
 * in the hang-up manager, so each crossing shifts by one.
 */
#include "game/race/RaceModel.h"

#include <algorithm>

#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/race/Money.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/codepage.h"
#include "platform/win/wstr.h"

namespace {

// An inverted rectangle counts as empty too. AnimationStep uses this to leave alone what has no
// size yet.
bool IsEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
int Width(const RECT& r) {
  return r.right - r.left;
}

// A code not listed gives an empty text, which OnBetResult takes as nothing to show.
const char16_t* BetResultText(LPARAM code) {
  switch (code) {
    case BET_RESULT_NO_COINS: return u"Pemba币不足，请充值！";
    case BET_RESULT_NOT_BETTING_TIME: return u"不是押注时间";
    case BET_RESULT_BAD_CAR: return u"错误的赛车ID";
    case BET_RESULT_ONE_CAR_ONLY: return u"仅能押注一辆赛车";
    case BET_RESULT_BAD_AMOUNT: return u"错误的Pemba币数";
    case BET_RESULT_FULL: return u"参与人数达到上限";
    case BET_RESULT_TOO_FAST: return u"点击太快，请稍后再点击";
    case BET_RESULT_UNKNOWN: return u"未知错误";
    default: return u"";
  }
}

}  // namespace

CRaceModel::CRaceModel(IRaceView& view, IPacketSink* sink) : m_view(view), m_sink(sink) {}

void CRaceModel::Send(const std::vector<uint8_t>& packet) {
  // Without a sink the packet is dropped silently.
  if (m_sink) m_sink->Send(packet);
}

void CRaceModel::SetWindowState(int state) {
  // The view hears of real changes only, and the field is already new when it is called.
  if (state == m_nWindowState) return;
  const int from = m_nWindowState;
  m_nWindowState = state;
  m_view.OnWindowStateChanged(from, state);
}

// ---- Race states ----

void CRaceModel::RestartServerWatch(uint32_t seconds) {
  // A silly server time-out would keep a dead game waiting for weeks.
  const uint32_t capped = std::min(seconds, kServerSecondsCap);
  // The announced seconds plus ten of grace: 30 gives 40000 ms. Every game state packet ends here,
  // so any of them also calls off a retry run in progress.
  m_view.StartTimer(GAMEWND_TIMER_SERVER_TIMEOUT, capped * 1000 + 10000);
  m_dwRetryCount = 0;
  m_view.StopTimer(GAMEWND_TIMER_SERVER_RETRY);
}

void CRaceModel::OnGameState(const hostpkt::GameStatePacket& p) {
  bool listed = true;
  switch (p.raceState) {
    case RACE_STATE_IDLE:
      m_view.ShowWaitOverlay(false);
      // Cleared below once a listed state was handled, so a later IDLE leaves the countdown to its
      // packet and its timer.
      if (m_dwFirstState) m_nCountdown = 0;
      SetWindowState(GAMEWND_STATE_IDLE);
      break;
    case RACE_STATE_PREPARE:
      m_view.ShowWaitOverlay(false);
      SetWindowState(GAMEWND_STATE_PREPARE);
      break;
    case RACE_STATE_BETTING: {
      m_view.ShowWaitOverlay(false);
      // Has to come before HangUpBet, which sets it again when it bets.
      m_dwHangUpBetPlaced = 0;
      Send(hostpkt::MakeGameRequest(hostpkt::kRequestCarStats, hostpkt::kMarker));
      Send(hostpkt::MakeGameRequest(hostpkt::kRequestCountdown, hostpkt::kMarker));
      // After OnBetRestore the flag is 0 and the window stays in BET_PLACED for this packet; the
      // next line arms it for the following round.
      if (m_dwNoRestore) SetWindowState(GAMEWND_STATE_CHOOSING);
      m_dwNoRestore = 1;
      m_view.StartTimer(GAMEWND_TIMER_BET_BLINK, kBetBlinkMs);
      CCarGameGuaJiManager* manager = GetGuaJiManager();
      // Comes after the switch to CHOOSING because HangUpBet refuses any other state. With a
      // restored bet it places none, yet the custom order still moves on one step.
      if (manager && manager->IsRunning()) {
        HangUpBet();
        manager->AdvanceCustomOrder();
      }
      break;
    }
    case RACE_STATE_RACING: {
      m_view.ShowWaitOverlay(false);
      // Stake and car are kept for RepeatLastBet before the lines below and ResetRace wipe them.
      m_fLastRaceStake = m_fStake;
      m_nLastRaceCar = m_nConfirmedCar;
      // Without a real stake the chosen car was no bet. Otherwise m_nBetCar stays, since the
      // race-end timer books the hang-up round under it.
      if (m_fStake < kTenthCoin) m_nBetCar = -1;
      m_nConfirmedCar = -1;
      ClearChip();
      // Cleared here as well, because RequestRankList returns early when there is no sink.
      m_rankLists[0].clear();
      RequestRankList(0);
      const int state = m_nWindowState;
      // A race is shown only to a window that was in the betting phase and has this round's track.
      if ((state == GAMEWND_STATE_CHOOSING || state == GAMEWND_STATE_BET_PLACED) && m_dwTrackReceived) {
        m_dwTrackReceived = 0;
        ResetRace();
        // LayoutTrack works in RACE_READY only, so the state changes first.
        SetWindowState(GAMEWND_STATE_RACE_READY);
        LayoutTrack();
        m_view.StartTimer(GAMEWND_TIMER_START_DELAY, kStartDelayMs);
        // The strict comparison keeps the lower car on a tie: choices 4, 2, 2, 5, 6, 3 give index
        // 1, passed on as car 2.
        int coldest = 0;
        for (int car = 1; car < kRaceCars; ++car)
          if (m_carStats[car].chosen < m_carStats[coldest].chosen) coldest = car;
        if (CCarGameGuaJiManager* manager = GetGuaJiManager())
          manager->SetColdCar(static_cast<uint32_t>(coldest + 1));
      } else {
        SetWindowState(GAMEWND_STATE_IDLE);
      }
      break;
    }
    case RACE_STATE_RESULT:
      m_view.ShowWaitOverlay(false);
      // Lets RequestRankListOnce ask for each of the lists 1 to 6 once more.
      for (int kind = 1; kind <= 6; ++kind) m_rankPending[kind] = 1;
      if (m_nWindowState == GAMEWND_STATE_RACING) {
        // The result may overtake the animation, so the cars are sent straight to their last
        // target.
        m_dwCheckpoint = 9;
        m_nCarStep = 2;
        CCarGameGuaJiManager* manager = GetGuaJiManager();
        if (manager && manager->IsRunning()) m_view.RefreshHangUpResults();
      } else {
        SetWindowState(GAMEWND_STATE_IDLE);
      }
      break;
    case RACE_STATE_END:
      m_view.ShowWaitOverlay(false);
      // The track belongs to the finished round and must not start the next race.
      m_dwTrackReceived = 0;
      SetWindowState(m_nWindowState == GAMEWND_STATE_RACE_DONE ? GAMEWND_STATE_ROUND_END
                                                               : GAMEWND_STATE_IDLE);
      break;
    case RACE_STATE_CLOSED:
      SetWindowState(GAMEWND_STATE_CLOSED);
      m_view.ShowWaitOverlay(true);
      break;
    default:
      // An unknown state leaves the window state and m_dwFirstState alone, but still restarts the
      // server watch below.
      listed = false;
      m_view.ShowWaitOverlay(false);
      Release_WriteLogF("未知的比赛状态:%u\n", static_cast<unsigned>(p.raceState));
      break;
  }
  if (listed) m_dwFirstState = 0;
  RestartServerWatch(p.seconds);
}

// The packet holds two countdowns and the window state picks one. In other states the value stays
// and the timer stops itself at its first tick.
void CRaceModel::OnCountdown(const hostpkt::CountdownPacket& p) {
  if (m_nWindowState == GAMEWND_STATE_CHOOSING || m_nWindowState == GAMEWND_STATE_BET_PLACED)
    m_nCountdown = static_cast<int>(p.choosing);
  else if (m_nWindowState == GAMEWND_STATE_IDLE)
    m_nCountdown = static_cast<int>(p.idle);
  m_view.StartTimer(GAMEWND_TIMER_COUNTDOWN, kCountdownMs);
}

void CRaceModel::OnCarStats(const hostpkt::CarStatsPacket& p) {
  m_dwChosenTotal = 0;
  // Both start at car 0 and change on a strict difference, so ties go to the lower car: wins 3, 5,
  // 5, 0, 0, 1 make car 2 the most and car 4 the fewest.
  uint32_t most = 0, fewest = 0;
  for (int car = 0; car < kRaceCars; ++car) {
    m_carStats[car] = {p.chosen[car], p.winsToday[car]};
    m_dwChosenTotal += p.chosen[car];
    if (p.winsToday[car] > p.winsToday[most]) most = static_cast<uint32_t>(car);
    if (p.winsToday[car] < p.winsToday[fewest]) fewest = static_cast<uint32_t>(car);
  }
  if (CCarGameGuaJiManager* manager = GetGuaJiManager()) {
    manager->SetMostWinsCar(most + 1);
    manager->SetFewestWinsCar(fewest + 1);
  }
}

void CRaceModel::OnRaceTrack(const hostpkt::RaceTrackPacket& p) {
  m_track = p.x;
  // A bubble sort of car indices, the largest x at the last checkpoint first; equal cars keep
  // their order. Last values 180, 189, 198, 207, 216, 225 give the places 6, 5, 4.
  std::array<int, kRaceCars> order{0, 1, 2, 3, 4, 5};
  for (int pass = 0; pass < 5; ++pass)
    for (int k = 0; k <= 4 - pass; ++k)
      if (m_track[order[k]][9] < m_track[order[k + 1]][9]) std::swap(order[k], order[k + 1]);
  for (int place = 0; place < 3; ++place) m_places[place] = order[place] + 1;
  // Used up by the racing state in OnGameState.
  m_dwTrackReceived = 1;
}

void CRaceModel::OnOwnRaceResult(const hostpkt::OwnRaceResultPacket& p) {
  // ResetRace zeroes winnings and place at the race start; the race-end timer reads what was
  // stored since.
  m_fWinnings = HundredthsToCoins(p.winnings);
  m_nPlace = p.place;
}

void CRaceModel::OnColdCar(const hostpkt::ColdCarPacket& p) {
  if (p.car >= kRaceCars) {
    Release_WriteLogF("冷门赛车编号错误:%u\n", static_cast<unsigned>(p.car));
    return;
  }
  // The wire counts cars from 0, the manager from 1.
  if (CCarGameGuaJiManager* manager = GetGuaJiManager()) manager->SetColdCar(p.car + 1u);
}

void CRaceModel::OnBetRestore(const hostpkt::BetRestorePacket& p) {
  if (p.raceState != RACE_STATE_BETTING) return;
  if (p.car >= kRaceCars) {
    Release_WriteLogF("恢复押注的赛车编号错误:%u\n", static_cast<unsigned>(p.car));
    return;
  }
  m_fStake = HundredthsToCoins(p.stake);
  m_nBetCar = p.car;
  SetWindowState(GAMEWND_STATE_BET_PLACED);
  // Tells the next betting state to keep BET_PLACED instead of going to CHOOSING.
  m_dwNoRestore = 0;
  m_view.StartTimer(GAMEWND_TIMER_BET_BLINK, kBetBlinkMs);
}

void CRaceModel::OnUserInfo(const hostpkt::UserInfoPacket& p) {
  CPembaUserInfo* user = GetUserInfo();
  if (!user) return;
  // Set before LoadSettings, which takes the folder from this id.
  user->SetUserId(p.userId);
  user->SetExtra(p.value);
  // Settings read before the host named the user belong to user 0; read this user's now.
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  // A running hang-up keeps its settings, and a repeated packet for the same user doesn't read the
  // file again.
  if (manager && !manager->IsRunning() && manager->GetLoadedUser() != p.userId) {
    manager->LoadSettings();
    m_view.OnUserSettingsLoaded();
  }
}

void CRaceModel::OnTicketCounts(const hostpkt::TicketCountPacket& p) {
  CPembaUserInfo_Extern* info = GetUserInfoExtern();
  // Kinds other than 1 and 2 leave both counts as they are.
  if (!info || p.one != 1) return;
  if (p.kind == 1)
    info->SetRaceCoupons(p.count);
  else if (p.kind == 2)
    info->SetRaceTickets(p.count);
}

void CRaceModel::OnBetEcho(const hostpkt::BetEchoPacket& p) {
  if (p.car >= kRaceCars) {
    Release_WriteLogF("押注回显的赛车编号错误:%u\n", static_cast<unsigned>(p.car));
    return;
  }
  // Only the echo of the car this window bet on confirms it.
  if (static_cast<int>(p.car) != m_nBetCar) return;
  // A confirmed car keeps CheckBetPlacedPaint from going back to CHOOSING, and OnBetResult returns
  // to it when a later bet is refused.
  m_nConfirmedCar = m_nBetCar;
  m_fStake = HundredthsToCoins(p.stake);
}

void CRaceModel::PostBetResult(const hostpkt::BetResultPacket& p) {
  m_nLastResultCode = p.code;
  // A stake of 0 tells OnBetResult to leave m_fStake alone.
  const WPARAM stake = (p.withStake && p.code == BET_RESULT_OK_STAKE) ? p.stake : 0;
  m_view.PostBetResult(stake, p.code);
}

void CRaceModel::OnRankList(const hostpkt::RankListPacket& p) {
  if (p.kind > 6) {
    Release_WriteLogF("排行榜类型错误:%u\n", static_cast<unsigned>(p.kind));
    return;
  }
  // A short list is logged but still used.
  if (p.entries.size() < p.declared)
    Release_WriteLogF("排行榜条目不足: 声明%u 实际%u\n", p.declared, static_cast<unsigned>(p.entries.size()));
  // An answer stands for the whole list.
  std::vector<RankEntry>& list = m_rankLists[p.kind];
  list.clear();
  for (const auto& e : p.entries) {
    RankEntry entry;
    entry.userId = e.userId;
    // Kinds 0 to 3 carry an amount and 4 to 6 a count; the other field keeps its default.
    if (p.kind <= 3)
      entry.amount = e.amount;
    else
      entry.count = e.count;
    entry.name = e.name;
    list.push_back(std::move(entry));
  }
  // List 0 is only stored; the others go to the view at once.
  if (p.kind != 0) m_view.FillRankList(p.kind, list);
}

// ---- Timers ----

void CRaceModel::OnTimer(UINT id) {
  switch (id) {
    case GAMEWND_TIMER_FRAME: {
      RECT area;
      // Without a race area there is nothing to animate, so the frame timer ends itself.
      if (!m_view.GetRaceArea(&area)) {
        m_view.StopTimer(GAMEWND_TIMER_FRAME);
        return;
      }
      if (m_nWindowState == GAMEWND_STATE_RACING) {
        AnimationStep(area);
        m_view.Redraw();
      } else if (m_nWindowState != GAMEWND_STATE_CLOSED) {
        m_view.Redraw();
      }
      return;
    }
    case GAMEWND_TIMER_START_DELAY:
      // Ticks 1 to 3 only redraw, the fourth starts the race, and the fifth, now in RACING, resets
      // the count and stops the timer.
      ++m_dwStartDelayTicks;
      if (m_nWindowState == GAMEWND_STATE_RACE_READY) {
        if (m_dwStartDelayTicks >= 4) {
          // Both are set before RACING begins, because AnimationStep steers by them from its first
          // frame.
          m_dwCheckpoint = 0;
          m_dwFinished = 0;
          m_view.StartTimer(GAMEWND_TIMER_CHECKPOINT, kCheckpointMs);
          SetWindowState(GAMEWND_STATE_RACING);
          m_view.StartTimer(GAMEWND_TIMER_BLINK, kBlinkMs);
        }
      } else if (m_nWindowState == GAMEWND_STATE_RACING) {
        if (m_dwStartDelayTicks >= 5) {
          m_dwStartDelayTicks = 0;
          m_view.StopTimer(GAMEWND_TIMER_START_DELAY);
        }
      } else {
        m_view.StopTimer(GAMEWND_TIMER_START_DELAY);
      }
      m_view.Redraw();
      return;
    case GAMEWND_TIMER_HOVER_FLASH:
      if (m_nWindowState == GAMEWND_STATE_CHOOSING) {
        // The flash ends at the fourth tick; OnHoverCar restarts the count when the pointer
        // reaches another car.
        if (++m_dwFlashTicks >= 4) {
          m_dwFlashTicks = 0;
          m_nFlashCar = -1;
          m_view.StopTimer(GAMEWND_TIMER_HOVER_FLASH);
        }
      } else {
        m_view.StopTimer(GAMEWND_TIMER_HOVER_FLASH);
      }
      m_view.Redraw();
      return;
    case GAMEWND_TIMER_BLINK:
      if (m_nWindowState == GAMEWND_STATE_RACING)
        m_nBlink = m_nBlink ? 0 : 1;
      else
        m_view.StopTimer(GAMEWND_TIMER_BLINK);
      return;
    case GAMEWND_TIMER_COUNTDOWN:
      if (m_nWindowState == GAMEWND_STATE_IDLE || m_nWindowState == GAMEWND_STATE_CHOOSING ||
          m_nWindowState == GAMEWND_STATE_BET_PLACED)
        m_nCountdown = m_nCountdown > 0 ? m_nCountdown - 1 : 0;
      else
        m_view.StopTimer(GAMEWND_TIMER_COUNTDOWN);
      return;
    case GAMEWND_TIMER_CHECKPOINT:
      // "7 or more": a result that jumped to 9 mid-race must still stop the timer.
      if (++m_dwCheckpoint >= 7) {
        // Ticks lead from 0 to 6 and the next one straight to 9, passing over 7 and 8. If a result
        // had already set 9, the increment made 10 and this brings it back to the last track
        // index.
        m_dwCheckpoint = 9;
        m_view.StopTimer(GAMEWND_TIMER_CHECKPOINT);
      }
      return;
    case GAMEWND_TIMER_RACE_END: {
      // Leaving RACING here means a round is booked once.
      if (m_nWindowState == GAMEWND_STATE_RACING) {
        SetWindowState(GAMEWND_STATE_RACE_DONE);
        CCarGameGuaJiManager* manager = GetGuaJiManager();
        // A bet made by hand during hang-up doesn't set the flag and isn't counted by itself.
        if (manager && manager->IsRunning() && m_dwHangUpBetPlaced && m_nBetCar != -1) {
          manager->AddRound(static_cast<uint32_t>(m_nBetCar + 1), 1, 0.0f);
          // Winnings are added with 0 bets because the play was counted just above.
          if (m_nPlace >= 1 && m_nPlace <= 3 && m_fWinnings >= kTenthCoin)
            manager->AddRound(static_cast<uint32_t>(m_nBetCar + 1), 0, m_fWinnings);
        }
      }
      m_view.StopTimer(GAMEWND_TIMER_RACE_END);
      return;
    }
    case GAMEWND_TIMER_BET_BLINK:
      if (m_nWindowState == GAMEWND_STATE_CHOOSING || m_nWindowState == GAMEWND_STATE_BET_PLACED)
        m_bBoardTextToggle = m_bBoardTextToggle ? 0 : 1;
      else
        m_view.StopTimer(GAMEWND_TIMER_BET_BLINK);
      return;
    case GAMEWND_TIMER_SERVER_TIMEOUT:
      // Fires once, then hands over to the repeating retry timer.
      m_view.StopTimer(GAMEWND_TIMER_SERVER_TIMEOUT);
      m_view.StartTimer(GAMEWND_TIMER_SERVER_RETRY, kServerRetryMs);
      return;
    case GAMEWND_TIMER_SERVER_RETRY:
      // Sends kServerRetries requests, and the tick after the last one leaves the game. A game
      // state packet in between sets the count back to 0.
      if (++m_dwRetryCount > kServerRetries) {
        Release_WriteLogF("请求超时，服务器长时间未响应，程序自动退出。\n");
        m_view.StopTimer(GAMEWND_TIMER_SERVER_RETRY);
        m_view.ExitGame();
        return;
      }
      Send(hostpkt::MakeStateRequest(1));
      Release_WriteLogF("服务器响应超时 count:%d\n", static_cast<int>(m_dwRetryCount));
      return;
    default: return;
  }
}

void CRaceModel::AnimationStep(const RECT& area) {
  // 1. The background tile scrolls and wraps.
  if (!IsEmpty(m_rcBackground)) {
    m_rcBackground.left -= m_nScrollSpeed;
    m_rcBackground.right -= m_nScrollSpeed;
    // The new left edge is the old right edge, not area.left, so no gap opens: at speed 8, a 320
    // wide tile whose right edge reaches -8 continues from -8 to 312.
    if (m_rcBackground.right < area.left) {
      const int width = Width(m_rcBackground);
      const int oldRight = m_rcBackground.right;
      m_rcBackground.left = oldRight;
      m_rcBackground.right = oldRight + width;
    }
    // When the tile ends short of the area, as 312 does in 320, a second one has to fill the rest.
    m_bSecondTile = m_rcBackground.right < area.right ? 1 : 0;
  }
  // 2. The start line leaves to the left.
  if (!IsEmpty(m_rcStartLine) && m_rcStartLine.right > area.left) {
    m_rcStartLine.left -= m_nScrollSpeed;
    m_rcStartLine.right -= m_nScrollSpeed;
  }
  // 3. Cars head for the current checkpoint.
  bool allArrived = true;
  bool goingBack = false;
  m_direction.fill(0);
  // Keeps the index into the ten track values in range.
  if (m_dwCheckpoint < 10) {
    for (int car = 0; car < kRaceCars; ++car) {
      auto it = m_carRects.find(car);
      // A car without a laid-out sprite is passed over and doesn't hold up the finish.
      if (it == m_carRects.end()) continue;
      RECT& r = it->second;
      const int width = Width(r);
      if (!m_dwFinished) {
        // Targets stay inside the race area; places still follow the packet's values.
        const int64_t room = std::max<int64_t>(0, Width(area) - width);
        // In an area 320 wide a sprite of 60 leaves room for 260, so a packet value of 400 becomes
        // 260.
        const int64_t offset = std::min<int64_t>(m_track[car][m_dwCheckpoint], room);
        const int target = area.left + static_cast<int>(offset);
        // Arrival is judged before the move, so the frame in which the last car reaches its target
        // still counts as not arrived.
        if (r.left < target) {
          m_direction[car] = 1;
          allArrived = false;
        } else if (r.left > target) {
          m_direction[car] = -1;
          allArrived = false;
          goingBack = true;
        }
        r.left += m_direction[car] * m_nCarStep;
        r.right += m_direction[car] * m_nCarStep;
        // Stops a car that stepped past its target: from 99 with step 2 it reaches 101 and is set
        // back to 100. Otherwise it would swing around the target and never count as arrived.
        if (m_nScrollSpeed != 0 &&
            ((m_direction[car] > 0 && r.left > target) || (m_direction[car] < 0 && r.left < target))) {
          r.left = target;
          r.right = target + width;
        }
      } else {
        // After the finish the cars have no target and simply drive on to the right.
        m_direction[car] = 1;
        r.left += m_nCarStep;
        r.right += m_nCarStep;
      }
    }
  }
  // 4. The finish: every car at checkpoint 9.
  if (m_dwCheckpoint != 9) allArrived = false;
  if (m_dwCheckpoint == 9 && allArrived) {
    // This block runs again in later frames, so the flag makes sure the race-end timer starts only
    // once.
    if (!m_dwFinished) m_view.StartTimer(GAMEWND_TIMER_RACE_END, kRaceEndMs);
    m_dwFinished = 1;
  }
  // 5. Motion overlays.
  m_moving.fill(0);
  // If a car falls back, those holding their place count as moving as well as those gaining;
  // otherwise only cars going forward do.
  for (int car = 0; car < kRaceCars; ++car)
    m_moving[car] = goingBack ? (m_direction[car] != -1) : (m_direction[car] == 1);
  // 6. The finish line scrolls in and stops.
  if (m_dwCheckpoint >= 9 && allArrived) {
    m_bFinishShown = 1;
    if (m_nScrollSpeed != 0 && !IsEmpty(m_rcFinishLine) && m_rcFinishLine.right > area.left) {
      m_rcFinishLine.left -= m_nScrollSpeed;
      m_rcFinishLine.right -= m_nScrollSpeed;
      // In an area from 0 to 320 at speed 8 the line stops after eight frames at 256. A scroll
      // speed of 0 then keeps this block from running again, and the cars go on at step 6.
      if (m_rcFinishLine.left <= area.left + 257) {
        m_nScrollSpeed = 0;
        m_nCarStep = 6;
      }
    }
  }
}

// Leaves m_nBetCar alone, as the round is booked under it later. Checkpoint and finish flag are
// reset by the start-delay timer instead.
void CRaceModel::ResetRace() {
  m_fStake = 0.0f;
  m_fWinnings = 0.0f;
  m_dwChosenTotal = 0;
  m_nPlace = 0;
  m_bFinishShown = 0;
  m_bBoardTextToggle = 0;
  m_nCarStep = 2;
  m_nScrollSpeed = 8;
  // A countdown left half-way by an earlier race starts again from its first image.
  m_dwStartDelayTicks = 0;
}

void CRaceModel::LayoutTrack() {
  RECT area;
  if (!m_view.GetRaceArea(&area) || m_nWindowState != GAMEWND_STATE_RACE_READY) return;
  const SIZE tile = m_view.ImageSize(kPngTrackTile);
  m_rcBackground = {area.left, area.top, area.left + tile.cx, area.top + tile.cy};
  const SIZE line = m_view.ImageSize(kPngStartLine);
  m_rcStartLine = {area.left + 100, area.top, area.left + 100 + line.cx, area.top + line.cy};
  // Waits just outside the right edge until AnimationStep scrolls it in.
  m_rcFinishLine = {area.right, area.top, area.right + line.cx, area.top + line.cy};
  static constexpr int kLift[kRaceCars] = {-17, -17, -17, -18, -19, -17};
  for (int car = 0; car < kRaceCars; ++car) {
    const SIZE sprite = m_view.ImageSize(kPngRaceSprite + car);
    // A missing image adds no entry; with fewer than six, CheckRacingPaint gives up the race
    // display.
    if (sprite.cx <= 0 || sprite.cy <= 0) continue;
    // Lanes are 38 pixels apart and each sprite is raised by its own lift: car 3 lands at 38 * 3 -
    // 18 = 96 below the area's top.
    const int top = area.top + 38 * car + kLift[car];
    m_carRects[car] = RECT{area.left, top, area.left + sprite.cx, top + sprite.cy};
  }
}

// ---- Betting ----

void CRaceModel::SetChip(uint32_t stake) {
  m_bChipSelected = 1;
  m_dwChipStake = stake;
}

void CRaceModel::ClearChip() {
  m_bChipSelected = 0;
  m_dwChipStake = 0;
  m_view.OnChipCleared();
}

void CRaceModel::BetWithChip() {
  if (!m_bChipSelected || m_dwChipStake == 0) return;
  // A bet is also allowed after an earlier one was placed.
  if (m_nWindowState != GAMEWND_STATE_CHOOSING && m_nWindowState != GAMEWND_STATE_BET_PLACED) return;
  // A click with no car under the pointer is no bet.
  if (m_nHoveredCar < 0 || m_nHoveredCar >= kRaceCars) return;
  // Set before sending, because SendBetPacket takes the car from this field.
  m_nBetCar = m_nHoveredCar;
  SendBet(m_dwChipStake);
}

// m_nBetCar has to be a real car, since the cast would turn -1 into 65535. The car figures are
// asked for again right after the bet.
void CRaceModel::SendBetPacket(uint32_t stake) {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  const uint8_t flags = manager ? manager->GetBetFlags() : 0;
  Send(hostpkt::MakeBetRequest(static_cast<uint16_t>(m_nBetCar), stake, flags));
  Send(hostpkt::MakeGameRequest(hostpkt::kRequestCarStats, 0));
}

void CRaceModel::SendBet(uint32_t stake) {
  // Bets by the player need a selected chip; HangUpBet has none and calls SendBetPacket directly.
  if (!m_bChipSelected || stake == 0 || !GetGuaJiManager()) return;
  SendBetPacket(stake);
}

void CRaceModel::RepeatLastBet() {
  m_view.ForgetChipCursor();
  if (m_nWindowState != GAMEWND_STATE_CHOOSING && m_nWindowState != GAMEWND_STATE_BET_PLACED) return;
  if (m_fLastRaceStake < kTenthCoin || m_nLastRaceCar == -1) return;
  m_nBetCar = m_nLastRaceCar;
  // The kept stake of 1.5001 becomes 150 again. It is then selected as a chip, because SendBet
  // refuses a bet without one.
  const uint32_t stake = CoinsToHundredths(m_fLastRaceStake);
  SetChip(stake);
  SendBet(stake);
}

void CRaceModel::HangUpBet() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager || !manager->IsRunning()) return;
  if (m_nWindowState != GAMEWND_STATE_CHOOSING) {
    Release_WriteLogF("赛车挂机压注错误，当前不是选车状态!\n");
    return;
  }
  const float stake = manager->GetStake();
  const uint32_t car = manager->ChooseCar();
  // No usable car ends hang-up altogether rather than skipping one round.
  if (car == 0) {
    Release_WriteLogF("赛车挂机压注错误，当挂机模式的赛车编号不可用 %d\n", static_cast<int>(car));
    manager->SetRunning(false);
    return;
  }
  m_nBetCar = static_cast<int>(car) - 1;
  // Marks the round as hang-up's own, so the race-end timer books it.
  m_dwHangUpBetPlaced = 1;
  SendBetPacket(CoinsToHundredths(stake));
}

void CRaceModel::OnHangUpStarted() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  // A start in the middle of the choosing phase bets at once; later rounds are served by
  // OnGameState. The state is tested here too, so the custom order doesn't move on without a bet.
  if (!manager || !manager->IsRunning() || m_nWindowState != GAMEWND_STATE_CHOOSING) return;
  HangUpBet();
  manager->AdvanceCustomOrder();
}

void CRaceModel::StopHangUp() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager) return;
  manager->SetRunning(false);
  // The results outlive the stop and are shown only if at least one round was booked.
  if (manager->GetTotalPlays() >= 1) m_view.ShowHangUpResults();
}

void CRaceModel::OnBetResult(WPARAM stake, LPARAM code) {
  if (stake != 0) m_fStake = HundredthsToCoins(static_cast<uint32_t>(stake));
  if (code == BET_RESULT_OK || code == BET_RESULT_OK_STAKE) {
    // A further accepted bet finds the window in BET_PLACED already and changes no state.
    if (m_nWindowState == GAMEWND_STATE_CHOOSING) {
      SetWindowState(GAMEWND_STATE_BET_PLACED);
      m_view.Redraw();
    }
    return;
  }
  const std::u16string text = BetResultText(code);
  if (code == BET_RESULT_NO_COINS) m_nConfirmedCar = -1;
  // A refused change falls back to the bet that stands: with car 2 confirmed and car 4 refused,
  // the bet is on car 2 again.
  if (m_nConfirmedCar != -1) m_nBetCar = m_nConfirmedCar;
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (manager && manager->IsRunning()) {
    if (manager->GetTotalPlays() >= 1) m_view.ShowHangUpResults();
    std::string reason = platform::WideToAnsi(text);
    if (reason.size() > 259) reason.resize(259);
    Release_WriteLogF("挂机失败，自动停止挂机！失败原因：%s\n", reason.c_str());
    // Hang-up is switched off before the box opens, so no automatic bet goes out while it waits.
    StopHangUp();
    m_view.ShowBox(u"挂机失败，自动停止挂机！\r\n失败原因：" + text, 0);
    return;  // the box may have outlived the window: nothing more here
  }
  if (text.empty() || !m_view.IsEnabled()) return;
  if (code == BET_RESULT_NO_COINS) {
    // Copied beforehand, because reading m_sink after the box would touch this object.
    IPacketSink* sink = m_sink;
    const int pressed = m_view.ShowBox(text, 4);
    // The sink outlives the window; nothing of the window is touched after the box.
    if (pressed == 1 && sink) sink->Send(hostpkt::MakeHostRecharge());
    return;
  }
  m_view.ShowBox(text, 0);
}

// ---- Rank lists ----

void CRaceModel::RequestRankList(int kind) {
  if (!m_sink || kind < 0 || kind > 6) return;
  // Emptied before the request, so old rows don't remain while the answer is on its way.
  m_rankLists[kind].clear();
  Send(hostpkt::MakeRankListRequest(static_cast<uint8_t>(kind)));
}

void CRaceModel::RequestRankListOnce(int kind) {
  if (kind < 1 || kind > 6 || !m_rankPending[kind]) return;
  RequestRankList(kind);
  m_rankPending[kind] = 0;
}

// ---- Painting checks and hover ----

bool CRaceModel::CheckBetPlacedPaint() {
  // A placed bet without a confirmed car can't be painted, so the window returns to CHOOSING and
  // the caller learns it from false.
  if (m_nConfirmedCar != -1) return true;
  SetWindowState(GAMEWND_STATE_CHOOSING);
  return false;
}

bool CRaceModel::CheckRacingPaint() {
  // Painting needs all six car rectangles, which LayoutTrack makes.
  if (m_carRects.size() >= kRaceCars) return true;
  SetWindowState(GAMEWND_STATE_IDLE);
  return false;
}

int CRaceModel::CarAtPoint(const RECT& area, POINT pt) {
  RECT r = area;
  // The top 20 pixels belong to no car; the rest is a grid of three columns and two rows. In a 320
  // x 240 area the cells are 106 x 110, so the point (150, 140) is column 1, row 1, car 4.
  r.top += 20;
  if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return -1;
  const int columnWidth = (r.right - r.left) / 3;
  const int rowHeight = (r.bottom - r.top) / 2;
  if (columnWidth <= 0 || rowHeight <= 0) return -1;
  const int column = (pt.x - r.left) / columnWidth;
  const int row = (pt.y - r.top) / rowHeight;
  // The division leaves a remainder at the edge: x = 319 gives column 3, which is no car.
  if (column > 2 || row > 1) return -1;
  return row * 3 + column;
}

bool CRaceModel::OnHoverCar(int car) {
  if (car < 0) {
    ClearHover();
    return false;
  }
  m_nHoveredCar = car;
  // Only a change of car starts the flash anew; resting on the same one doesn't.
  if (car != m_nLastHoveredCar) {
    m_nLastHoveredCar = m_nFlashCar = car;
    m_dwFlashTicks = 0;
    m_view.StartTimer(GAMEWND_TIMER_HOVER_FLASH, kHoverFlashMs);
  }
  return true;
}

void CRaceModel::ClearHover() {
  // Forgetting the last car too lets the flash start again when the pointer returns to it.
  m_nHoveredCar = m_nLastHoveredCar = m_nFlashCar = -1;
}
