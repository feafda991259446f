// The game server's part as the host stand-in plays it for Game: replies to Game's requests, the
// packets of a race cycle, and the answer to each bet.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Packet = std::vector<uint8_t>;

class GameServer {
 public:
  // Replies to one packet Game sent (dwData 400); none while silent.
  std::vector<Packet> Reply(const Packet& fromGame);

  Packet State(uint16_t raceState, uint32_t seconds);
  Packet Countdown(uint32_t choosing, uint32_t idle) const;
  Packet CarStats() const;
  // A race track for race `cycle`; places follow the last checkpoint.
  Packet Track(uint32_t cycle);
  Packet OwnResult() const;
  Packet RankList(uint8_t kind) const;
  Packet ColdCar(uint16_t car) const;
  Packet BetEcho(uint16_t car, uint32_t stake) const;
  // A bet the server holds for this race, told to Game again.
  Packet BetRestore(uint16_t car, uint32_t stake);
  Packet UserInfo(uint32_t userId) const;
  Packet TicketCount(uint16_t kind, uint32_t count) const;
  Packet PopOnce(uint32_t claim) const;

  void SetSilent(bool silent) { silent_ = silent; }
  bool silent() const { return silent_; }
  // The answer to the next bets, in order; once used up, bets are accepted ('D' 7 and the echo).
  void QueueAnswer(int code) { answers_.push_back(code); }
  void SetUserId(uint32_t id) { userId_ = id; }
  // The bet of this race (car -1 for none); cleared when a race is prepared or ends.
  void ClearBet() { betCar_ = -1, betStake_ = 0; }
  int betCar() const { return betCar_; }

 private:
  bool silent_ = false;
  std::deque<int> answers_;
  uint16_t raceState_ = 0;
  uint32_t seconds_ = 30;
  int betCar_ = -1;
  uint32_t betStake_ = 0;
  uint32_t userId_ = 0;
  int places_[3] = {1, 2, 3};  // car numbers
};

// Names of the script verbs the stand-in knows, for its help text.
extern const char kGameScriptHelp[];

}  // namespace sim
