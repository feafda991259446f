/*
 * Turns the bytes exchanged with the host into typed structs and back. RequiredLength is the one
 * table of receivable codes; the readers pass their buffer through Fits, which consults it, and
 * only then take fields at fixed offsets. Writers start from a zeroed buffer made by
 * MakeClientPacket or MakeGamePacket, so bytes they do not set go out as 0. Numbers are
 * little-endian and handled byte by byte, so alignment and the machine's own byte order do not
 * matter.
 */
#include "game/app/HostPackets.h"

#include <cstring>

namespace hostpkt {

// The caller must guarantee two readable bytes. Bytes 34 12 (hex) give 0x1234.
uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a high top byte shifted by 24 would
  // reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU8(std::vector<uint8_t>& p, size_t at, uint8_t v) {
  // at() throws std::out_of_range for an offset past the end; the packet does not grow.
  p.at(at) = v;
}
void PutU16(std::vector<uint8_t>& p, size_t at, uint16_t v) {
  p.at(at) = static_cast<uint8_t>(v);
  p.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& p, size_t at, uint32_t v) {
  // Low byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

size_t RequiredLength(uint8_t command, uint8_t parameter) {
  if (command == kClientCommand) {
    switch (parameter) {
      case kPopOnce: return 14;
      case kIgnoredNotice: return 2;
      case kBetRestore: return 16;
      case kUserInfo: return 14;
      case kTicketCount: return 14;
      default: return 0;
    }
  }
  if (command == kGameCommand) {
    switch (parameter) {
      case kGameState: return 28;
      case kCountdown: return 26;
      // 18 header bytes and six records of 19: 18 + 6 * 19 = 132.
      case kCarStats: return 132;
      case kBetResult: return 19;
      case kBetResultStake: return 23;
      // 18 header bytes and 80 per car: 18 + 6 * 80 = 498.
      case kRaceTrack: return 498;
      case kOwnRaceResult: return 23;
      // Header, kind byte and u32 count: 18 + 1 + 4 = 23. Entries come on top, so an empty list is
      // valid.
      case kRankList: return 23;
      case kColdCar: return 20;
      case kBetEcho: return 24;
      default: return 0;
    }
  }
  return 0;
}

namespace {
bool Fits(const uint8_t* p, size_t n) {
  // The order matters: n >= 2 must hold before p[0] and p[1] are read. The last test refuses
  // unknown codes, whose required length of 0 would let any size through. Matching the reader to
  // the code is left to the dispatcher.
  return p && n >= 2 && n >= RequiredLength(p[0], p[1]) && RequiredLength(p[0], p[1]) != 0;
}
}  // namespace

std::optional<PopOncePacket> ReadPopOnce(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return PopOncePacket{GetU32(p + 10)};
}
std::optional<BetRestorePacket> ReadBetRestore(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return BetRestorePacket{GetU32(p + 6), GetU16(p + 10), GetU32(p + 12)};
}
std::optional<UserInfoPacket> ReadUserInfo(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return UserInfoPacket{GetU32(p + 6), GetU32(p + 10)};
}
std::optional<TicketCountPacket> ReadTicketCount(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return TicketCountPacket{GetU16(p + 6), GetU16(p + 8), GetU32(p + 10)};
}
std::optional<GameStatePacket> ReadGameState(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return GameStatePacket{GetU16(p + 18), GetU32(p + 24)};
}
std::optional<CountdownPacket> ReadCountdown(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return CountdownPacket{GetU32(p + 18), GetU32(p + 22)};
}
std::optional<CarStatsPacket> ReadCarStats(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  CarStatsPacket stats;
  for (int i = 0; i < kCars; ++i) {
    // Car 2's record starts at 18 + 38 = 56, so its two counters are read at 58 and 62.
    const uint8_t* e = p + 18 + 19 * i;
    stats.chosen[i] = GetU32(e + 2);
    stats.winsToday[i] = GetU32(e + 6);
  }
  return stats;
}
std::optional<BetResultPacket> ReadBetResult(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  const bool withStake = p[1] == kBetResultStake;
  // The short form ends after the code byte, so the stake is read only for the longer one.
  return BetResultPacket{p[18], withStake, withStake ? GetU32(p + 19) : 0};
}
std::optional<RaceTrackPacket> ReadRaceTrack(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  RaceTrackPacket track;
  // Each checkpoint takes 8 bytes, of which the second u32 is read: car 1, checkpoint 2 is at 18 +
  // 80 + 16 + 4 = 118.
  for (int car = 0; car < kCars; ++car)
    for (int j = 0; j < kCheckpoints; ++j) track.x[car][j] = GetU32(p + 18 + 80 * car + 8 * j + 4);
  return track;
}
std::optional<OwnRaceResultPacket> ReadOwnRaceResult(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return OwnRaceResultPacket{GetU32(p + 18), p[22]};
}
std::optional<RankListPacket> ReadRankList(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  RankListPacket list{p[18], GetU32(p + 19), {}};
  // Only the whole entries present are read, whatever the count says.
  const size_t present = (n - 23) / kRankEntryLength;
  const size_t count = list.declared < present ? list.declared : present;
  // Reserves by the limited count, so a huge declared number cannot force a huge allocation.
  list.entries.reserve(count);
  for (size_t e = 0; e < count; ++e) {
    const uint8_t* at = p + 23 + kRankEntryLength * e;
    // The name fills bytes 16 to 48 of the 49-byte entry; bytes 8 to 11 are not read.
    list.entries.push_back(
        RankEntryBytes{GetU32(at), GetU32(at + 4), GetU32(at + 12), CutAnsiName(at + 16, kRankNameLength)});
  }
  return list;
}
std::optional<ColdCarPacket> ReadColdCar(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return ColdCarPacket{GetU16(p + 18)};
}
std::optional<BetEchoPacket> ReadBetEcho(const uint8_t* p, size_t n) {
  if (!Fits(p, n)) return std::nullopt;
  return BetEchoPacket{GetU16(p + 18), GetU32(p + 20)};
}

// The first pass stops at a NUL or after size - 1 bytes, so a field of 33 yields at most 32. A
// size of 0 or 1 gives an empty string without reading p.
std::string CutAnsiName(const uint8_t* p, size_t size) {
  // The copy always ends in a NUL inside the field.
  size_t length = 0;
  while (length + 1 < size && p[length] != 0) ++length;
  // Drop a lead byte whose trail byte fell off.
  size_t i = 0, whole = 0;
  // The walk starts at the front because a trail byte can look like a lead byte. For 41 B0 (hex)
  // with the trail lost, 41 sets whole to 1, B0 needs two bytes and stops the loop, and only 41 is
  // returned.
  while (i < length) {
    const bool lead = p[i] >= 0x81 && p[i] <= 0xFE;
    const size_t width = lead ? 2 : 1;
    if (i + width > length) break;
    i += width;
    whole = i;
  }
  return std::string(reinterpret_cast<const char*>(p), whole);
}

std::vector<uint8_t> MakeClientPacket(uint8_t parameter, size_t length) {
  // At least 6 bytes, whatever is asked for, so the code bytes fit and fields can start at 6.
  std::vector<uint8_t> p(length < 6 ? 6 : length, 0);
  p[0] = kClientCommand;
  p[1] = parameter;
  return p;
}
std::vector<uint8_t> MakeGamePacket(uint8_t parameter, size_t length) {
  // At least the 18-byte header, for the same reason.
  std::vector<uint8_t> p(length < kGameHeaderLength ? kGameHeaderLength : length, 0);
  p[0] = kGameCommand;
  p[1] = parameter;
  return p;
}

std::vector<uint8_t> MakeHostHello(uint32_t window) {
  std::vector<uint8_t> p = MakeClientPacket(kHello, 10);
  PutU32(p, 6, window);
  return p;
}
std::vector<uint8_t> MakeHostRecharge() {
  std::vector<uint8_t> p = MakeClientPacket(kRecharge, 10);
  // Fills bytes 6 and 7; 8 and 9 stay 0.
  PutU16(p, 6, 1);
  return p;
}
std::vector<uint8_t> MakeGameRequest(uint8_t parameter, uint32_t marker) {
  std::vector<uint8_t> p = MakeGamePacket(parameter, 18);
  // Bytes 14 to 17 are the last four of the header, so this request has no body.
  PutU32(p, 14, marker);
  return p;
}
std::vector<uint8_t> MakeRankListRequest(uint8_t kind) {
  std::vector<uint8_t> p = MakeGamePacket(kRequestRankList, 19);
  PutU32(p, 14, kMarker);
  // The kind is the single byte after the header, hence the length of 19.
  PutU8(p, 18, kind);
  return p;
}
std::vector<uint8_t> MakeStateRequest(uint8_t reason) {
  std::vector<uint8_t> p = MakeGamePacket(kRequestState, 19);
  PutU32(p, 14, kMarker);
  PutU8(p, 18, reason);
  return p;
}
std::vector<uint8_t> MakeBetRequest(uint16_t car, uint32_t stake, uint8_t flags) {
  // Car at 18, stake at 21 and flags at 25; bytes 20 and 26 stay 0. Unlike the other game requests
  // here, the u32 at 14 is left 0 too.
  std::vector<uint8_t> p = MakeGamePacket(kBetRequest, 27);
  PutU16(p, 18, car);
  PutU32(p, 21, stake);
  PutU8(p, 25, flags);
  return p;
}

}  // namespace hostpkt
