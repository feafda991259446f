/*
 * Builds the byte packets of a simulated race server, writing fields at fixed offsets, and picks
 * the replies to incoming requests. The builders share the bet, the last state and the podium:
 * State stores what later requests are answered with, Track sets the places OwnResult pays by, and
 * an accepted bet shows up in CarStats and OwnResult. Track therefore has to run before OwnResult
 * for the result to match the race shown. Packets are only returned here; sending them is the
 * caller's part.
 */
#include "sim/host/game_server.h"

#include <algorithm>
#include <cstdio>

#include "game/app/HostPackets.h"

namespace sim {

using namespace hostpkt;

// A const at namespace scope is local to its file by default; the extern declaration in the header
// included above is what lets other files link to this one.
const char kGameScriptHelp[] =
    "Game's server, played with --game (times are divided by --rate):\n"
    "  serve | silence        answer Game's requests (the default) or stop answering anything\n"
    "  state <race state> [seconds]     a game state packet (0, 101-105, 1000, or any number)\n"
    "  countdown <choosing> <idle>      a countdown packet\n"
    "  stats | track [n] | result | ranks <kind> | cold <car>   the server's packets (track n: race n's)\n"
    "  user <id> | tickets <kind> <count> | poponce <0|1>     the host's packets\n"
    "  restore <car> <stake>  a bet restored for race state 102 (sent before the state 102 it belongs to)\n"
    "  echo <car> <stake>     a bet echo\n"
    "  answer <code>          the answer to the next bet: 7 accepts (the echo, then 'D' with the stake),\n"
    "                         0-6 and 8-10 are sent as the plain bet result\n"
    "  cycles <n> [betting <s>] [race <s>] [restore <car> <stake>]\n"
    "                         n race cycles: 101, 102 with countdown, track, 103, 104, result, 105;\n"
    "                         the race needs its animation time, so keep --rate at 5 or below\n"
    "  wait-packet <hex>      wait for a packet from Game that starts with these bytes\n";

// Remembers both values because Reply repeats them when Game joins or asks for the state. State
// 102 leaves the bet alone, so a bet restored just before it survives.
Packet GameServer::State(uint16_t raceState, uint32_t seconds) {
  raceState_ = raceState;
  seconds_ = seconds;
  if (raceState == 101 || raceState == 105) ClearBet();  // a new race: no bet yet
  Packet p = MakeGamePacket(kGameState, 28);
  PutU16(p, 18, raceState);
  PutU32(p, 24, seconds);
  return p;
}

Packet GameServer::Countdown(uint32_t choosing, uint32_t idle) const {
  Packet p = MakeGamePacket(kCountdown, 26);
  PutU32(p, 18, choosing);
  PutU32(p, 22, idle);
  return p;
}

Packet GameServer::CarStats() const {
  Packet p = MakeGamePacket(kCarStats, 132);
  for (int car = 0; car < 6; ++car) {
    // Made-up but repeatable figures: car 2 gives (2 * 7 + 3) % 11 = 6, or 7 when the current bet
    // is on it.
    const uint32_t chosen = static_cast<uint32_t>((car * 7 + 3) % 11) + (betCar_ == car ? 1 : 0);
    PutU32(p, 18 + 19 * car + 2, chosen);
    PutU32(p, 18 + 19 * car + 6, static_cast<uint32_t>((car * 5 + 1) % 9));
  }
  return p;
}

Packet GameServer::Track(uint32_t cycle) {
  Packet p = MakeGamePacket(kRaceTrack, 498);
  // The seed depends on the cycle alone, so the same race number gives the same track and the same
  // winners on each call.
  uint32_t seed = 2166136261u ^ (cycle * 16777619u);
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes the higher bits, since the low bits of a generator of this kind repeat after short
    // periods.
    return (seed >> 16) & 0x7FFF;
  };
  uint32_t last[6];
  for (int car = 0; car < 6; ++car) {
    for (int j = 0; j < 10; ++j) {
      // Cars wander between 20 and 220 px; the last checkpoint holds the finish order.
      const uint32_t x = j == 0 ? 0 : 20 + next() % 200;
      PutU32(p, 18 + 80 * car + 8 * j, static_cast<uint32_t>(j));
      PutU32(p, 18 + 80 * car + 8 * j + 4, x);
      if (j == 9) last[car] = x;
    }
  }
  int order[6] = {0, 1, 2, 3, 4, 5};
  // The farthest car comes first; on a tie the stable sort keeps the lower car number ahead.
  std::stable_sort(order, order + 6, [&](int a, int b) { return last[a] > last[b]; });
  // Places hold car numbers from 1, while bets count cars from 0; OwnResult adds 1 to compare
  // them.
  for (int i = 0; i < 3; ++i) places_[i] = order[i] + 1;
  return p;
}

Packet GameServer::OwnResult() const {
  Packet p = MakeGamePacket(kOwnRaceResult, 23);
  uint8_t place = 0;
  for (int i = 0; i < 3; ++i)
    if (betCar_ >= 0 && places_[i] == betCar_ + 1) place = static_cast<uint8_t>(i + 1);
  // Indexed by place, with 0 for no bet or a car outside the first three: a stake of 100 on the
  // second car pays 300.
  static constexpr uint32_t kOdds[4] = {0, 5, 3, 2};
  PutU32(p, 18, betStake_ * kOdds[place]);
  PutU8(p, 22, place);
  return p;
}

Packet GameServer::RankList(uint8_t kind) const {
  const uint32_t n = 5;
  Packet p = MakeGamePacket(kRankList, 23 + kRankEntryLength * n);
  PutU8(p, 18, kind);
  PutU32(p, 19, n);
  for (uint32_t e = 0; e < n; ++e) {
    const size_t at = 23 + kRankEntryLength * e;
    // Once a user id is set, the second entry of kind 0 is that user, so Game can find its own
    // player in the list.
    const uint32_t user = (kind == 0 && e == 1 && userId_) ? userId_ : 20000 + e * 17 + kind;
    PutU32(p, at, user);
    PutU32(p, at + 4, (n - e) * 1250);
    PutU32(p, at + 12, (n - e) * 3);
    char name[kRankNameLength] = {};
    snprintf(name, sizeof name, "赛车手%u", e + 1);
    for (size_t i = 0; i < kRankNameLength && name[i]; ++i) p[at + 16 + i] = static_cast<uint8_t>(name[i]);
  }
  return p;
}

Packet GameServer::ColdCar(uint16_t car) const {
  Packet p = MakeGamePacket(kColdCar, 20);
  PutU16(p, 18, car);
  return p;
}

Packet GameServer::BetEcho(uint16_t car, uint32_t stake) const {
  Packet p = MakeGamePacket(kBetEcho, 24);
  PutU16(p, 18, car);
  PutU32(p, 20, stake);
  return p;
}

// Replaces the held bet where an accepted bet request adds to it: after a restore of 100, a
// further 50 on the same car makes 150. Call it after state 101, which would clear it.
Packet GameServer::BetRestore(uint16_t car, uint32_t stake) {
  betCar_ = car;
  betStake_ = stake;
  Packet p = MakeClientPacket(kBetRestore, 16);
  PutU32(p, 6, 102);
  PutU16(p, 10, car);
  PutU32(p, 12, stake);
  return p;
}

// Does not store the id; RankList knows the user only through SetUserId.
Packet GameServer::UserInfo(uint32_t userId) const {
  Packet p = MakeClientPacket(kUserInfo, 14);
  PutU32(p, 10, userId);
  return p;
}

Packet GameServer::TicketCount(uint16_t kind, uint32_t count) const {
  Packet p = MakeClientPacket(kTicketCount, 14);
  PutU16(p, 6, kind);
  PutU16(p, 8, 1);
  PutU32(p, 10, count);
  return p;
}

Packet GameServer::PopOnce(uint32_t claim) const {
  Packet p = MakeClientPacket(kPopOnce, 14);
  PutU32(p, 10, claim);
  return p;
}

std::vector<Packet> GameServer::Reply(const Packet& in) {
  if (silent_ || in.size() < 2 || in[0] != kGameCommand) return {};
  switch (in[1]) {
    case kRequestJoin: return {State(raceState_, seconds_)};
    // Fixed times, whatever the state and seconds last set.
    case kRequestCountdown: return {Countdown(10, 5)};
    case kRequestCarStats: return {CarStats()};
    case kRequestColdCar: return {ColdCar(2)};
    case kRequestRankList:
      if (in.size() >= 19) return {RankList(in[18])};
      return {};
    case kRequestState:
      if (in.size() >= 19 && in[18] == 1) return {State(raceState_, seconds_)};
      return {};
    case kBetRequest: {
      if (in.size() < 27) return {};
      const uint16_t car = GetU16(in.data() + 18);
      const uint32_t stake = GetU32(in.data() + 21);
      int code = 7;
      // A queued answer takes the place of both checks below, so a script can refuse a valid bet.
      // Each bet uses up one.
      if (!answers_.empty()) {
        code = answers_.front();
        answers_.pop_front();
      } else if (car >= 6) {
        code = 3;  // no such car
      } else if (betCar_ != -1 && betCar_ != car) {
        code = 4;  // one car per race
      }
      // A refusal leaves the held car and stake as they were.
      if (code != 7) {
        Packet result = MakeGamePacket(kBetResult, 19);
        PutU8(result, 18, static_cast<uint8_t>(code));
        return {result};
      }
      if (car < 6) {
        betCar_ = car;
        // Stakes on the same car add up, and both packets below carry the total: bets of 100 and
        // then 50 report 150.
        betStake_ += stake;
      }
      Packet result = MakeGamePacket(kBetResultStake, 23);
      PutU8(result, 18, 7);
      PutU32(result, 19, betStake_);
      // The echo first: the window then shows the accepted bet from its first paint on.
      return {BetEcho(car, betStake_), result};
    }
    default: return {};
  }
}

}  // namespace sim
